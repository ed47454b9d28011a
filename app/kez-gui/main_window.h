// The desktop window: menus, the progress bar with the status text, the
// project-folder, highway and transit boxes, Run and Stop. Its logic is the
// headless MainWindowModel and RunControl; this class only shows. A run goes on
// a thread of its own; whatever the run shows reaches the widgets through the
// forwarding host on this window's thread, so the window stays responsive, and
// the window itself switches its run controls before the run starts and after
// it has ended.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "platform/host.h"
#include "ui/forwarding_host.h"
#include "ui/main_window_model.h"

class QAction;
class QMenu;
class QTimer;

namespace kez::gui {

class HistoryBox;
class ProgressBar;
class ShapeMarker;

// Exit status of the program, as the command-line front end gives it.
enum ExitStatus {
    kExitDone = 0,
    kExitTerminated = 1,
    kExitNoParameters = 2,
    kExitHookLibraryRefused = 3,
    kExitConversionFailed = 4,
    kExitParametersMisread = 5,
    kExitTextNotGiven = 7
};

class MainWindow : public QMainWindow, private Host {
    Q_OBJECT
public:
    // A message box on this window's thread; returns when the user closed it.
    using BoxPresenter = std::function<void(const QString& caption, const QString& text)>;

    // `registry`: the dialogs that are built (tests give their own).
    explicit MainWindow(std::span<const DialogEntry> registry = DialogRegistry(), QWidget* parent = nullptr);
    ~MainWindow() override;

    Context& ctx() { return ctx_; }
    MainWindowModel& model() { return model_; }

    // The window's creation: command line, project and parameters; in automatic
    // mode with parameters loaded, the Run command is posted and the window
    // closes when it has ended. In automatic mode without them, the reason and
    // "No parameters loaded!" go to the error output and the window is not to be
    // shown (Refused).
    void Start(const std::vector<std::string>& args, const std::string& currentFolder);
    bool Refused() const { return model_.AutoRunRefused(); }
    // The program's exit status once the window has closed.
    int ExitStatus() const;

    void SetBoxPresenter(BoxPresenter presenter) { presenter_ = std::move(presenter); }

    // The menu item or menu of that object name.
    QAction* Action(std::string_view name) const;
    ProgressBar* Bar() const { return bar_; }
    QLineEdit* ParamBox() const { return paramEdit_; }
    QLineEdit* HighwayBox() const { return highwayBox_; }
    QLineEdit* TransitBox() const { return transitBox_; }
    QWidget* TransitMarker() const;
    QPushButton* RunButton() const { return runButton_; }
    QPushButton* StopButton() const { return stopButton_; }
    QLabel* FolderLabel() const { return folderLabel_; }
    HistoryBox* History() const { return history_; }
    WindowIcon Icon() const { return icon_; }
    bool RunActive() const { return model_.Running(); }

    // The commands.
    void RunCommand();
    void StopCommand();
    void ProjectFolderCommand();
    // The folder picker for a folder of the Run Controls dialog (modal too).
    void PickRunFolder(DirectoryType isReport);
    void ShowHistory();
    // Help > Help Index: the README in the browser, or a box naming where it was looked for.
    void OpenReadme();
    // Names dropped on the window (what a drop of local files gives).
    void DropNames(const std::vector<std::string>& names);
    // The dialog of a menu item, shown modally.
    void DialogCommand(const MenuItem& item);
    // A dialog asked for a resident one (Multiclass's Class Splits, a rate-file
    // editor behind an Inspect button): shown modally with its settings.
    void OpenResident(const std::string& form, const std::map<std::string, int>& settings);

signals:
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Host, on this window's thread only (the forwarding host sees to it).
    void SetStatusText(std::string_view text) override;
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    void AppendHistory(std::string_view line, int dropFirst) override;
    void ClearHistory() override;
    void SetProgress(int position) override;
    void SetWindowIcon(WindowIcon icon) override;
    void ProcessPendingMessages() override {}
    void SetWindowTitle(std::string_view title) override;
    void ShowProjectFolder(std::string_view folder, bool cascading) override;
    void ShowNetworkFiles(std::string_view highway, std::string_view transit) override;
    // The window switches its run controls itself; the run's calls change nothing.
    void SetRunActive(bool) override {}
    void EnableRunMenus(bool) override {}
    void SetProgressTextBold(bool bold) override;
    void ShowTransitUse(bool used) override;

    void BuildControls();
    void BuildMenus();
    void ApplyRunState();
    void RunEnded();
    void MenuChosen(const MenuItem& item);
    void ChooseNetworkFile(bool highway);
    void RelabelModeSplit();

    ForwardingHost forwarder_{*this};
    Context ctx_{forwarder_};
    MainWindowModel model_;
    BoxPresenter presenter_;

    ProgressBar* bar_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QLineEdit* paramEdit_ = nullptr;
    QLineEdit* highwayBox_ = nullptr;
    QLineEdit* transitBox_ = nullptr;
    ShapeMarker* shape1_ = nullptr;
    ShapeMarker* shape2_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    HistoryBox* history_ = nullptr;
    QTimer* drainTimer_ = nullptr;
    std::map<std::string, QAction*, std::less<>> actions_;
    std::map<std::string, QMenu*, std::less<>> menus_;

    std::thread runThread_;
    std::atomic<bool> runThreadDone_{true};
    WindowIcon icon_ = WindowIcon::BowArrow;
    bool autoRun_ = false;
    bool autoRunDone_ = false;
    bool closeRequested_ = false;
};

}  // namespace kez::gui
