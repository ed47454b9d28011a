/*
 * Holds the main window's state apart from its widgets and sends each user action through a few
 * checks. running_ is set by BeginRun and cleared by EndRun. It blocks network-file changes, drops
 * and project reloads, and through Enabled it switches off menu items under offInRun. Start
 * creates one DialogModel per resident registry entry, keyed by form, and the other dialogs are
 * built by ShowDialog and released by DialogClosed. The picker's OK sends the folder either to
 * paramEdit_ with NeedParameters set, or into a field of a resident dialog.
 */
#include "ui/main_window_model.h"

#include "model/context.h"
#include "run/project/parameter_nests.h"

namespace kez {

// Until Start runs, the picker sits on the root folder and no resident dialog exists.
MainWindowModel::MainWindowModel(Context& ctx, std::span<const DialogEntry> registry)
    : ctx_(ctx), control_(ctx), registry_(registry), picker_(std::make_unique<FolderPicker>("/")) {}

void MainWindowModel::Start(const std::vector<std::string>& args, const std::string& currentFolder) {
    // An empty current folder falls back to the root rather than giving the picker an empty
    // directory.
    picker_ = std::make_unique<FolderPicker>(currentFolder.empty() ? std::string("/") : currentFolder);
    control_.Start(args, currentFolder);
    for (const DialogEntry& entry : registry_) {
        if (entry.lifetime == DialogLifetime::Resident)
            resident_.emplace(std::string(entry.form), std::make_unique<DialogModel>(entry.table()));
    }
}

bool MainWindowModel::AutoRunRefused() const { return ctx_.run.AutoRun && ctx_.run.ParametersMissing; }

bool MainWindowModel::BeginRun() {
    if (running_ || ctx_.run.ParametersMissing) return false;
    running_ = true;
    return true;
}

bool MainWindowModel::Enabled(const MenuItem& item) const {
    // During a run, Run is off, and any item is off when it or any menu above it carries offInRun.
    // For example, Production1 is under TripGeneration1, which is under the flagged Parameters1,
    // so it is off.
    if (running_) {
        if (item.action == MenuAction::Run) return false;
        // Off with its menu, or a menu above it.
        for (const MenuItem* m = &item; m != nullptr; m = m->parent.empty() ? nullptr : FindMenuItem(m->parent))
            if (m->offInRun) return false;
    }
    // The conversion tool and Logit Nests are accepted by form name alone; any other dialog item
    // is live only when FindDialog finds its form in the registry.
    if (item.action == MenuAction::Dialog)
        return item.form == kFileConvertForm || item.form == kLogitNestsForm ||
               FindDialog(registry_, item.form) != nullptr;
    return true;
}

void MainWindowModel::ShowPicker(DirectoryType isReport, const std::string& programFolder) {
    IsReport = isReport;
    picker_->Show(ctx_, isReport, programFolder);
}

void MainWindowModel::PickerOk() {
    const FolderTarget target = PickerTarget(picker_->IsReport());
    const std::string& folder = picker_->Directory();
    // The project-folder target does not reload at once: it only sets NeedParameters, and the
    // reload waits for ProjectPickerClosed.
    if (target.form == kMainWindowForm) {
        paramEdit_ = folder;
        NeedParameters = true;
        return;
    }
    // A target that is not a resident dialog, or a dialog with no row for the control, leaves the
    // folder unused.
    if (DialogModel* dialog = ResidentDialog(target.form)) {
        const int row = dialog->RowOf(target.control);
        if (row >= 0) dialog->field(row).text = folder;
    }
}

void MainWindowModel::ProjectPickerClosed() {
    // During a run NeedParameters stays set, so a later close of the picker after the run can
    // still perform the reload.
    if (!NeedParameters || running_) return;
    control_.ChangeProjectFolder(paramEdit_);
    // Handled: a later picker closed with Cancel must not reload the parameters.
    NeedParameters = false;
}

void MainWindowModel::Drop(const std::vector<std::string>& names) {
    if (running_ || names.empty()) return;
    // Only the first name is taken, cut to kMaxDroppedName characters. Unlike the picker, a drop
    // reloads at once without going through NeedParameters.
    paramEdit_ = names.front().substr(0, kMaxDroppedName);
    control_.ChangeProjectFolder(paramEdit_);
}

void MainWindowModel::SetHighwayFile(const std::string& path) {
    if (running_) return;
    ctx_.params.HighwayName = path;
    // Both names are passed on, so the window shows the pair as now stored.
    WindowOf(ctx_).ShowNetworkFiles(ctx_.params.HighwayName, ctx_.params.TransitName);
}

void MainWindowModel::SetTransitFile(const std::string& path) {
    if (running_) return;
    ctx_.params.TransitName = path;
    WindowOf(ctx_).ShowNetworkFiles(ctx_.params.HighwayName, ctx_.params.TransitName);
}

DialogModel* MainWindowModel::ResidentDialog(std::string_view form) {
    // The std::less<> comparator lets a string_view find a std::string key without building a
    // string.
    const auto it = resident_.find(form);
    return it == resident_.end() ? nullptr : it->second.get();
}

DialogModel* MainWindowModel::ShowDialog(const MenuItem& item) {
    if (item.action != MenuAction::Dialog || !Enabled(item)) return nullptr;
    const DialogEntry* entry = FindDialog(registry_, item.form);
    if (entry == nullptr) return nullptr;  // the conversion tool and Logit Nests have windows of their own
    DialogModel* dialog = nullptr;
    if (entry->lifetime == DialogLifetime::Resident) {
        dialog = ResidentDialog(item.form);
    } else {
        // Each on-demand showing gets a fresh model from the entry's table, replacing any earlier
        // one; DialogClosed releases it.
        onDemand_ = std::make_unique<DialogModel>(entry->table());
        dialog = onDemand_.get();
    }
    // A resident entry whose model Start did not build gives null.
    if (dialog == nullptr) return nullptr;
    // The item's settings are made before Show, so the dialog fills its controls with them in
    // place.
    for (const MenuSetting& setting : item.settings) dialog->SetSetting(std::string(setting.name), setting.value);
    dialog->Show(ctx_);
    return dialog;
}

void MainWindowModel::DialogClosed(const MenuItem& item) {
    if (item.updatesTransitUse) UpdateTransitUse(ctx_);
    // Resident dialogs are kept between showings; only the on-demand model is dropped.
    onDemand_.reset();
}

RateEditor* MainWindowModel::RateEditorFor(std::string_view form) {
    const std::optional<RateKind> kind = RateEditorOf(form);
    // Forms that RateEditorOf does not recognise give null.
    if (!kind) return nullptr;
    switch (*kind) {
        case RateKind::Production: return &productionRates_;
        case RateKind::HourRates: return &hourRates_;
        case RateKind::HourAdjust: return &hourAdjust_;
    }
    return nullptr;
}

std::vector<std::pair<std::string_view, std::string>> MainWindowModel::ModeSplitCaptions() const {
    std::vector<std::pair<std::string_view, std::string>> captions;
    // Gives one pair per mode 3..8: the item's object name and a caption built from the current
    // mode names.
    for (int mode = 3; mode <= 8; ++mode) captions.emplace_back(AddTimesItem(mode), AddTimesCaption(ctx_.params, mode));
    return captions;
}

}  // namespace kez
