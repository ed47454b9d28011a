// The desktop window offscreen: the sample project runs on its own thread to
// "Done" while the window shows status, progress and History; a run held at a
// step leaves the window responsive, with everything that reads or reloads the
// run's store switched off, until Stop ends it "Terminated"; dropped folders;
// the automatic mode; the project-folder picker; the History box's limit; the
// transit marker; the relabelled Mode Split items; and every registered dialog
// opened and confirmed on the sample's parameters without changing its save.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTest>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "dialog_view.h"
#include "folder_picker_view.h"
#include "history_box.h"
#include "main_window.h"
#include "model/messages/history.h"
#include "progress_bar.h"
#include "rate_editor_view.h"
#include "readme_path.h"
#include <QTableWidget>
#include "model/progress.h"
#include "run/model_steps.h"
#include "run/project/parameter_file.h"
#include "support/scratch_folder.h"
#include "ui/dialog_registry.h"

namespace kez::gui {
namespace {

namespace fs = std::filesystem;

// Let the window's thread work until `done` holds or the time is up.
template <class Predicate>
bool WaitFor(Predicate done, int milliseconds = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        town_ = CopySample("Town");
        window_.SetBoxPresenter([this](const QString& caption, const QString& text) {
            boxes_.push_back({caption.toStdString(), text.toStdString()});
        });
        const auto load = window_.ctx().steps->LoadParameters;
        window_.ctx().steps->LoadParameters = [this, load](Context& c) {
            ++loads_;
            return load(c);
        };
    }

    // A copy of the sample project in a folder `name` of the scratch folder, ending with '/'.
    std::string CopySample(const std::string& name) {
        const fs::path folder = fs::path(scratch_.Folder()) / name;
        fs::copy(fixture::SampleFolder(), folder, fs::copy_options::recursive);
        return folder.string() + "/";
    }
    void Start(std::vector<std::string> args) {
        window_.Start(args, scratch_.Folder());
        window_.show();
    }
    void RunAndWait() {
        QSignalSpy finished(&window_, &MainWindow::runFinished);
        QTest::mouseClick(window_.RunButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(60000));
    }
    // The run's pass preparation waits until the run is stopped; `held_` tells that it waits.
    void HoldRunAtItsFirstStep() {
        window_.ctx().steps->PreparePass = [this](Context& c) {
            held_ = true;
            while (!c.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
    }
    QString History() const { return window_.History()->Text(); }
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &enter);
        lastDropAccepted_ = enter.isAccepted();
        if (!lastDropAccepted_) return;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window_, &drop);
    }

    struct Box {
        std::string caption, text;
    };
    fixture::ScratchFolder scratch_;
    std::string town_;
    MainWindow window_;
    std::vector<Box> boxes_;
    int loads_ = 0;
    bool lastDropAccepted_ = false;
    std::atomic<bool> held_{false};
};

