// The headless run of a dialog table: show fills the controls from the
// parameter store, OK reads them back, checks every field and rule and either
// refuses with the dialog's box (nothing stored) or stores every value, Cancel
// stores nothing. Dialogs of parameter sets keep every set in hold values and
// switch between them. The model is the dialog's resident state: its control
// contents live on between showings, and the next show overwrites them.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/run_state.h"
#include "ui/dialog_table.h"

namespace kez {

// What one control holds.
struct FieldState {
    std::string text;      // Real and Text rows
    bool checked = false;  // YesNo
    int number = 0;        // Spin
    int item = -1;         // Option: the item index (-1: none)
    std::string label;     // shown label or caption (hooks may change it)
    std::string hint;      // tooltip (hooks may change it)
    // Option: items filled on show in place of the table's (their texts and characters).
    std::vector<std::string> itemLabels;
    std::string itemCodes;
    bool enabled = true;
    bool visible = true;
    bool marked = false;   // drawn with red text
    // Switched out by the show hook (a table the opener did not ask for): hidden,
    // neither checked nor stored; the next show switches it back in.
    bool inactive = false;
};

// A parameter's value as a row holds it.
using FieldValue = std::variant<double, char, int, std::string>;

class DialogModel {
public:
    // The table must outlive the model.
    explicit DialogModel(const DialogTable& table);

    const DialogTable& table() const { return table_; }
    int RowCount() const { return static_cast<int>(fields_.size()); }
    // The row of a control name; -1 when none has it.
    int RowOf(std::string_view name) const;
    FieldState& field(int row) { return fields_.at(static_cast<std::size_t>(row)); }
    const FieldState& field(int row) const { return fields_.at(static_cast<std::size_t>(row)); }
    const DialogRow& row(int r) const { return table_.rows.at(static_cast<std::size_t>(r)); }

    // Shown texts that hooks may change on show.
    std::string caption;
    std::vector<std::string> pageCaptions;
    int page = 0;  // the page on show

    // Public fields of the dialog that the menu command sets before showing it
    // (IsAttraction, WhichMode, ...); 0 when never set.
    void SetSetting(const std::string& name, int value) { settings_[name] = value; }
    int Setting(const std::string& name) const;

    // The parameter set on show (1 without sets).
    int CurrentSet() const { return set_; }
    // The purpose on show, 1..purposes (1 without a purpose list), and the list's items.
    int CurrentPurpose() const { return purpose_; }
    std::vector<std::string> purposeItems;

    // Show: every control from its parameter, the sets into the holds, set 1 on show.
    void Show(Context& ctx);
    // OK: true when every value was stored (the dialog closes); false after the
    // refusal box (nothing stored, the dialog stays with its entries).
    bool Ok(Context& ctx);
    // Cancel or the close button: nothing is stored.
    void Cancel() {}
    // The set spin edit changed to `set`. A set outside 1..count or the set on show
    // changes nothing (so putting the spin edit back shows no second box).
    void ChangeSet(Context& ctx, int set);
    // The purpose list chose `purpose` (1..purposes); switches as ChangeSet does.
    void ChangePurpose(Context& ctx, int purpose);
    // Within the set on show, every purpose's per-purpose values become those of
    // the purpose on show. False, and nothing copied, while a field on show fails
    // (it is drawn red).
    bool ApplyToAllPurposes(Context& ctx);
    // The page `page` comes on show.
    void ShowPage(Context& ctx, int page);

    // What the user does to a control (the view calls these).
    void EditText(Context& ctx, int row, const std::string& typed);
    void SetChecked(Context& ctx, int row, bool checked);
    void SetNumber(Context& ctx, int row, int number);
    void SetItem(Context& ctx, int row, int item);
    void PressButton(Context& ctx, int row);
    // The focus leaves the control of `row`.
    void LeaveField(Context& ctx, int row);
    // A double click on the control of `row` presses its button, when it has one.
    void DoubleClick(Context& ctx, int row);

    // The items of an option row: those filled on show, else the table's.
    std::vector<OptionItem> ItemsOf(int row) const;
    // Fill an option row's items (texts and their characters, one each).
    void SetItems(int row, std::vector<std::string> labels, std::string codes);
    // Select the item of `code` in an option row; `fallback` when no item has it.
    void SelectCode(int row, char code, int fallback);

    // A hook asks for another dialog (Multiclass's "View Class Splits"): the
    // window shows the resident dialog `form` modally, with these settings made.
    struct DialogRequest {
        std::string form;
        std::map<std::string, int> settings;
    };
    void RequestDialog(DialogRequest request) { dialogRequest_ = std::move(request); }
    std::optional<DialogRequest> TakeDialogRequest() { return std::exchange(dialogRequest_, std::nullopt); }

    // A hook asks for the folder picker (the Run Controls' folder buttons): the
    // window shows it, modally, once the hook has returned, and the picker's OK
    // writes the folder into this dialog's edit for that folder.
    void RequestFolder(DirectoryType isReport) { folderRequest_ = isReport; }
    // The request, taken once.
    std::optional<DirectoryType> TakeFolderRequest() { return std::exchange(folderRequest_, std::nullopt); }

    // The value the control of `row` holds now (reals read as GetValue reads them,
    // with the row's negative check: 0 and `ok` false when unreadable). False from
    // HasValue for an option row without a listed item, which stores nothing.
    FieldValue ValueOf(int row, bool& ok) const;
    bool HasValue(int row) const;
    // The hold value of a per-set row in set `set` (and, for a per-purpose row,
    // the purpose on show or `purpose`).
    const FieldValue& HoldOf(int set, int row) const;
    const FieldValue& HoldOf(int set, int row, int purpose) const;
    // Show `value` in the control of `row`.
    void Display(int row, const FieldValue& value);
    // Apply the enabling rules to the controls.
    void ApplyEnableRules();

private:
    bool IsParameterRow(int row) const;
    ParameterSlot SlotOf(Context& ctx, int row, int set, int purpose) const;
    std::size_t HoldIndex(int set, int purpose) const;
    // Leave the set and purpose on show for these, when its fields pass.
    void Switch(Context& ctx, int set, int purpose);
    // Read and check the fields of the given rows (all, or the per-set ones); marks when asked.
    bool CheckFields(Context& ctx, bool perSetOnly, bool mark);
    void Refuse(Context& ctx) const;
    // The per-set fields into the holds of the set on show.
    void HoldFields();
    void ShowHolds();
    void Changed(Context& ctx, int row);

    const DialogTable& table_;
    std::vector<FieldState> fields_;
    std::map<std::string, int> settings_;
    std::optional<DirectoryType> folderRequest_;
    std::optional<DialogRequest> dialogRequest_;
    int set_ = 1;
    int purpose_ = 1;
    // [set, purpose][row] for the per-set rows (purpose 0 for rows not per purpose).
    std::vector<std::vector<FieldValue>> holds_;
};

// The parameter's value at a slot, and a value stored into a slot.
FieldValue ValueAtSlot(const ParameterSlot& slot);
void StoreAtSlot(const ParameterSlot& slot, const FieldValue& value);

}  // namespace kez
