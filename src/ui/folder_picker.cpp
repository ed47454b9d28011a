/*
 * Maps each of the picker's folder kinds to a caption and to the control that receives the chosen
 * folder, and keeps the folder on show in one normalised form. ChangeDirectory is the only code
 * here that assigns directory_, the constructor included. Show records the kind, moves the picker
 * off the program's own folder onto the project folder, then sets the caption.
 */
#include "ui/folder_picker.h"

#include "model/context.h"
#include "model/messages/messages.h"
#include "platform/files.h"

namespace kez {

// The Param caption is a literal, while the other kinds take theirs from the message table by
// number.
std::string PickerCaption(const Context& ctx, DirectoryType isReport) {
    switch (isReport) {
        case DirectoryType::Report: return LoadMessage(ctx, 688);  // "Reports Folder"
        case DirectoryType::Temp: return LoadMessage(ctx, 373);    // "Temporary Folder"
        case DirectoryType::Param: return "Project Folder";
        case DirectoryType::Cascad: return LoadMessage(ctx, 689);  // "Cascade Folder"
        case DirectoryType::AddV:
        // AddV and AddT share one caption but go to different edits in PickerTarget.
        case DirectoryType::AddT: return LoadMessage(ctx, 690);  // "Put AddVTrips or AddXTimes Folder "
    }
    // An enum value outside the listed cases gives an empty caption.
    return {};
}

FolderTarget PickerTarget(DirectoryType isReport) {
    switch (isReport) {
        case DirectoryType::Report: return {"DirectoryDB", "ReportsEdit"};
        case DirectoryType::Temp: return {"DirectoryDB", "TempEdit"};
        case DirectoryType::Param: return {kMainWindowForm, "ParamEdit"};
        case DirectoryType::Cascad: return {"DirectoryDB", "CascadeEB"};
        case DirectoryType::AddV: return {"DirectoryDB", "AddVTripsEB"};
        case DirectoryType::AddT: return {"DirectoryDB", "AddXTimesEB"};
    }
    // An enum value outside the listed cases gives an empty target, which matches no form.
    return {};
}

void FolderPicker::ChangeDirectory(const std::string& folder) {
    // After normalising, every trailing separator is dropped unless the string is one character
    // long. With '/' as the separator, "/data/run//" becomes "/data/run", and "/" stays the root.
    std::string d = NormalisePath(folder);
    while (d.size() > 1 && d.back() == kPathSeparator) d.pop_back();
    directory_ = d;
}

void FolderPicker::Show(const Context& ctx, DirectoryType isReport, const std::string& programFolder) {
    isReport_ = isReport;
    // directory_ never ends in a separator, so one is added to compare it with programFolder,
    // which does. The project folder goes through ChangeDirectory and is normalised the same way.
    if (directory_ + kPathSeparator == programFolder) ChangeDirectory(ctx.run.ProjectFolder);
    caption_ = PickerCaption(ctx, isReport);
}

}  // namespace kez