TEST_F(MainWindowTest, SampleRunsToDoneWithStatusAndProgressOnTheBar) {
    Start({town_});
    ASSERT_FALSE(window_.ctx().run.ParametersMissing);
    EXPECT_EQ(window_.windowTitle(), "Kez II: Town");
    EXPECT_EQ(window_.ParamBox()->text().toStdString(), town_.substr(0, town_.size() - 1));
    EXPECT_EQ(window_.HighwayBox()->text(), "Town.dta");

    // The run reports progress from its own thread (as loading does) and waits
    // until the window has shown it with the status text of the moment.
    std::atomic<bool> shown{false};
    QString statusSeen;
    ModelSteps& steps = *window_.ctx().steps;
    const auto pass = steps.RunModelPass;
    steps.RunModelPass = [&shown, pass](Context& c) {
        const auto done = c.run.ProgressDone;
        const auto total = c.run.ProgressTotal;
        c.run.ProgressDone = 1;
        c.run.ProgressTotal = 2;
        ShowProgress(c);
        for (int i = 0; i < 10000 && !shown; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        c.run.ProgressDone = done;
        c.run.ProgressTotal = total;
        pass(c);
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (window_.Bar()->Position() == 50 && !shown) {
            statusSeen = window_.Bar()->PosTextPrefix();
            EXPECT_TRUE(window_.Bar()->font().bold());
            shown = true;
        }
    });
    watch.start(2);
    RunAndWait();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(statusSeen.isEmpty());
    EXPECT_NE(statusSeen, "Kez II is inactive.");
    EXPECT_TRUE(History().contains("Parameters from: " + QString::fromStdString(town_)));
    EXPECT_TRUE(History().trimmed().split('\n').last().startsWith("Done"));
    EXPECT_EQ(window_.Bar()->PosTextPrefix(), "Kez II is inactive.");
    EXPECT_EQ(window_.Bar()->Position(), 0);
    EXPECT_FALSE(window_.Bar()->font().bold());
    EXPECT_EQ(window_.Icon(), WindowIcon::LandedArrow);
    EXPECT_TRUE(window_.RunButton()->isEnabled());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowTest, AHeldRunLeavesTheWindowLiveAndStopEndsItTerminated) {
    Start({town_});
    HoldRunAtItsFirstStep();
    QSignalSpy finished(&window_, &MainWindow::runFinished);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!held_ || ++ticks != 3) return;  // a GUI timer fires while the run is held
        EXPECT_TRUE(window_.RunActive());
        EXPECT_FALSE(window_.RunButton()->isEnabled());
        EXPECT_TRUE(window_.StopButton()->isEnabled());
        for (QLineEdit* box : {window_.ParamBox(), window_.HighwayBox(), window_.TransitBox()})
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        for (const char* off : {"File1", "Run1", "Parameters1", "LandUse1", "Highway2", "Transit3", "Binary1",
                                "LandUse2", "FileConvert1"})
            EXPECT_FALSE(window_.Action(off)->isEnabled()) << off;
        for (const char* on : {"Reports1", "History1", "Help1", "HelpIndex1"})
            EXPECT_TRUE(window_.Action(on)->isEnabled()) << on;
        Drop({QUrl::fromLocalFile(QString::fromStdString(town_))});
        EXPECT_FALSE(lastDropAccepted_);
        window_.Action("History1")->trigger();  // the History box works in a run
        EXPECT_TRUE(window_.History()->isVisible());
        QTest::mouseClick(window_.StopButton(), Qt::LeftButton);
    });
    tick.start(20);
    QTest::mouseClick(window_.RunButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(window_.ctx().run.RunCommandTerminated);
    EXPECT_TRUE(History().trimmed().split('\n').last().startsWith("Terminated"));
    EXPECT_EQ(window_.Icon(), WindowIcon::BowArrow);
    EXPECT_TRUE(window_.ParamBox()->isEnabled());
    EXPECT_TRUE(window_.Action("File1")->isEnabled());
    EXPECT_EQ(loads_, 1);  // nothing reloaded the store in the run
}

TEST_F(MainWindowTest, ClosingInARunEndsTheProgramWhenTheRunEnds) {
    Start({town_});
    HoldRunAtItsFirstStep();
    QTest::mouseClick(window_.RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return held_.load(); }));
    window_.close();
    EXPECT_TRUE(window_.isVisible());  // the run goes on
    window_.StopCommand();
    EXPECT_TRUE(WaitFor([&] { return !window_.isVisible(); }));
}

TEST_F(MainWindowTest, DroppedFolderChangesTheProjectAndABadOneReverts) {
    Start({town_});
    const std::string other = CopySample("Other");
    Drop({QUrl("https://example.org/x"), QUrl::fromLocalFile(QString::fromStdString(other)),
          QUrl::fromLocalFile(QString::fromStdString(town_))});
    ASSERT_TRUE(lastDropAccepted_);
    EXPECT_EQ(window_.ctx().run.ProjectFolder, other);
    EXPECT_EQ(window_.windowTitle(), "Kez II: Other");
    EXPECT_EQ(window_.ParamBox()->text().toStdString(), other.substr(0, other.size() - 1));
    EXPECT_TRUE(boxes_.empty());

    Drop({QUrl::fromLocalFile(QString::fromStdString(scratch_.Path("Missing/Town.dta")))});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Run Controls");
    EXPECT_EQ(boxes_[0].text, "Cannot read new parameters, reverting to previous set!");
    EXPECT_EQ(window_.ctx().run.ProjectFolder, other);
    EXPECT_EQ(window_.windowTitle(), "Kez II: Other");
    EXPECT_EQ(window_.ParamBox()->text().toStdString(), other.substr(0, other.size() - 1));
    EXPECT_FALSE(window_.ctx().run.ParametersMissing);
}

