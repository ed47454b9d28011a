/*
 * Builds the main window and runs the program from it. Menus come from the MainMenu table and are
 * enabled as MainWindowModel says; a run goes on its own thread. The core's calls that show things
 * (status, history, boxes, icons, file names) land on the methods under the Host heading. A 40 ms
 * timer and a queued call on onBoxWaiting both drain the forwarder on this thread, and each change
 * of run state is followed by ApplyRunState. In automatic mode the window runs once, prints boxes
 * and shortfalls to stderr and closes.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "dialog_view.h"
#include "file_convert_view.h"
#include "folder_picker_view.h"
#include "history_box.h"
#include "icons.h"
#include "logit_nests_view.h"
#include "model/messages/messages.h"
#include "platform/files.h"
#include "progress_bar.h"
#include "rate_editor_view.h"
#include "readme_path.h"
#include "ui/main_menu.h"

namespace kez::gui {

// A black circle with a hint (the window's network markers).
class ShapeMarker : public QWidget {
public:
    // A fixed 14×14 square, so the marker takes the same grid cell whether shown or not.
    explicit ShapeMarker(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        // Inset by a pixel so the antialiased edge stays inside the square.
        p.drawEllipse(rect().adjusted(1, 1, -2, -2));
    }
};

namespace {

// Texts of the core are bytes: UTF-8 when they are, else one character a byte.
QString FromBytes(std::string_view text) {
    // Stateless: each call is judged on its own, and any invalid sequence sets hasError, after
    // which the whole text is redone as Latin-1. A lone byte 0xE9 is not valid UTF-8 and so
    // becomes 'é'.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : decoded;
}

}  // namespace

MainWindow::MainWindow(std::span<const DialogEntry> registry, QWidget* parent)
    : QMainWindow(parent), model_(ctx_, registry) {
    // Only the title, system menu, minimise and close hints are kept, so there is no maximise
    // button for the fixed-size content.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setObjectName("MainWindow");
    setAcceptDrops(true);
    BuildControls();
    BuildMenus();
    history_ = new HistoryBox(this);
    history_->setObjectName("HistoryDialog");
    drainTimer_ = new QTimer(this);
    drainTimer_->setInterval(std::chrono::milliseconds(40));
    connect(drainTimer_, &QTimer::timeout, this, [this] { forwarder_.Drain(); });
    drainTimer_->start();
    // When a box waits, a queued call drains at once instead of waiting up to 40 ms for the timer;
    // QueuedConnection runs it on this window's thread.
    forwarder_.onBoxWaiting = [this] {
        QMetaObject::invokeMethod(this, [this] { forwarder_.Drain(); }, Qt::QueuedConnection);
    };
    // The starting look: bow icon, transit name blanked and marker hidden, and the controls set as
    // the model says.
    SetWindowTitle("Kez II");
    SetWindowIcon(WindowIcon::BowArrow);
    ShowTransitUse(false);
    ApplyRunState();
}

MainWindow::~MainWindow() {
    // Stopped first, so the timer cannot drain on a window being torn down.
    drainTimer_->stop();
    if (runThread_.joinable()) {
        // Only when the program is torn down in a run: stop it and keep serving
        // what it shows (a box it waits on) until its thread has ended.
        ctx_.StopRun();
        // From here on a box goes to an empty presenter, so ShowMessageBox returns without opening
        // a modal box during teardown.
        presenter_ = [](const QString&, const QString&) {};
        // Draining keeps going so a run thread waiting on a box can return and see the stop;
        // runThreadDone_ is set before RunEnded is queued, so this loop ends without it.
        while (!runThreadDone_.load()) {
            forwarder_.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        runThread_.join();
    }
}

void MainWindow::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* info = new QLabel("Information", central);
    info->setObjectName("Label3");
    layout->addWidget(info);

    bar_ = new ProgressBar(central);
    bar_->setObjectName("ALProgressBar1");
    // Fixed at 426×20, the height of the progress tile.
    bar_->setFixedSize(426, 20);
    bar_->SetBarBitmap(ProgressTile());
    bar_->SetBarColor1(QColor(255, 255, 0));
    bar_->SetBarColor2(QColor(0, 255, 0));
    bar_->SetBarColor3(QColor(0, 255, 0));
    bar_->SetColorStyle(BarColorStyle::TwoColors);
    bar_->SetPosTextPrefix("Kez II is inactive.");
    QFont barFont = bar_->font();
    barFont.setPixelSize(11);
    bar_->setFont(barFont);
    // A double-click on the bar opens the History box.
    connect(bar_, &ProgressBar::doubleClicked, this, &MainWindow::ShowHistory);
    layout->addWidget(bar_);

    folderLabel_ = new QLabel("Project Folder", central);
    folderLabel_->setObjectName("Label4");
    layout->addWidget(folderLabel_);
    paramEdit_ = new QLineEdit(central);
    paramEdit_->setObjectName("ParamEdit");
    paramEdit_->setToolTip(
        "This is the location of all parameter and \"add\" files for the Kez II run.  Double click to change.");
    layout->addWidget(paramEdit_);

    auto* files = new QGridLayout;
    auto* highwayLabel = new QLabel("Highway File", central);
    highwayLabel->setObjectName("Label2");
    highwayBox_ = new QLineEdit(central);
    highwayBox_->setObjectName("HighwayBox");
    shape1_ = new ShapeMarker(central);
    shape1_->setObjectName("Shape1");
    shape1_->setToolTip("A highway network is always required.");
    auto* transitLabel = new QLabel("Transit File", central);
    transitLabel->setObjectName("Label1");
    transitBox_ = new QLineEdit(central);
    transitBox_->setObjectName("TransitBox");
    shape2_ = new ShapeMarker(central);
    shape2_->setObjectName("Shape2");
    shape2_->setToolTip("A highway network is always required.");
    files->addWidget(highwayLabel, 0, 0);
    files->addWidget(highwayBox_, 0, 1);
    files->addWidget(shape1_, 0, 2);
    files->addWidget(transitLabel, 1, 0);
    files->addWidget(transitBox_, 1, 1);
    files->addWidget(shape2_, 1, 2);
    layout->addLayout(files);
    // The three boxes only display names: no typing, no focus and no drops of their own (drops go
    // to the window). The filter sends their double-clicks to eventFilter.
    for (QLineEdit* box : {paramEdit_, highwayBox_, transitBox_}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAcceptDrops(false);
        box->installEventFilter(this);
    }
    highwayBox_->setToolTip("Double click to change.");
    transitBox_->setToolTip("Double click to change.");

    auto* buttons = new QHBoxLayout;
    runButton_ = new QPushButton("Run", central);
    runButton_->setObjectName("RunButton");
    runButton_->setToolTip("Starts Simulation");
    stopButton_ = new QPushButton("Stop", central);
    stopButton_->setObjectName("StopButton");
    stopButton_->setToolTip("Stops Simulation");
    connect(runButton_, &QPushButton::clicked, this, &MainWindow::RunCommand);
    connect(stopButton_, &QPushButton::clicked, this, &MainWindow::StopCommand);
    buttons->addStretch();
    buttons->addWidget(runButton_);
    buttons->addWidget(stopButton_);
    layout->addLayout(buttons);

    // A fixed content size keeps the controls' fixed sizes lined up.
    central->setFixedSize(454, 228);
    setCentralWidget(central);
}

void MainWindow::BuildMenus() {
    // A parent must already be in menus_ when an item names it: find is dereferenced unchecked, so
    // MainMenu must list each submenu before the items under it.
    for (const MenuItem& item : MainMenu()) {
        const QString caption = QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size()));
        const std::string name(item.name);
        QAction* action = nullptr;
        if (item.action == MenuAction::Submenu) {
            QMenu* menu = item.parent.empty() ? menuBar()->addMenu(caption) : menus_.find(item.parent)->second->addMenu(caption);
            menu->setObjectName(QString::fromStdString(name));
            menus_.emplace(name, menu);
            action = menu->menuAction();
        } else {
            action = menus_.find(item.parent)->second->addAction(caption);
            // Only non-submenu items get a triggered handler, and each goes through MenuChosen,
            // which checks enablement again.
            connect(action, &QAction::triggered, this, [this, &item] { MenuChosen(item); });
        }
        // Every action, submenus included, is registered under its item name for Action,
        // ApplyRunState and RelabelModeSplit.
        action->setObjectName(QString::fromStdString(name));
        actions_.emplace(name, action);
    }
    // The mode-split captions are read again each time the Transit2 menu is about to open.
    connect(menus_.find("Transit2")->second, &QMenu::aboutToShow, this, &MainWindow::RelabelModeSplit);
}

QAction* MainWindow::Action(std::string_view name) const {
    const auto it = actions_.find(name);
    // An unknown name gives null.
    return it == actions_.end() ? nullptr : it->second;
}

QWidget* MainWindow::TransitMarker() const { return shape2_; }

void MainWindow::ApplyRunState() {
    // Every MainMenu item is set from the model on each call; the unchecked find relies on
    // BuildMenus having registered every name.
    for (const MenuItem& item : MainMenu()) actions_.find(item.name)->second->setEnabled(model_.Enabled(item));
    runButton_->setEnabled(model_.RunEnabled());
    stopButton_->setEnabled(model_.StopEnabled());
    for (QLineEdit* box : {paramEdit_, highwayBox_, transitBox_}) box->setEnabled(model_.BoxesEnabled());
}

void MainWindow::Start(const std::vector<std::string>& args, const std::string& currentFolder) {
    model_.Start(args, currentFolder);
    ApplyRunState();
    if (model_.AutoRunRefused()) {
        // The box that named the file or folder at fault was printed (ShowMessageBox).
        std::fprintf(stderr, "%s\n", LoadMessage(ctx_, 528).c_str());  // "No parameters loaded!"
        std::fflush(stderr);
        return;
    }
    // A zero-delay single shot runs the command once the event loop is running, after Start has
    // returned.
    if (model_.control().AutoRunDue()) {
        autoRun_ = true;
        QTimer::singleShot(0, this, &MainWindow::RunCommand);
    }
}

int MainWindow::ExitStatus() const {
    // The run's outcome counts only after an automatic run has finished: termination first, then
    // failed conversions, then misread parameter files.
    if (autoRunDone_) {
        if (ctx_.run.RunCommandTerminated) return kExitTerminated;
        if (!ctx_.run.FailedConversions.empty()) return kExitConversionFailed;
        return ctx_.run.MisreadParameterFiles.empty() ? kExitDone : kExitParametersMisread;
    }
    // An automatic start that found no parameters never ran, and it ends with its own status.
    if (ctx_.run.AutoRun && ctx_.run.ParametersMissing) return kExitNoParameters;
    return kExitDone;
}

void MainWindow::RunCommand() {
    // Nothing changes when the model refuses to begin.
    if (!model_.BeginRun()) return;
    ApplyRunState();
    // Reset before the thread starts, so the destructor's loop waits for this run.
    runThreadDone_ = false;
    runThread_ = std::thread([this] {
        // The run thread takes over the host's calls before the core runs.
        ctx_.host.AdoptCurrentThread();
        model_.control().RunCommand();
        runThreadDone_ = true;
        QMetaObject::invokeMethod(this, [this] { RunEnded(); }, Qt::QueuedConnection);
    });
}

void MainWindow::RunEnded() {
    // Queued by the run thread after its body ends, so this join only waits for the thread to
    // finish returning.
    runThread_.join();
    // Drains once more so whatever the run left in the forwarder is shown before the state
    // changes.
    ctx_.host.AdoptCurrentThread();  // calls between runs are this thread's again
    forwarder_.Drain();
    model_.EndRun();
    ApplyRunState();
    emit runFinished();
    // An automatic run prints its shortfalls and closes; a close asked for during a manual run is
    // carried out now.
    if (autoRun_) {
        autoRun_ = false;
        autoRunDone_ = true;
        // As the command line says it: what was not done, though the History may end "Done".
        for (const std::string& line : RunCommandShortfalls(ctx_)) std::fprintf(stderr, "kez-gui: %s\n", line.c_str());
        std::fflush(stderr);
        close();
    } else if (closeRequested_) {
        close();
    }
}

void MainWindow::StopCommand() { model_.control().Stop(); }

void MainWindow::ProjectFolderCommand() {
    // Ignored while the model disables the boxes.
    if (!model_.BoxesEnabled()) return;
    model_.ShowPicker(DirectoryType::Param, ProgramFolder());
    FolderPickerView picker(model_.picker(), this);
    picker.setObjectName("DirectorySetDB");
    if (picker.exec() == QDialog::Accepted) model_.PickerOk();
    // Called whether the picker ended with OK or Cancel.
    model_.ProjectPickerClosed();
}

// Unlike the project folder, there is no box-enabled check here and no close step.
void MainWindow::PickRunFolder(DirectoryType isReport) {
    model_.ShowPicker(isReport, ProgramFolder());
    FolderPickerView picker(model_.picker(), this);
    picker.setObjectName("DirectorySetDB");
    if (picker.exec() == QDialog::Accepted) model_.PickerOk();
}

void MainWindow::ShowHistory() {
    history_->show();
    history_->raise();
}

void MainWindow::DropNames(const std::vector<std::string>& names) {
    if (!model_.BoxesEnabled()) return;
    model_.Drop(names);
}

void MainWindow::DialogCommand(const MenuItem& item) {
    // The file convert and logit nests tools have their own views and check enablement here; only
    // logit nests calls DialogClosed afterwards.
    if (item.form == kFileConvertForm) {
        if (!model_.Enabled(item)) return;
        model_.ConvertTool().Show(ctx_);
        FileConvertView view(model_.ConvertTool(), ctx_, this);
        view.exec();
        return;
    }
    if (item.form == kLogitNestsForm) {
        if (!model_.Enabled(item)) return;
        model_.NestsEditor().Show(ctx_);
        {
            LogitNestsView view(model_.NestsEditor(), ctx_, this);
            view.exec();
        }
        model_.DialogClosed(item);  // OK or Cancel: the transit use is worked out again
        return;
    }
    DialogModel* dialog = model_.ShowDialog(item);
    if (dialog == nullptr) return;
    {
        // The callbacks let the dialog open a run folder picker or a resident form from inside
        // itself.
        DialogView view(
            *dialog, ctx_, this, [this](DirectoryType isReport) { PickRunFolder(isReport); },
            [this](const std::string& form, const std::map<std::string, int>& settings) { OpenResident(form, settings); });
        view.exec();
    }
    model_.DialogClosed(item);
}

void MainWindow::OpenResident(const std::string& form, const std::map<std::string, int>& settings) {
    // A rate editor form comes first; any other resident dialog takes the given settings before
    // Show and opens without callbacks.
    if (RateEditor* editor = model_.RateEditorFor(form)) {
        editor->Show(ctx_);
        RateEditorView view(*editor, ctx_, this);
        view.exec();
        return;
    }
    DialogModel* dialog = model_.ResidentDialog(form);
    if (dialog == nullptr) return;
    for (const auto& [name, value] : settings) dialog->SetSetting(name, value);
    dialog->Show(ctx_);
    DialogView view(*dialog, ctx_, this);
    view.exec();
}

void MainWindow::ChooseNetworkFile(bool highway) {
    if (!model_.BoxesEnabled()) return;
    QFileDialog dialog(this, highway ? "Highway File" : "Transit File");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setNameFilters({highway ? "Vux Files (*.dta)" : "Vux File (*.dta)", "All Files (*)"});
    // Opens beside the current file, or in the project folder when no file is set; a path that is
    // a folder is used as the folder itself.
    const std::string& current = highway ? ctx_.params.HighwayName : ctx_.params.TransitName;
    const QFileInfo info(QString::fromStdString(current.empty() ? ctx_.run.ProjectFolder : current));
    dialog.setDirectory(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const std::string chosen = dialog.selectedFiles().front().toStdString();
        if (highway) model_.SetHighwayFile(chosen);
        else model_.SetTransitFile(chosen);
    } else {
        // On Cancel the boxes are rewritten with the names the parameters hold.
        ShowNetworkFiles(ctx_.params.HighwayName, ctx_.params.TransitName);
    }
}

void MainWindow::RelabelModeSplit() {
    // Action is dereferenced unchecked, so every name the model returns must be a registered item.
    for (const auto& [name, caption] : model_.ModeSplitCaptions()) Action(name)->setText(FromBytes(caption));
}

void MainWindow::MenuChosen(const MenuItem& item) {
    // Checked again here because a submenu item can still be triggered while the model disables
    // it.
    if (!model_.Enabled(item)) return;
    switch (item.action) {
        case MenuAction::Submenu: break;
        case MenuAction::Dialog: DialogCommand(item); break;
        case MenuAction::ProjectFolder: ProjectFolderCommand(); break;
        case MenuAction::HighwayFile: ChooseNetworkFile(true); break;
        case MenuAction::TransitFile: ChooseNetworkFile(false); break;
        case MenuAction::Run: RunCommand(); break;
        case MenuAction::SaveParameters: model_.control().SaveParameters(); break;
        case MenuAction::Exit: close(); break;
        case MenuAction::History: ShowHistory(); break;
        case MenuAction::HelpIndex: OpenReadme(); break;
    }
}

void MainWindow::OpenReadme() {
    const std::string readme = FindReadme(ProgramFolder());
    // With no readme found, a box explains why instead of opening anything.
    if (readme.empty()) {
        ShowMessageBox("Help Index", ReadmeMissingText(ProgramFolder()));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(readme)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is refused for now; RunEnded calls close again when closeRequested_ is set.
    if (model_.Running()) {
        // The run finishes first; the window closes when it has ended.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    // The History box is closed along with the window.
    history_->close();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only URL drops are offered, and only while the boxes are enabled.
    if (model_.BoxesEnabled() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Only the first local file is used; remote URLs are skipped, and a drop with no local file is
    // not accepted.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        DropNames({url.toLocalFile().toStdString()});
        event->acceptProposedAction();
        return;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on one of the three boxes runs its command and is consumed; other events go
    // on to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == paramEdit_) ProjectFolderCommand();
        else if (watched == highwayBox_) ChooseNetworkFile(true);
        else if (watched == transitBox_) ChooseNetworkFile(false);
        else return QMainWindow::eventFilter(watched, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Host: what the core shows, on this window's thread.

void MainWindow::SetStatusText(std::string_view text) { bar_->SetPosTextPrefix(FromBytes(text)); }

void MainWindow::ShowMessageBox(std::string_view caption, std::string_view text) {
    // Both flags are checked because ctx_.run.AutoRun covers boxes raised before autoRun_ is set
    // in Start.
    if (autoRun_ || ctx_.run.AutoRun) {
        // Nobody is there to close a box in automatic mode: the run prints it (the
        // core has put it into "History.txt") and goes on, so that the window closes
        // at the end; a box before the run is printed likewise.
        std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(caption.size()), caption.data(), OneLine(text).c_str());
        std::fflush(stderr);
        return;
    }
    // A presenter, when set, replaces the modal box.
    if (presenter_) {
        presenter_(FromBytes(caption), FromBytes(text));
        return;
    }
    // A modal box with no icon; exec blocks this thread until the box is closed with OK.
    QMessageBox box(QMessageBox::NoIcon, FromBytes(caption), FromBytes(text), QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::AppendHistory(std::string_view line, int dropFirst) { history_->Append(FromBytes(line), dropFirst); }

void MainWindow::ClearHistory() { history_->Clear(); }

void MainWindow::SetProgress(int position) { bar_->SetPosition(position); }

// The application default is set as well, so later windows carry the same icon.
void MainWindow::SetWindowIcon(WindowIcon icon) {
    icon_ = icon;
    const QIcon picture = RunStateIcon(icon);
    setWindowIcon(picture);
    QApplication::setWindowIcon(picture);
}

void MainWindow::SetWindowTitle(std::string_view title) {
    setWindowTitle(FromBytes(title));
}

void MainWindow::ShowProjectFolder(std::string_view folder, bool cascading) {
    paramEdit_->setText(FromBytes(folder));
    // The label says whether the project is cascading.
    folderLabel_->setText(cascading ? "Project Folder (Cascading)" : "Project Folder");
}

void MainWindow::ShowNetworkFiles(std::string_view highway, std::string_view transit) {
    highwayBox_->setText(FromBytes(highway));
    transitBox_->setText(FromBytes(transit));
}

void MainWindow::SetProgressTextBold(bool bold) { bar_->SetTextBold(bold); }

void MainWindow::ShowTransitUse(bool used) {
    // Without transit the name takes the box's background colour, whether the box is
    // on or off; with transit the name has the style's text colours (grey while off).
    // The colours are the highway box's, so that both boxes are greyed alike in a run.
    QPalette palette = highwayBox_->palette();
    // Setting Text to the Base colour in all three groups makes the transit name invisible,
    // whether the box is enabled or not.
    if (!used) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, palette.color(group, QPalette::Base));
        }
    }
    transitBox_->setPalette(palette);
    // The marker beside the transit box shows only when transit is used.
    shape2_->setVisible(used);
}

}  // namespace kez::gui
