// The folder picker without its widgets: which of the six folders of a run it
// is choosing (the main window's IsReport), its caption, the folder on show
// (folders only: the root keeps its separator, no other folder ends in one),
// and where OK hands the folder over.
#pragma once

#include <string>
#include <string_view>

#include "model/run_state.h"

namespace kez {

struct Context;

// The picker's caption for the folder it chooses.
std::string PickerCaption(const Context& ctx, DirectoryType isReport);

// Where OK writes the folder: the control `control` of the dialog `form`; the
// form "MainWindow" is the main window's project-folder box.
struct FolderTarget {
    std::string_view form;
    std::string_view control;
};
inline constexpr std::string_view kMainWindowForm = "MainWindow";
FolderTarget PickerTarget(DirectoryType isReport);

class FolderPicker {
public:
    // The picker starts on `folder` (the current folder when it is created).
    explicit FolderPicker(const std::string& folder) { ChangeDirectory(folder); }

    // Show for `isReport`: when the folder on show is the program's own folder
    // (`programFolder`, ending with the separator), the picker moves to the project
    // folder; otherwise it stays where it was left.
    void Show(const Context& ctx, DirectoryType isReport, const std::string& programFolder);
    // The user goes to another folder.
    void ChangeDirectory(const std::string& folder);

    // Without a trailing separator, except the root "/".
    const std::string& Directory() const { return directory_; }
    const std::string& Caption() const { return caption_; }
    DirectoryType IsReport() const { return isReport_; }

private:
    std::string directory_;
    std::string caption_;
    DirectoryType isReport_ = DirectoryType::Param;
};

}  // namespace kez