TEST_F(MainWindowTest, AutomaticModeRunsOnceAndCloses) {
    Start({town_, "auto"});
    ASSERT_TRUE(WaitFor([&] { return !window_.isVisible(); }));
    EXPECT_EQ(window_.ExitStatus(), kExitDone);
    EXPECT_TRUE(History().trimmed().split('\n').last().startsWith("Done"));
}

// As kez ends: a run that read a line of "Param.txt" otherwise than written and
// ended "Done" gives the status of such a run.
TEST_F(MainWindowTest, AutomaticModeEndsWithTheStatusOfALineReadOtherwise) {
    fixture::WriteFile(town_ + "Param.txt", fixture::ReadFile(town_ + "Param.txt") + "Iterations[1]\t10\t20\r\n");
    Start({town_, "auto"});
    ASSERT_TRUE(WaitFor([&] { return !window_.isVisible(); }));
    EXPECT_EQ(window_.ExitStatus(), kExitParametersMisread);
    EXPECT_TRUE(History().trimmed().split('\n').last().startsWith("Done"));
}

// The intervals variant asks for a select-link conversion that an interval run
// cannot make (it writes no "Select.txt"): the automatic run shows no modal box,
// records the message in "History.txt" and still closes, with the status of a
// run that ended "Done" but failed a conversion.
TEST_F(MainWindowTest, AutomaticModeRecordsABoxInTheHistoryAndCloses) {
    const fs::path intervals = fs::path(KEZ_SOURCE_DIR) / "examples" / "intervals";
    fs::copy_file(intervals / "Param.txt", fs::path(town_) / "Param.txt", fs::copy_options::overwrite_existing);
    fixture::WriteFile(town_ + "Param.txt", fixture::ReadFile(town_ + "Param.txt") +
                                                "FileConversionStrings[1]\tSelectL.txt[Zeros,1,0.0000]\r\n");
    window_.SetBoxPresenter(nullptr);  // the window's own boxes, as the program shows them

    bool modalSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalSeen = true;
            modal->close();
        }
    });
    watch.start(50);
    Start({town_, "auto"});
    ASSERT_TRUE(WaitFor([&] { return !window_.isVisible(); }, 120000));
    watch.stop();

    EXPECT_FALSE(modalSeen);
    EXPECT_EQ(window_.ExitStatus(), kExitConversionFailed);
    const std::string history = fixture::ReadFile(town_ + "Reports/History.txt");
    EXPECT_NE(history.find("[File Convert] Cannot find"), std::string::npos) << history;
    EXPECT_NE(history.rfind("Done"), std::string::npos);
}

// In automatic mode nobody can choose another folder: the window is not shown
// and no box waits (the program prints why and ends with status 2). Without
// "auto" the window stays open on the box.
TEST_F(MainWindowTest, AutomaticModeWithoutParametersEndsWithoutTheWindow) {
    window_.Start({scratch_.Path("Missing"), "auto"}, scratch_.Folder());
    EXPECT_TRUE(window_.Refused());
    EXPECT_EQ(window_.ExitStatus(), kExitNoParameters);
    EXPECT_TRUE(boxes_.empty());  // printed, not shown

    MainWindow attended;
    std::vector<Box> shown;
    attended.SetBoxPresenter([&](const QString& caption, const QString&) { shown.push_back({caption.toStdString(), ""}); });
    attended.Start({scratch_.Path("Missing")}, scratch_.Folder());
    EXPECT_FALSE(attended.Refused());
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(attended.ExitStatus(), kExitDone);
}

// The program itself, as a script runs it: the reason naming the folder and
// "No parameters loaded!" on the error output, status 2, at once ("timeout"
// only guards the suite against a window left waiting).
TEST(DesktopProgram, AutomaticModeWithoutParametersPrintsWhyAndEndsWithTwo) {
    fixture::ScratchFolder scratch;
    const std::string missing = scratch.Path("Missing");
    const std::string errFile = scratch.Path("stderr.txt");
    const int raw = std::system(("QT_QPA_PLATFORM=offscreen timeout 120 '" KEZ_GUI_PROGRAM "' '" + missing +
                                 "' auto >/dev/null 2>'" + errFile + "'").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), kExitNoParameters);
    const std::string err = fixture::ReadFile(errFile);
    EXPECT_NE(err.find(missing), std::string::npos) << err;
    EXPECT_TRUE(err.ends_with("No parameters loaded!\n")) << err;
}

