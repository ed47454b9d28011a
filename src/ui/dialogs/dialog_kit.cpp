/*
 * Collects helpers that the dialog tables share. It builds the vehicle-class letter list once and
 * maps a list item back to its letter. It looks rows up by name, throwing if a name is absent, and
 * enables or disables a set of named rows. It also builds rows whose control names come from their
 * parameter key's name plus a suffix.
 */
#include "ui/dialogs/dialog_kit.h"

#include <stdexcept>
#include <string_view>

namespace kez::dialogs {

const std::vector<OptionItem>& ClassLetterItems() {
    static constexpr std::string_view kLetters = "-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::vector<OptionItem> items = [] {
        std::vector<OptionItem> v;
        for (std::size_t k = 0; k < kLetters.size(); ++k) v.push_back({kLetters.substr(k, 1), kLetters[k]});
        return v;
    }();
    return items;
}

// Mirrors ClassLetterItems: item 0 is '-' and item k is character 64 + k, so item 1 gives 'A' and
// item 26 gives 'Z'.
char ClassLetterAt(int item) { return item == 0 ? '-' : static_cast<char>(64 + item); }

std::vector<OptionItem> Items(std::initializer_list<OptionItem> items) { return items; }

int RowNamed(const DialogModel& model, const std::string& name) {
    const int r = model.RowOf(name);
    // Throwing stops a hook that names a control its table lacks, before it can index row -1.
    if (r < 0) throw std::logic_error("dialog " + model.table().form + " has no control " + name);
    return r;
}

void EnableRows(DialogModel& model, std::initializer_list<const char*> names, bool on) {
    for (const char* name : names) model.field(RowNamed(model, name)).enabled = on;
}

}  // namespace kez::dialogs

namespace kez::dialogs {

namespace {

// Builds the key's name followed by the suffix; for a key named "StepSize" with "EB" this gives
// "StepSizeEB".
std::string NameOf(Id key, std::string_view suffix) {
    std::string name;
    name.reserve(KeyOf(key).name.size() + suffix.size());
    name.append(KeyOf(key).name);
    name.append(suffix);
    return name;
}

}  // namespace

DialogRow R(const char* label, Id key, bool neg, RealBounds bounds, int page) {
    return OnPage(RealRow(NameOf(key, "EB"), label, K(key), neg, bounds), page);
}

DialogRow YN(const char* label, Id key, int page) {
    return OnPage(YesNoRow(NameOf(key, "CB"), label, K(key)), page);
}

}  // namespace kez::dialogs
