// kez-gui-screenshot FILE.png: the picture of the README. Runs a copy of the
// sample project in the window, holds the run in its model pass with the
// History box open beside the window, saves that part of the screen as
// FILE.png, then stops the run and ends. Meant for a virtual display (make screenshot runs it
// under xvfb-run).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "application.h"
#include "history_box.h"
#include "main_window.h"
#include "model/progress.h"
#include "run/model_steps.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: kez-gui-screenshot FILE.png\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const auto app = kez::gui::CreateApplication(argc, argv);

    QTemporaryDir scratch;
    const std::filesystem::path project = std::filesystem::path(scratch.path().toStdString()) / "Town";
    std::filesystem::copy(std::filesystem::path(KEZ_SAMPLE_FOLDER), project, std::filesystem::copy_options::recursive);

    kez::gui::MainWindow window;
    window.SetBoxPresenter([](const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    });
    std::atomic<bool> held{false};
    kez::ModelSteps& steps = *window.ctx().steps;
    steps.RunModelPass = [&held](kez::Context& c) {
        c.run.ProgressDone = c.run.ProgressTotal * 2 / 5;
        kez::ShowProgress(c);
        held = true;
        while (!c.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    window.Start({project.string()}, scratch.path().toStdString());
    window.move(24, 24);
    window.show();
    QTimer::singleShot(200, &window, &kez::gui::MainWindow::RunCommand);

    int exitStatus = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!held) return;
        poll.stop();
        window.ShowHistory();
        window.History()->move(window.frameGeometry().right() + 24, 24);
        QTimer::singleShot(800, [&] {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            const QRect shown = window.frameGeometry().united(window.History()->frameGeometry()).adjusted(-12, -12, 12, 12);
            if (screen.copy(shown.intersected(screen.rect())).save(target)) exitStatus = 0;
            else std::fprintf(stderr, "Cannot write %s\n", argv[1]);
            QObject::connect(&window, &kez::gui::MainWindow::runFinished, [&] { QApplication::quit(); });
            window.StopCommand();
        });
    });
    poll.start(50);
    QApplication::exec();
    return exitStatus;
}