TEST_F(MainWindowTest, ProjectPickerCancelReloadsNothingEvenAfterAChange) {
    Start({town_});
    const std::string other = CopySample("Other");
    ASSERT_EQ(loads_, 1);
    // Act on the picker once it is on screen: go to `folder` (when given), then OK or Cancel.
    const auto pick = [this](const std::string& folder, bool ok) {
        QTimer::singleShot(0, [&folder, ok] {
            auto* picker = qobject_cast<FolderPickerView*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), "Project Folder");
            if (!folder.empty()) picker->SelectFolder(QString::fromStdString(folder));
            if (ok) picker->accept();
            else picker->reject();
        });
        window_.Action("Project1")->trigger();
    };
    pick("", false);
    EXPECT_EQ(loads_, 1);
    pick(other, true);
    EXPECT_EQ(loads_, 2);
    EXPECT_EQ(window_.windowTitle(), "Kez II: Other");
    window_.ctx().params.StepSize = 0.125;  // an edit not saved
    pick("", false);
    EXPECT_EQ(loads_, 2);
    EXPECT_EQ(window_.ctx().params.StepSize, 0.125);
}

// The boxes' background where no text is, as drawn.
QRgb BoxBackground(QLineEdit* box) {
    const QImage image = box->grab().toImage();
    return image.pixel(image.width() - 6, image.height() / 2);
}

// On or off, the transit box looks as the highway box does, whether the
// project models transit or not (without it the name is not shown).
TEST_F(MainWindowTest, TheNetworkBoxesAreGreyedAlikeInARun) {
    Start({town_});
    HoldRunAtItsFirstStep();
    // The Town's nests take transit; without them, no purpose does.
    const auto nests = window_.ctx().params.NestLevel1;
    for (const bool transitUsed : {false, true}) {
        SCOPED_TRACE(transitUsed ? "with transit" : "without transit");
        held_ = false;
        window_.ctx().params.NestLevel1 = nests;
        for (auto& purpose : window_.ctx().params.NestLevel1)
            for (auto& nest : purpose)
                for (char& code : nest)
                    if (!transitUsed && code == 'T') code = 'N';
        window_.model().DialogClosed(*FindMenuItem("Nests1"));
        ASSERT_EQ(window_.TransitMarker()->isVisibleTo(&window_), transitUsed);
        const QRgb on = BoxBackground(window_.HighwayBox());
        EXPECT_EQ(BoxBackground(window_.TransitBox()), on);
        QSignalSpy finished(&window_, &MainWindow::runFinished);
        bool seen = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!held_ || seen) return;
            seen = true;
            EXPECT_NE(BoxBackground(window_.HighwayBox()), on);  // greyed
            EXPECT_EQ(BoxBackground(window_.TransitBox()), BoxBackground(window_.HighwayBox()));
            EXPECT_EQ(BoxBackground(window_.ParamBox()), BoxBackground(window_.HighwayBox()));
            QTest::mouseClick(window_.StopButton(), Qt::LeftButton);
        });
        tick.start(20);
        QTest::mouseClick(window_.RunButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_TRUE(seen);
    }
}

TEST_F(MainWindowTest, HistoryBoxDropsItsOldestLinesPast4000Characters) {
    Start({town_});
    window_.Action("History1")->trigger();
    EXPECT_TRUE(window_.History()->isVisible());
    EXPECT_FALSE(window_.History()->isModal());
    for (int i = 0; i < 100; ++i) AddHistoryLine(window_.ctx(), "line " + std::to_string(i) + std::string(50, '.'));
    const QStringList lines = History().split('\n');
    EXPECT_LE(History().size(), 4000);
    EXPECT_EQ(lines.last().toStdString(), "line 99" + std::string(50, '.'));
    EXPECT_EQ(lines.first().toStdString(), window_.ctx().run.HistoryMemo.front());
    EXPECT_NE(lines.first().toStdString().rfind("line 0.", 0), 0u);
    EXPECT_EQ(static_cast<std::size_t>(lines.size()), window_.ctx().run.HistoryMemo.size());
}

