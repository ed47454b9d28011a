// The rate tables of the project folder as their grid editors see them: the
// production rates ("PRates"), the hour rates ("HRates") and the hour
// adjustments ("HAdjust") of a parameter set, read into cell texts and written
// back in fields of ten characters.
#pragma once

#include <string>
#include <vector>

#include "model/context.h"

namespace kez {

enum class RateKind { Production, HourRates, HourAdjust };

// The cells of a table below its header, row by row.
using RateRows = std::vector<std::vector<std::string>>;

int RateColumns(RateKind kind);
// The header row with the purpose names as they stand.
std::vector<std::string> RateHeader(RateKind kind, const ParameterStore& params);
// The file of a set, named as the demand model reads it (set 10 carries 'A');
// hour adjustments of set 0 or below are "HAdjust.txt".
std::string RateFileName(RateKind kind, int set);
// A loaded value as its column shows it: fixed with the column's decimals, or
// the scientific form with that many significant digits when too wide.
std::string RateCellText(RateKind kind, int column, double value);

// The rows of the set's file: one empty row when it does not exist; nullopt-like
// failure (a box naming the file, false) when it exists but cannot be read.
bool LoadRateFile(Context& ctx, RateKind kind, int set, RateRows& rows);
// Write the rows in the order given; through a temporary file, so a failed save
// keeps the old file. False after a box naming the file.
bool SaveRateFile(Context& ctx, RateKind kind, int set, const RateRows& rows);

// The reading of rate text (exposed for the fuzz target): the rows as values.
std::vector<std::vector<double>> ReadRateText(RateKind kind, const std::string& text);

}  // namespace kez
