/*
 * Holds the state of a dialog driven by a DialogTable: each table row gets a FieldState that the
 * view shows, and values move between those fields and the parameter store through ParameterSlot
 * pointers. Show reads every parameter row from the store, loads per-set rows for all sets and
 * purposes into the holds_ grid, and displays set 1, purpose 1. Edits update a field and rerun the
 * enable rules. Switching set or purpose checks the per-set fields, copies them into holds_, then
 * shows the held values of the new choice. Ok checks everything, holds the shown fields, then
 * writes held and shown values back to the store, with table hooks called at each stage.
 */
#include "ui/dialog_model.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "model/context.h"
#include "model/messages/messages.h"
#include "platform/files.h"

namespace kez {

// Byte-sized parameters come back as int, so the field code handles a single numeric type for
// them.
FieldValue ValueAtSlot(const ParameterSlot& slot) {
    return std::visit(
        [](auto* p) -> FieldValue {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::uint8_t>) return static_cast<int>(*p);
            else return *p;
        },
        slot);
}

// A value whose type does not match the slot leaves the parameter unchanged; byte slots take an
// int clamped to 0..255, so 300 stores 255 and -4 stores 0.
void StoreAtSlot(const ParameterSlot& slot, const FieldValue& value) {
    std::visit(
        [&value](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::uint8_t>) {
                if (const int* v = std::get_if<int>(&value)) *p = static_cast<std::uint8_t>(std::clamp(*v, 0, 255));
            } else if (const T* v = std::get_if<T>(&value)) {
                *p = *v;
            }
        },
        slot);
}

DialogModel::DialogModel(const DialogTable& table)
    : caption(table.caption), pageCaptions(table.pages), table_(table), fields_(table.rows.size()) {
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const DialogRow& row = table.rows[r];
        fields_[r].label = row.label;
        fields_[r].hint = row.hint;
        // Spin fields start at the row minimum so they are in range before Show.
        if (row.kind == RowKind::Spin) fields_[r].number = row.min;
    }
    // holds_ covers sets 0..count and purposes 0..purposes, with index 0 for rows that are not per
    // purpose; a count below 1 still gives sets 0 and 1. Three sets and two purposes give 4 × 3 =
    // 12 vectors.
    const std::size_t sets = static_cast<std::size_t>(std::max(table.sets.count, 1)) + 1;
    const std::size_t purposes = static_cast<std::size_t>(std::max(table.sets.purposes, 0)) + 1;
    holds_.assign(sets * purposes, std::vector<FieldValue>(fields_.size()));
}

std::size_t DialogModel::HoldIndex(int set, int purpose) const {
    // Row-major: with two purposes, set 2 purpose 1 is 2 × 3 + 1 = 7.
    return static_cast<std::size_t>(set) * static_cast<std::size_t>(std::max(table_.sets.purposes, 0) + 1) +
           static_cast<std::size_t>(purpose);
}

// The first row with the name wins; -1 means no row has it.
int DialogModel::RowOf(std::string_view name) const {
    for (std::size_t r = 0; r < table_.rows.size(); ++r)
        if (table_.rows[r].name == name) return static_cast<int>(r);
    return -1;
}

int DialogModel::Setting(const std::string& name) const {
    const auto it = settings_.find(name);
    // Names never set read as 0.
    return it == settings_.end() ? 0 : it->second;
}

bool DialogModel::IsParameterRow(int r) const {
    const DialogRow& rw = row(r);
    // Notes and buttons never count as parameters, even when they carry a reference.
    return rw.kind != RowKind::Note && rw.kind != RowKind::Button && rw.param.Present();
}

// The row's base index is copied and only its set and purpose positions are replaced, and only
// where the reference is per set or per purpose. An access function on the reference takes
// precedence over the key's slot.
ParameterSlot DialogModel::SlotOf(Context& ctx, int r, int set, int purpose) const {
    const ParameterRef& ref = row(r).param;
    ParameterIndex index = ref.index;
    if (ref.PerSet()) index[static_cast<std::size_t>(ref.setPlace)] = set;
    if (ref.PerPurpose()) index[static_cast<std::size_t>(ref.purposePlace)] = purpose;
    if (ref.access != nullptr) return ref.access(ctx, index);
    const ParameterKey& key = KeyOf(ref.key);
    if (key.slot == nullptr) throw std::logic_error("dialog row " + row(r).name + " names a key without a value");
    return key.slot(ctx.params, index);
}

