/*
 * Builds the application object, then the main window. The hook library is loaded into the
 * window's context before the window starts, so a refused library ends the program before any
 * window shows. The arguments handed on leave out the program's own name.
 */
#include "application.h"

#include <QMessageBox>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "main_window.h"
#include "platform/files.h"
#include "run/project/user_hooks.h"

namespace kez::gui {

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv) {
    auto app = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Kez II");
    return app;
}

int RunDesktop(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = CreateApplication(argc, argv);
    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());

    MainWindow window;
    std::string error;
    if (LoadUserHooks(ProgramFolder(), *window.ctx().hooks, error) == HookLibraryState::Refused) {
        QMessageBox::critical(nullptr, "Kez II", QString::fromStdString(error));
        return kExitHookLibraryRefused;
    }
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    window.Start(args, current);
    // A start the window refused ends here with the window's status, without showing it or
    // entering the message loop.
    if (window.Refused()) return window.ExitStatus();
    window.show();
    QApplication::exec();
    return window.ExitStatus();
}

}  // namespace kez::gui
