// The keys of "Param.txt" whose value is a method, a code or a class letter,
// with the letters that have a meaning (those the steps test and the dialogs
// offer) and how the steps read any other. The loader stores whatever character
// a value begins with; a letter outside its key's set is read by every step one
// way (as one of the set, or as nothing) or by some steps one way and by others
// another. The load names the first kind with its line; a run refuses the second.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_key_ids.h"
#include "params/parameter_keys.h"

namespace kez {

enum class LetterReading : std::uint8_t {
    OneWay,    // every step reads another letter as `otherwise` says
    BothWays,  // the steps read another letter differently: a run refuses it
};

struct LetterKey {
    ParameterKeyId key;
    // The letters with a meaning, in the order a finding lists them.
    std::string_view letters;
    LetterReading reading;
    // What another letter is read as (OneWay: "N (no refinement)"), or which
    // steps read it how (BothWays).
    std::string_view otherwise;
};

// Every key of the table, one entry a key.
std::span<const LetterKey> LetterKeys();
// The key's entry; null for a key that holds no letter of a set.
const LetterKey* LetterKeyOf(ParameterKeyId key);
// Whether `letter` has a meaning for the key (no value at all reads as a blank).
bool LetterKnown(const LetterKey& entry, char letter);
// The set as a finding lists it: "N, E, L, U, W, S, B, M", "-, A to Z".
std::string LetterList(const LetterKey& entry);

// One element of a key whose letters the steps read differently (BothWays): a
// run refuses it outside its set.
struct RefusedLetterElement {
    const LetterKey* entry;
    const ParameterKey* key;
    ParameterIndex index;  // {0, 0, 0, 0} for a key without index items
};
// Every such element, key by key in the table's order, each key's in its order.
std::vector<RefusedLetterElement> RefusedLetterElements();

}  // namespace kez