// A value of the wrong type for the row kind leaves the field as it was.
void DialogModel::Display(int r, const FieldValue& value) {
    const DialogRow& rw = row(r);
    FieldState& f = field(r);
    switch (rw.kind) {
        case RowKind::Real:
            if (const double* d = std::get_if<double>(&value)) f.text = FormatValue(*d);
            break;
        case RowKind::YesNo:
            if (const char* c = std::get_if<char>(&value)) f.checked = YesNoChecked(*c);
            break;
        case RowKind::Spin:
            if (const int* n = std::get_if<int>(&value)) f.number = ClampSpin(*n, rw.min, rw.max);
            break;
        case RowKind::Option: {
            const std::vector<OptionItem> items = ItemsOf(r);
            if (const char* c = std::get_if<char>(&value)) {
                // The current item is passed as the fallback, so a code with no item keeps the
                // present selection.
                f.item = OptionIndexOf(items, *c, f.item);
            } else if (const int* n = std::get_if<int>(&value); n != nullptr && rw.numericCodes) {
                // Numbers beyond a character's range name no item.
                if (*n >= 0 && *n <= 127) f.item = OptionIndexOf(items, static_cast<char>(*n), f.item);
            }
            break;
        }
        case RowKind::Text:
            if (const std::string* s = std::get_if<std::string>(&value)) {
                f.text = *s;
                // A folder shows without its trailing separator; the root stays as it is.
                if (rw.folder && f.text.size() > 1 && f.text.back() == kPathSeparator) f.text.pop_back();
            }
            break;
        case RowKind::Note:
        case RowKind::Button: break;
    }
}

bool DialogModel::HasValue(int r) const {
    if (!IsParameterRow(r)) return false;
    const DialogRow& rw = row(r);
    // An option row has a value only while its item indexes the current items, so the -1 left by
    // SetItems counts as none.
    return rw.kind != RowKind::Option || (field(r).item >= 0 && static_cast<std::size_t>(field(r).item) < ItemsOf(r).size());
}

// Only Real rows pass ok to GetValue; other kinds leave it untouched. With no valid item, an
// option falls back to a space as its code.
FieldValue DialogModel::ValueOf(int r, bool& ok) const {
    const DialogRow& rw = row(r);
    const FieldState& f = field(r);
    switch (rw.kind) {
        case RowKind::Real: return GetValue(f.text, rw.checkForNeg, ok);
        case RowKind::YesNo: return YesNoValue(f.checked);
        case RowKind::Spin: return ClampSpin(f.number, rw.min, rw.max);
        case RowKind::Option: {
            const char code = OptionCodeAt(ItemsOf(r), f.item, ' ');
            if (rw.numericCodes) return static_cast<int>(code);
            return code;
        }
        case RowKind::Text: {
            std::string text = f.text;
            // A folder gets its separator back before the length cut, so a storeLength of 8 keeps
            // "reports" plus the separator.
            if (rw.folder && !text.empty() && text.back() != kPathSeparator) text += kPathSeparator;
            if (rw.storeLength > 0 && text.size() > static_cast<std::size_t>(rw.storeLength))
                text.resize(static_cast<std::size_t>(rw.storeLength));
            return text;
        }
        case RowKind::Note:
        case RowKind::Button: break;
    }
    // Notes and buttons give 0.
    return 0;
}

const FieldValue& DialogModel::HoldOf(int set, int r) const { return HoldOf(set, r, purpose_); }

const FieldValue& DialogModel::HoldOf(int set, int r, int purpose) const {
    // Rows that are not per purpose are held under purpose 0, so every purpose reads the same
    // entry.
    if (!row(r).param.PerPurpose()) purpose = 0;
    return holds_.at(HoldIndex(set, purpose)).at(static_cast<std::size_t>(r));
}

