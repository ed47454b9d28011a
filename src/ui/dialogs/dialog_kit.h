// Shorthands the dialog tables share: keys by name, the letter lists of the
// vehicle classes, column grids of per-class fields, and the enabling of rows by
// name from a hook.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "model/context.h"
#include "ui/dialog_model.h"
#include "ui/dialog_table.h"

namespace kez::dialogs {

using Id = ParameterKeyId;

// Element `i` of a one-index key (0 for a scalar key).
inline ParameterRef K(Id id, int i = 0) { return Key(id, ParameterIndex{i, 0, 0, 0}); }
inline ParameterRef K2(Id id, int i, int j) { return Key(id, ParameterIndex{i, j, 0, 0}); }

// "-" then the letters "A" .. "Z": item 0 is '-', item k the k-th letter.
const std::vector<OptionItem>& ClassLetterItems();

// Radio-group or list items from texts and their characters, in order.
std::vector<OptionItem> Items(std::initializer_list<OptionItem> items);

// A real row: `neg` refuses negatives.
inline DialogRow Real(std::string name, std::string label, ParameterRef p, bool neg, RealBounds bounds = {}) {
    return RealRow(std::move(name), std::move(label), p, neg, bounds);
}
// At least `low` (inclusive).
inline RealBounds AtLeast(double low) { return Between(low, std::numeric_limits<double>::infinity()); }
// Below `high` (exclusive).
inline RealBounds Below(double high) {
    return {-std::numeric_limits<double>::infinity(), false, high, true};
}
inline RealBounds Inside(double low, double high) { return {low, true, high, true}; }

// Enable or disable the rows named.
void EnableRows(DialogModel& model, std::initializer_list<const char*> names, bool on);
// The row of `name`; throws when the table has none.
int RowNamed(const DialogModel& model, const std::string& name);

// The vehicle-class letter lists: item 0 '-', item k the letter with code 64 + k.
char ClassLetterAt(int item);

}  // namespace kez::dialogs

namespace kez::dialogs {

// A real row named after its key ("StepSize" -> "StepSizeEB"), on `page`.
DialogRow R(const char* label, Id key, bool neg, RealBounds bounds = {}, int page = -1);
// A Y/N box named after its key ("LeftHand" -> "LeftHandCB").
DialogRow YN(const char* label, Id key, int page = -1);

}  // namespace kez::dialogs