TEST_F(MainWindowTest, TransitMarkerFollowsTheLogitNests) {
    Start({town_});
    const QColor background = window_.TransitBox()->palette().color(QPalette::Base);
    // The Town's work and non-home-based trips may take transit.
    EXPECT_TRUE(window_.TransitMarker()->isVisibleTo(&window_));
    EXPECT_NE(window_.TransitBox()->palette().color(QPalette::Text), background);
    // While a run has the box off its name is drawn grey, as the other boxes'.
    EXPECT_EQ(window_.TransitBox()->palette().color(QPalette::Disabled, QPalette::Text),
              QApplication::palette(window_.TransitBox()).color(QPalette::Disabled, QPalette::Text));
    for (auto& purpose : window_.ctx().params.NestLevel1)
        for (auto& nest : purpose)
            for (char& code : nest)
                if (code == 'T') code = 'N';
    window_.model().DialogClosed(*FindMenuItem("Nests1"));
    EXPECT_FALSE(window_.TransitMarker()->isVisibleTo(&window_));
    EXPECT_EQ(window_.TransitBox()->palette().color(QPalette::Text), background);
    window_.ctx().params.NestLevel1[3][2][1] = 'T';
    window_.model().DialogClosed(*FindMenuItem("Nests1"));
    EXPECT_TRUE(window_.TransitMarker()->isVisibleTo(&window_));
    EXPECT_NE(window_.TransitBox()->palette().color(QPalette::Text), background);
}

TEST_F(MainWindowTest, ModeSplitItemsTakeTheModeNamesWhenTheMenuOpens) {
    Start({town_});
    window_.ctx().params.ModeNames[3] = "Bike";
    EXPECT_EQ(window_.Action("ThirdModeTimes1")->text(), "Add Thi&rd Mode Times...");
    QMenu* modeSplit = window_.Action("Transit2")->menu();
    ASSERT_NE(modeSplit, nullptr);
    emit modeSplit->aboutToShow();
    EXPECT_EQ(window_.Action("ThirdModeTimes1")->text(), "Add Bike Times...");
    EXPECT_EQ(window_.Action("AddHighwayTimes1")->text(), "Add &Highway Times...");
}

TEST_F(MainWindowTest, MenuItemsOfDialogsNotBuiltAreOff) {
    Start({town_});
    for (const MenuItem& item : MainMenu()) {
        if (item.action != MenuAction::Dialog) continue;
        // The conversion tool and Logit Nests have windows of their own.
        const bool ownWindow = item.form == kFileConvertForm || item.form == kLogitNestsForm;
        EXPECT_EQ(window_.Action(item.name)->isEnabled(), ownWindow || FindDialog(DialogRegistry(), item.form) != nullptr)
            << item.name;
    }
    EXPECT_EQ(window_.Action("Balancing1")->text(), "Balancing,,,");
    EXPECT_EQ(window_.Action("Reliabilty1")->text(), "Reliabilty...");
}