// Every Show resets to set 1, purpose 1 and reloads from the store, discarding holds from earlier
// showings.
void DialogModel::Show(Context& ctx) {
    caption = table_.caption;
    pageCaptions = table_.pages;
    if (table_.firstPageOnShow) page = 0;
    set_ = 1;
    purpose_ = 1;
    purposeItems.clear();
    for (int p = 1; p <= table_.sets.purposes; ++p)
        purposeItems.push_back(ctx.params.PurpName.at(static_cast<std::size_t>(p)));
    for (int r = 0; r < RowCount(); ++r) {
        field(r).marked = false;
        field(r).inactive = false;
        if (!IsParameterRow(r)) continue;
        const ParameterRef& ref = row(r).param;
        if (ref.PerSet()) {
            // Per-purpose rows load purposes 1..purposes and other per-set rows only purpose 0;
            // set 0 is never loaded here.
            const int first = ref.PerPurpose() ? 1 : 0;
            const int last = ref.PerPurpose() ? table_.sets.purposes : 0;
            for (int s = 1; s <= table_.sets.count; ++s)
                for (int p = first; p <= last; ++p)
                    holds_[HoldIndex(s, p)][static_cast<std::size_t>(r)] = ValueAtSlot(SlotOf(ctx, r, s, p));
            Display(r, HoldOf(1, r));
        } else {
            // Rows without sets are shown directly from the store and never held.
            Display(r, ValueAtSlot(SlotOf(ctx, r, 0, 0)));
        }
    }
    // Enable rules run after all fields are shown, so they read the loaded values.
    ApplyEnableRules();
    if (table_.hooks.show) table_.hooks.show(*this, ctx);
}

namespace {

double Number(const FieldValue& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    if (const int* n = std::get_if<int>(&v)) return *n;
    // Characters convert as unsigned so codes above 127 stay positive; strings compare as 0.
    if (const char* c = std::get_if<char>(&v)) return static_cast<unsigned char>(*c);
    return 0;
}

bool Holds(double a, Compare op, double b) {
    switch (op) {
        case Compare::Less: return a < b;
        case Compare::LessEqual: return a <= b;
        case Compare::Greater: return a > b;
        case Compare::GreaterEqual: return a >= b;
        case Compare::Equal: return a == b;
        case Compare::NotEqual: return a != b;
    }
    return false;
}

}  // namespace

// perSetOnly limits the check to per-set rows, as on a set or purpose switch. With mark, every
// checked Real field has its mark set or cleared. Inactive fields are skipped.
bool DialogModel::CheckFields(Context& ctx, bool perSetOnly, bool mark) {
    bool ok = true;
    for (int r = 0; r < RowCount(); ++r) {
        const DialogRow& rw = row(r);
        if (rw.kind != RowKind::Real || !IsParameterRow(r) || field(r).inactive) continue;
        if (perSetOnly && !rw.param.PerSet()) continue;
        bool fieldOk = true;
        const double v = GetValue(field(r).text, rw.checkForNeg, fieldOk);
        if (fieldOk && !rw.bounds.Holds(v)) fieldOk = false;
        if (mark) field(r).marked = !fieldOk;
        ok = ok && fieldOk;
    }
    for (const CrossRule& rule : table_.crossRules) {
        const int a = RowOf(rule.left);
        const int b = RowOf(rule.right);
        if (a < 0 || b < 0) throw std::logic_error("rule of dialog " + table_.form + " names an unknown control");
        // On a per-set check, a cross rule applies only when both of its rows are per set.
        if (perSetOnly && !(row(a).param.PerSet() && row(b).param.PerSet())) continue;
        bool readable = true;
        const double va = Number(ValueOf(a, readable));
        const double vb = Number(ValueOf(b, readable));
        // A rule is enforced only while both values read cleanly; otherwise it is passed over.
        if (readable && !Holds(va, rule.op, vb)) ok = false;
    }
    // The table's own check hook runs only on a full check.
    if (!perSetOnly && table_.hooks.check && !table_.hooks.check(*this, ctx)) ok = false;
    return ok;
}

