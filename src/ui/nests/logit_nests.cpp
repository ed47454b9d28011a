// The Logit Nests editor.
#include "ui/nests/logit_nests.h"

namespace kez {

char LowerCode(int item) {
    if (item == 1) return 'A';
    if (item == 2) return 'T';
    if (item >= 3 && item <= 8) return static_cast<char>('0' + item);
    return 'N';
}

int LowerItemOf(char code) {
    if (code == 'N') return 0;
    if (code == 'A') return 1;
    if (code == 'T') return 2;
    if (code >= '3' && code <= '8') return code - '0';
    return -1;
}

char UpperCode(int item) { return item >= 1 && item <= 5 ? static_cast<char>('0' + item) : 'N'; }

int UpperItemOf(char code) {
    if (code == 'N') return 0;
    if (code >= '1' && code <= '5') return code - '0';
    return -1;
}

// Copies both nest tables out of the parameters, so edits stay local until Ok. Each list starts
// with " - ", so a list index equals the item number. Arrays are indexed from 1 and element 0 is
// unused. purpose_ 0 loads the rows at index 1.
void LogitNestsEditor::Show(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    level1_ = p.NestLevel1;
    level2_ = p.NestLevel2;
    modeItems_ = {" - "};
    for (int m = 1; m <= 8; ++m) modeItems_.push_back(p.ModeNames[Index(m)]);
    nestItems_ = {" - "};
    for (int n = 1; n <= kNests; ++n) nestItems_.push_back(p.Level1NestName[Index(n)]);
    purposes_.clear();
    for (int q = 1; q <= kPurposes; ++q) purposes_.push_back(p.PurpName[Index(q)]);
    for (int n = 1; n <= kNests; ++n) nestCaptions_[Index(n)] = p.Level1NestName[Index(n)];
    for (int c = 1; c <= kCombinations; ++c) combinationCaptions_[Index(c)] = p.Level2NestName[Index(c)];
    purpose_ = 0;
    ShowPurpose();
}

// The choice is written first, then reset to 0 if any other slot of any nest holds the same item.
// For example, with mode 3 in nest 2 slot 1, choosing 3 for nest 4 slot 2 leaves that slot at 0.
void LogitNestsEditor::SetLowerItem(int nest, int slot, int item) {
    int& chosen = lower_[Index(nest)][Index(slot)];
    chosen = item;
    for (int n = 1; n <= kNests; ++n)
        for (int s = 1; s <= kSlots; ++s)
            if ((n != nest || s != slot) && lower_[Index(n)][Index(s)] == item) chosen = 0;
}

void LogitNestsEditor::SetUpperItem(int combination, int slot, int item) {
    int& chosen = upper_[Index(combination)][Index(slot)];
    chosen = item;
    for (int c = 1; c <= kCombinations; ++c)
        for (int s = 1; s <= kSlots; ++s)
            if ((c != combination || s != slot) && upper_[Index(c)][Index(s)] == item) chosen = 0;
}

// When slot is 1 the short-circuit keeps slot 0 from being read. A -1 counts as empty: with items
// 5, 0, 0, 0, slots 1 and 2 show and slot 3 hides.
bool LogitNestsEditor::LowerVisible(int nest, int slot) const {
    return slot == 1 || LowerItem(nest, slot) > 0 || LowerItem(nest, slot - 1) > 0;
}

bool LogitNestsEditor::UpperVisible(int combination, int slot) const {
    return slot == 1 || UpperItem(combination, slot) > 0 || UpperItem(combination, slot - 1) > 0;
}

// A combination counts as in use once any of its slots holds an item above 0; 0 and -1 do not
// count.
std::string LogitNestsEditor::TopLevel(int combination) const {
    for (int s = 1; s <= kSlots; ++s)
        if (UpperItem(combination, s) > 0) return combinationCaptions_[Index(combination)];
    return {};
}

void LogitNestsEditor::StorePurpose() {
    // A slot without a selection leaves its code as it was.
    const std::size_t q = Index(purpose_ + 1);
    // Item 0 is written as 'N', while -1 (a code LowerItemOf could not read) keeps the stored
    // character.
    for (int n = 1; n <= kNests; ++n)
        for (int s = 1; s <= kSlots; ++s)
            if (lower_[Index(n)][Index(s)] >= 0) level1_[q][Index(n)][Index(s)] = LowerCode(lower_[Index(n)][Index(s)]);
    for (int c = 1; c <= kCombinations; ++c)
        for (int s = 1; s <= kSlots; ++s)
            if (upper_[Index(c)][Index(s)] >= 0) level2_[q][Index(c)][Index(s)] = UpperCode(upper_[Index(c)][Index(s)]);
}

// Codes not read by LowerItemOf or UpperItemOf become -1 here.
void LogitNestsEditor::ShowPurpose() {
    const std::size_t q = Index(purpose_ + 1);
    for (int n = 1; n <= kNests; ++n)
        for (int s = 1; s <= kSlots; ++s) lower_[Index(n)][Index(s)] = LowerItemOf(level1_[q][Index(n)][Index(s)]);
    for (int c = 1; c <= kCombinations; ++c)
        for (int s = 1; s <= kSlots; ++s) upper_[Index(c)][Index(s)] = UpperItemOf(level2_[q][Index(c)][Index(s)]);
}

void LogitNestsEditor::ChangePurpose(int purpose) {
    // An out-of-range purpose returns before storing, so the grid on show is untouched. Storing
    // before the switch keeps edits to the purpose being left.
    if (purpose < 0 || purpose >= kPurposes) return;
    StorePurpose();
    purpose_ = purpose;
    ShowPurpose();
}

void LogitNestsEditor::ApplyToAll() {
    StorePurpose();
    const std::size_t q = Index(purpose_ + 1);
    // Purposes 1..8 all receive the shown purpose's tables, including that purpose itself; index 0
    // is not touched.
    for (int other = 1; other <= kPurposes; ++other) {
        level1_[Index(other)] = level1_[q];
        level2_[Index(other)] = level2_[q];
    }
}

void LogitNestsEditor::Ok(Context& ctx) {
    // Without this, the last edits on show would not reach the copied tables.
    StorePurpose();
    ctx.params.NestLevel1 = level1_;
    ctx.params.NestLevel2 = level2_;
}

}  // namespace kez
