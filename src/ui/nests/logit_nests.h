// The Logit Nests dialog without its widgets: per purpose, the modes of the
// five lower nests and the nests of the three combinations, with a mode (or a
// nest) in at most one slot, the slots shown as they fill, the top level of
// the combinations in use, and the tree copied to every purpose. Nothing is
// refused; OK stores both tables, Cancel nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/context.h"

namespace kez {

class LogitNestsEditor {
public:
    static constexpr int kNests = 5;
    static constexpr int kCombinations = 3;
    static constexpr int kSlots = 4;
    static constexpr int kPurposes = 8;

    // Fill the lists and show purpose 1.
    void Show(const Context& ctx);

    // The lists' items: " - " then the mode names (lower slots), the nest names (combination slots).
    const std::vector<std::string>& ModeItems() const { return modeItems_; }
    const std::vector<std::string>& NestItems() const { return nestItems_; }
    const std::vector<std::string>& Purposes() const { return purposes_; }
    const std::string& NestCaption(int nest) const { return nestCaptions_[static_cast<std::size_t>(nest)]; }
    const std::string& CombinationCaption(int c) const { return combinationCaptions_[static_cast<std::size_t>(c)]; }

    // The purpose on show, 0..7.
    int Purpose() const { return purpose_; }
    // The item of a slot (nest 1..5 or combination 1..3, slot 1..4); -1: no selection.
    int LowerItem(int nest, int slot) const { return lower_[Index(nest)][Index(slot)]; }
    int UpperItem(int combination, int slot) const { return upper_[Index(combination)][Index(slot)]; }
    // A choice; a mode (nest) already standing in another slot puts the slot back to " - ".
    void SetLowerItem(int nest, int slot, int item);
    void SetUpperItem(int combination, int slot, int item);
    // Slot 1 always shows; slot k when it or slot k - 1 holds an entry.
    bool LowerVisible(int nest, int slot) const;
    bool UpperVisible(int combination, int slot) const;
    // The top level: the name of combination c when it is in use, "" (hidden) otherwise.
    std::string TopLevel(int combination) const;

    // Show another purpose (0..7); the one on show is kept.
    void ChangePurpose(int purpose);
    // "Apply this structure to all purposes".
    void ApplyToAll();
    // OK: both tables into the parameters.
    void Ok(Context& ctx);

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    void StorePurpose();
    void ShowPurpose();

    using Level1 = std::array<std::array<std::array<char, 5>, 6>, 9>;
    using Level2 = std::array<std::array<std::array<char, 5>, 4>, 9>;
    Level1 level1_{};
    Level2 level2_{};
    std::array<std::array<int, kSlots + 1>, kNests + 1> lower_{};
    std::array<std::array<int, kSlots + 1>, kCombinations + 1> upper_{};
    std::vector<std::string> modeItems_, nestItems_, purposes_;
    std::array<std::string, kNests + 1> nestCaptions_{};
    std::array<std::string, kCombinations + 1> combinationCaptions_{};
    int purpose_ = 0;
};

// The code of a lower-slot item (0 'N', 1 'A', 2 'T', 3..8 '3'..'8') and back (-1: none).
char LowerCode(int item);
int LowerItemOf(char code);
// The code of a combination-slot item (0 'N', 1..5 '1'..'5') and back (-1: none).
char UpperCode(int item);
int UpperItemOf(char code);

}  // namespace kez