void DialogModel::Refuse(Context& ctx) const {
    // Fixed text, if either part is given, takes the place of the message ids.
    if (!table_.fixedRefusalText.empty() || !table_.fixedRefusalCaption.empty()) {
        ShowMessageBox(ctx, table_.fixedRefusalText, table_.fixedRefusalCaption);
    } else {
        ShowMessageBoxById(ctx, table_.refusalCaption, table_.refusalText);
    }
}

void DialogModel::HoldFields() {
    for (int r = 0; r < RowCount(); ++r) {
        // Inactive fields and option rows with no valid item keep their earlier hold.
        if (!IsParameterRow(r) || !row(r).param.PerSet() || !HasValue(r) || field(r).inactive) continue;
        bool ok = true;
        const int purpose = row(r).param.PerPurpose() ? purpose_ : 0;
        holds_[HoldIndex(set_, purpose)][static_cast<std::size_t>(r)] = ValueOf(r, ok);
    }
}

void DialogModel::ShowHolds() {
    for (int r = 0; r < RowCount(); ++r) {
        if (IsParameterRow(r) && row(r).param.PerSet()) Display(r, HoldOf(set_, r));
    }
}

bool DialogModel::Ok(Context& ctx) {
    // In the marking variant, failing fields are always marked, even when markRefused is off.
    const bool marking = table_.sets.variant == SetVariant::Marking;
    if (!CheckFields(ctx, false, marking || table_.markRefused)) {
        // The marking variant has drawn the failing fields red instead of a box.
        if (!marking) Refuse(ctx);
        return false;
    }
    // Holding first makes the edits of the shown set and purpose reach holds_ before the store
    // loop reads it.
    HoldFields();
    for (int r = 0; r < RowCount(); ++r) {
        if (!HasValue(r) || field(r).inactive) continue;
        const ParameterRef& ref = row(r).param;
        // Per-set rows write every held set and purpose, not only the one on show.
        if (ref.PerSet()) {
            const int first = ref.PerPurpose() ? 1 : 0;
            const int last = ref.PerPurpose() ? table_.sets.purposes : 0;
            for (int s = 1; s <= table_.sets.count; ++s)
                for (int p = first; p <= last; ++p) StoreAtSlot(SlotOf(ctx, r, s, p), HoldOf(s, r, p));
        } else {
            bool ok = true;
            StoreAtSlot(SlotOf(ctx, r, 0, 0), ValueOf(r, ok));
        }
    }
    if (table_.hooks.stored) table_.hooks.stored(*this, ctx);
    return true;
}

void DialogModel::ChangeSet(Context& ctx, int set) {
    // Requests are ignored with no set variant, out of range, or for the set already shown.
    if (table_.sets.variant == SetVariant::None) return;
    if (set < 1 || set > table_.sets.count || set == set_) return;
    Switch(ctx, set, purpose_);
}

void DialogModel::ChangePurpose(Context& ctx, int purpose) {
    if (table_.sets.variant == SetVariant::None) return;
    if (purpose < 1 || purpose > table_.sets.purposes || purpose == purpose_) return;
    Switch(ctx, set_, purpose);
}

void DialogModel::Switch(Context& ctx, int set, int purpose) {
    const bool marking = table_.sets.variant == SetVariant::Marking;
    const bool ok = CheckFields(ctx, true, marking || table_.markRefused);
    // The marking variant keeps what it could read (the rest as 0) even when it stays.
    if (ok || marking) HoldFields();
    if (!ok) {
        if (!marking) Refuse(ctx);
        return;  // the set and purpose on show stay; the view puts its selectors back
    }
    set_ = set;
    purpose_ = purpose;
    // The new set's held values replace the fields on show.
    ShowHolds();
}

bool DialogModel::ApplyToAllPurposes(Context& ctx) {
    // Failing fields are always marked here, and nothing is copied unless every per-set check
    // passes.
    if (!CheckFields(ctx, true, true)) return false;
    HoldFields();
    for (int r = 0; r < RowCount(); ++r) {
        // Only per-purpose rows of the current set are copied to all purposes; other sets keep
        // their holds.
        if (!IsParameterRow(r) || !row(r).param.PerSet() || !row(r).param.PerPurpose()) continue;
        const FieldValue shown = HoldOf(set_, r, purpose_);
        for (int p = 1; p <= table_.sets.purposes; ++p)
            holds_[HoldIndex(set_, p)][static_cast<std::size_t>(r)] = shown;
    }
    return true;
}