// Every registered dialog, shown on the sample's parameters and closed with OK,
// leaves the saved parameters byte for byte as they were, but for values that a
// spin edit's range brings into range when it shows them.
TEST_F(MainWindowTest, EveryRegisteredDialogConfirmedKeepsTheSavedParameters) {
    Start({town_});
    ASSERT_FALSE(window_.ctx().run.ParametersMissing);
    window_.model().control().SaveParameters();
    const std::string saved = fixture::ReadFile(ParameterFilePath(window_.ctx()));
    ASSERT_FALSE(saved.empty());
    // The sample's values that the spin ranges raise: key and value shown.
    const std::pair<ParameterKeyId, int> raised[] = {{ParameterKeyId::LandUseIter, 1},
                                                     {ParameterKeyId::SubLandUseIter, 1},
                                                     {ParameterKeyId::IntersectionIterations, 1},
                                                     {ParameterKeyId::AllWayIterations, 1}};
    std::string expected = saved;
    for (const DialogEntry& entry : DialogRegistry()) {
        SCOPED_TRACE(std::string(entry.form));
        std::unique_ptr<DialogModel> own;
        DialogModel* dialog = window_.model().ResidentDialog(entry.form);
        if (dialog == nullptr) {
            own = std::make_unique<DialogModel>(entry.table());
            dialog = own.get();
        }
        dialog->Show(window_.ctx());
        DialogView view(*dialog, window_.ctx(), &window_);
        view.show();
        QTest::mouseClick(view.findChild<QPushButton*>("OK"), Qt::LeftButton);
        EXPECT_EQ(view.result(), QDialog::Accepted);
        for (const DialogRow& row : entry.table().rows) {
            for (const auto& [key, shown] : raised) {
                if (row.kind != RowKind::Spin || !row.param.hasKey || row.param.key != key) continue;
                const std::string from = std::string(KeyOf(key).name) + "[1]\t0\r\n";
                const std::string to = std::string(KeyOf(key).name) + "[1]\t" + std::to_string(shown) + "\r\n";
                const std::size_t at = expected.find(from);
                if (at != std::string::npos) expected.replace(at, from.size(), to);
            }
        }
    }
    EXPECT_TRUE(boxes_.empty());
    window_.model().control().SaveParameters();
    EXPECT_EQ(fixture::ReadFile(ParameterFilePath(window_.ctx())), expected);
}

// Every menu item of a built dialog opens it offscreen with its caption; Cancel
// closes it. Multiclass's "View Class Splits" opens Class Splits over it.
TEST_F(MainWindowTest, EveryDialogMenuItemOpensItsDialog) {
    Start({town_});
    std::set<std::string> opened;
    for (const MenuItem& item : MainMenu()) {
        if (item.action != MenuAction::Dialog) continue;
        const DialogEntry* entry = FindDialog(DialogRegistry(), item.form);
        if (entry == nullptr) continue;
        SCOPED_TRACE(std::string(item.name));
        std::string title;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<DialogView*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle().toStdString();
            dialog->reject();
        });
        window_.Action(item.name)->trigger();
        if (item.settings.empty()) {
            EXPECT_EQ(title, entry->table().caption);
        } else if (item.form == "Attraction") {
            // The rates dialog's caption names the rates its command picks.
            EXPECT_EQ(title, item.name == "Attractions1" ? "Trip Attraction Rates" : "Add Trip Production Rates");
        } else {
            // The expression dialog's caption names the table its command picks.
            EXPECT_TRUE(title.ends_with(" Expressions") || title.ends_with(" Expression")) << title;
        }
        opened.insert(std::string(item.form));
    }
    EXPECT_EQ(opened.size(), DialogRegistry().size() - 1);  // Class Splits has no item

    std::string splitsTitle;
    QTimer::singleShot(0, [&] {
        auto* multiclass = qobject_cast<DialogView*>(QApplication::activeModalWidget());
        ASSERT_NE(multiclass, nullptr);
        QTimer::singleShot(0, [&] {
            auto* splits = qobject_cast<DialogView*>(QApplication::activeModalWidget());
            ASSERT_NE(splits, nullptr);
            splitsTitle = splits->windowTitle().toStdString();
            splits->reject();
        });
        qobject_cast<QPushButton*>(multiclass->Control("Button1"))->click();
        multiclass->reject();
    });
    window_.Action("Multiclass1")->trigger();
    EXPECT_EQ(splitsTitle, "Class Splits");
    EXPECT_TRUE(boxes_.empty());
}

