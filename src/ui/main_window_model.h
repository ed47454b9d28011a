// The main window's logic without its widgets: the run control, which
// controls and menu items are live (nothing that reads or reloads what a run
// reads stays live during it), the folder picker's hand-over and the change of
// project folder it leads to, dropped names, the network file names and the
// parameter dialogs (resident ones made at start-up, the others per command).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/project/startup.h"
#include "ui/dialog_model.h"
#include "ui/dialog_registry.h"
#include "ui/file_convert/file_convert_tool.h"
#include "ui/folder_picker.h"
#include "ui/main_menu.h"
#include "ui/nests/logit_nests.h"
#include "ui/rates/rate_editor.h"

namespace kez {

// The file conversion tool's form: a window of its own, not a dialog table.
inline constexpr std::string_view kFileConvertForm = "FileConvertDB";
// The Logit Nests dialog: a window of its own over LogitNestsEditor.
inline constexpr std::string_view kLogitNestsForm = "TLogitNestsDB";

// The longest dropped name taken.
inline constexpr std::size_t kMaxDroppedName = 510;

class MainWindowModel {
public:
    explicit MainWindowModel(Context& ctx, std::span<const DialogEntry> registry = DialogRegistry());

    Context& ctx() { return ctx_; }
    RunControl& control() { return control_; }

    // The window's creation: command line, project folder and parameters, then
    // the resident dialogs. The picker starts on `currentFolder`.
    void Start(const std::vector<std::string>& args, const std::string& currentFolder);

    // A Run command begins: false, and nothing happens, while the parameters are
    // missing or a run is active. The window switches its run controls, runs
    // RunControl::RunCommand and calls EndRun when it has ended.
    bool BeginRun();
    void EndRun() { running_ = false; }
    bool Running() const { return running_; }
    // Automatic mode whose parameters could not be loaded: nobody is there to
    // choose another folder, so the program says why and ends (status 2)
    // without opening the window. Without automatic mode the window opens.
    bool AutoRunRefused() const;

    // What is live: Run (button and File > Run) between runs, Stop during one;
    // the boxes' double clicks and dropped names between runs; a menu item when
    // its dialog is built and, for the run menus and the conversion tool, no run is active.
    bool RunEnabled() const { return !running_; }
    bool StopEnabled() const { return running_; }
    bool BoxesEnabled() const { return !running_; }
    bool Enabled(const MenuItem& item) const;

    // The folder picker and the folder it chooses (set by whoever opens it).
    DirectoryType IsReport = DirectoryType::Param;
    // The picker handed over a project folder: the project changes when it closes.
    bool NeedParameters = false;
    FolderPicker& picker() { return *picker_; }
    // Show the picker for `isReport`.
    void ShowPicker(DirectoryType isReport, const std::string& programFolder);
    // The picker's OK: the folder goes to its target (the project-folder box, or an
    // edit of a resident dialog).
    void PickerOk();
    // File > Project Folder... or the folder box's double click has closed the picker
    // (OK or Cancel): the project changes when a folder was handed over.
    void ProjectPickerClosed();
    // The project folder box (what the picker last handed over).
    const std::string& ParamEdit() const { return paramEdit_; }
    // Names dropped on the window: the first is taken as the project folder.
    void Drop(const std::vector<std::string>& names);

    // A network file chosen in its file dialog.
    void SetHighwayFile(const std::string& path);
    void SetTransitFile(const std::string& path);

    // The resident dialog `form`; null when it is not built.
    DialogModel* ResidentDialog(std::string_view form);
    // The dialog of a menu item, filled and ready to show (the item's settings
    // made); null when the item's dialog is not built.
    DialogModel* ShowDialog(const MenuItem& item);
    // The dialog of `item` has closed (OK or Cancel).
    void DialogClosed(const MenuItem& item);

    // The file conversion tool, kept from start-up to the end like the resident dialogs.
    FileConvertTool& ConvertTool() { return convertTool_; }
    // The Logit Nests editor, filled anew at every showing.
    LogitNestsEditor& NestsEditor() { return nestsEditor_; }
    // The rate-file editor of `form` (the Inspect buttons' "PRatesDB", "HRatesDB",
    // "HAdjustDB"), kept from start-up to the end; null for other forms.
    RateEditor* RateEditorFor(std::string_view form);

    // The captions of the add-times items of modes 3..8 when the Mode Split menu opens.
    std::vector<std::pair<std::string_view, std::string>> ModeSplitCaptions() const;

private:
    Context& ctx_;
    RunControl control_;
    std::span<const DialogEntry> registry_;
    std::map<std::string, std::unique_ptr<DialogModel>, std::less<>> resident_;
    std::unique_ptr<DialogModel> onDemand_;
    std::unique_ptr<FolderPicker> picker_;
    FileConvertTool convertTool_;
    LogitNestsEditor nestsEditor_;
    RateEditor productionRates_{RateKind::Production};
    RateEditor hourRates_{RateKind::HourRates};
    RateEditor hourAdjust_{RateKind::HourAdjust};
    std::string paramEdit_;
    bool running_ = false;
};

}  // namespace kez