void DialogModel::ShowPage(Context& ctx, int shownPage) {
    // The page is stored before the hook runs, so the hook sees the new page.
    page = shownPage;
    if (table_.hooks.pageShown) table_.hooks.pageShown(*this, ctx, shownPage);
}

// A target is enabled only when the source value is a char found in rule.codes; a source that
// gives an int, such as an option with numeric codes, disables its targets. A later rule overrides
// an earlier one for a shared target.
void DialogModel::ApplyEnableRules() {
    for (const EnableRule& rule : table_.enableRules) {
        const int source = RowOf(rule.source);
        if (source < 0) throw std::logic_error("rule of dialog " + table_.form + " names an unknown control");
        bool ok = true;
        const FieldValue v = ValueOf(source, ok);
        const char* c = std::get_if<char>(&v);
        const bool on = c != nullptr && rule.codes.find(*c) != std::string::npos;
        for (const std::string& target : rule.targets) {
            const int t = RowOf(target);
            if (t < 0) throw std::logic_error("rule of dialog " + table_.form + " names an unknown control");
            field(t).enabled = on;
        }
    }
}

void DialogModel::Changed(Context& ctx, int r) {
    // Every edit reruns all enable rules before the table's changed hook runs.
    ApplyEnableRules();
    if (table_.hooks.changed) table_.hooks.changed(*this, ctx, r);
}

void DialogModel::EditText(Context& ctx, int r, const std::string& typed) {
    FieldState& f = field(r);
    // The length limit applies only to Text rows; other kinds pass 0.
    f.text = TextAfterTyping(f.text, typed, row(r).kind == RowKind::Text ? row(r).maxLength : 0);
    Changed(ctx, r);
}

void DialogModel::SetChecked(Context& ctx, int r, bool checked) {
    field(r).checked = checked;
    Changed(ctx, r);
}

void DialogModel::SetNumber(Context& ctx, int r, int number) {
    field(r).number = ClampSpin(number, row(r).min, row(r).max);
    Changed(ctx, r);
}

void DialogModel::SetItem(Context& ctx, int r, int item) {
    // The item is not range-checked here; HasValue treats an out-of-range item as no value.
    field(r).item = item;
    Changed(ctx, r);
}

void DialogModel::PressButton(Context& ctx, int r) {
    if (table_.hooks.button) table_.hooks.button(*this, ctx, r);
}

void DialogModel::LeaveField(Context& ctx, int r) {
    if (table_.hooks.left) table_.hooks.left(*this, ctx, r);
}

void DialogModel::DoubleClick(Context& ctx, int r) {
    if (row(r).doubleClick.empty()) return;
    const int button = RowOf(row(r).doubleClick);
    if (button < 0) throw std::logic_error("control of dialog " + table_.form + " names an unknown button");
    // A double-click reaches the named button only while that button is enabled.
    if (field(button).enabled) PressButton(ctx, button);
}

std::vector<OptionItem> DialogModel::ItemsOf(int r) const {
    const FieldState& f = field(r);
    // Labels set through SetItems replace the table's items, paired with one code character each
    // up to the shorter of the two.
    if (f.itemLabels.empty()) return row(r).items;
    std::vector<OptionItem> items;
    for (std::size_t i = 0; i < f.itemLabels.size() && i < f.itemCodes.size(); ++i)
        items.push_back({f.itemLabels[i], f.itemCodes[i]});
    return items;
}

void DialogModel::SetItems(int r, std::vector<std::string> labels, std::string codes) {
    FieldState& f = field(r);
    f.itemLabels = std::move(labels);
    f.itemCodes = std::move(codes);
    // A selection beyond the new labels becomes -1, meaning no item.
    if (f.item >= static_cast<int>(f.itemLabels.size())) f.item = -1;
}

void DialogModel::SelectCode(int r, char code, int fallback) {
    field(r).item = OptionIndexOf(ItemsOf(r), code, fallback);
}

}  // namespace kez