// Each Inspect button opens its rate-file editor over its dialog, on the
// project's file of the editor's set.
TEST_F(MainWindowTest, InspectButtonsOpenTheRateFileEditors) {
    Start({town_});
    struct Case {
        const char* item;
        const char* button;
        const char* caption;
    };
    const Case cases[] = {{"Production1", "Button1", "PRatesN.txt"},
                          {"imeofDay1", "Button2", "HRatesN.txt"},
                          {"Parameters2", "Button2", "HAdjustN.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string title;
        int rows = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<DialogView*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTimer::singleShot(0, [&] {
                auto* editor = qobject_cast<RateEditorView*>(QApplication::activeModalWidget());
                ASSERT_NE(editor, nullptr);
                title = editor->windowTitle().toStdString();
                rows = editor->Grid()->rowCount();
                editor->reject();
            });
            auto* inspect = qobject_cast<QPushButton*>(dialog->Control(c.button));
            ASSERT_NE(inspect, nullptr);
            EXPECT_TRUE(inspect->isEnabled());
            inspect->click();
            dialog->reject();
        });
        window_.Action(c.item)->trigger();
        EXPECT_EQ(title, c.caption);
        EXPECT_GE(rows, 1);
    }
    // The Town's hour rates are set 4's, in "HRATES4.TXT": a line per hour.
    RateEditor* hours = window_.model().RateEditorFor("HRatesDB");
    ASSERT_NE(hours, nullptr);
    hours->ChangeSet(window_.ctx(), 4);
    EXPECT_EQ(hours->Rows().size(), 24u);
    EXPECT_TRUE(boxes_.empty());
}

// A Run Controls dialog as far as its Reports folder goes: the edit and the
// button that asks for the folder picker.
const DialogTable& RunControlsFixture() {
    static const DialogTable table = [] {
        DialogTable t;
        t.form = "DirectoryDB";
        t.caption = "Run Controls";
        t.rows = {TextRow("ReportsEdit", "Reports:", Key(ParameterKeyId::Mask), 0), ButtonRow("ReportsButton", "...")};
        t.hooks.button = [](DialogModel& model, Context&, int) { model.RequestFolder(DirectoryType::Report); };
        return t;
    }();
    return table;
}

TEST(MainWindowDialogs, ARegisteredDialogOpensFromItsMenuAndItsFolderButtonShowsThePickerModally) {
    static const DialogEntry registry[] = {{"DirectoryDB", DialogLifetime::Resident, &RunControlsFixture}};
    fixture::ScratchFolder scratch;
    const fs::path project = fs::path(scratch.Folder()) / "Town";
    fs::copy(fixture::SampleFolder(), project, fs::copy_options::recursive);
    const std::string reports = scratch.SubFolder("Reports");
    MainWindow window(registry);
    window.Start({project.string()}, scratch.Folder());
    window.show();
    ASSERT_TRUE(window.Action("Directories1")->isEnabled());
    EXPECT_FALSE(window.Action("AddFiles1")->isEnabled());

    std::string pickerCaption;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<DialogView*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Run Controls");
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<FolderPickerView*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            pickerCaption = picker->windowTitle().toStdString();
            picker->SelectFolder(QString::fromStdString(reports));
            picker->accept();
        });
        qobject_cast<QPushButton*>(dialog->Control("ReportsButton"))->click();
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control("ReportsEdit"))->text().toStdString() + "/", reports);
        dialog->accept();
    });
    window.Action("Directories1")->trigger();
    EXPECT_EQ(pickerCaption, "Reports Folder");
    EXPECT_EQ(window.ctx().params.Mask + "/", reports);  // the dialog's own OK stores it
    EXPECT_EQ(window.ctx().run.ProjectFolder, project.string() + "/");
}

// Help > Help Index: the README beside the program first, then the one of the
// install's documentation folder ("share/doc/KezII" beside "bin"); without either,
// a box names both places.
TEST(MainWindowHelp, TheReadmeIsFoundBesideTheProgramOrInTheInstall) {
    fixture::ScratchFolder scratch;
    const std::string bin = scratch.SubFolder("usr/bin");
    const std::string beside = bin + "README.md";
    const std::string installed = scratch.SubFolder("usr/share/doc/KezII") + "README.md";
    EXPECT_EQ(ReadmeCandidates(bin), (std::vector<std::string>{beside, installed}));
    EXPECT_EQ(FindReadme(bin), "");
    const std::string missing = ReadmeMissingText(bin);
    EXPECT_NE(missing.find("\n" + beside), std::string::npos) << missing;
    EXPECT_NE(missing.find("\n" + installed), std::string::npos) << missing;

    fixture::WriteFile(installed, "# Kez II\n");
    EXPECT_EQ(FindReadme(bin), installed);
    fixture::WriteFile(beside, "# Kez II\n");
    EXPECT_EQ(FindReadme(bin), beside);
    fs::remove(installed);
    EXPECT_EQ(FindReadme(bin), beside);
}

}  // namespace
}  // namespace kez::gui
