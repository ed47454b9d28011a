// The rate tables of the project folder as their grid editors see them: the
// production rates ("PRates"), the hour rates ("HRates") and the hour
// adjustments ("HAdjust") of a parameter set, read into cell texts and written
// back in fields of ten characters. A line is read as a run reads it: its cells
// stand apart by blanks and TABs, and an empty cell between two TABs keeps its
// place.
#pragma once

#include <string>
#include <string_view>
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

// One cell of a rate file as the grid reads it.
struct RateCell {
    // The number a run reads: 0 for an empty cell and for a cell past the end
    // of its line.
    double value = 0;
    // False: the cell holds text that a run cannot read as a number ("3O",
    // "1e999"); `text` holds it as written.
    bool number = true;
    std::string text;

    bool operator==(const RateCell&) const = default;
};

// A rate file read for its grid.
struct RateText {
    // Every row with the table's columns. Each line of the file is a row, as a
    // run reads it: a line of blanks and TABs alone among the 24 hours of an
    // hour file is an hour of zeros; the production rates pass over such lines,
    // and a production line of fewer than three values is a row of its own.
    std::vector<std::vector<RateCell>> rows;
    // What the grid shows otherwise than written, one line each, in the words
    // of a run: the first empty cell ("HAdjust2.txt line 3 field 2: a field
    // without a number was read as 0: 1<TAB><TAB>3") and the first cell that
    // holds no number ("... field 2: "3O" is not a number ..."), each with the
    // count of the others, the first row of empty cells, the first row with
    // more values than columns and the first production line of fewer than
    // three values; none for a file read as written. The lines after the 24th
    // of an hour file, which a run does not read, are shown and not named.
    std::vector<std::string> findings;
};

// The reading of rate text (exposed for the fuzz target); `file` names the
// file in the findings.
RateText ReadRateText(RateKind kind, std::string_view file, std::string_view text);
// The cell texts of the rows: a number in its column's form, a cell that holds
// no number as written.
RateRows RateCellTexts(RateKind kind, const RateText& text);

// The rows of the set's file: one empty row when it does not exist; failure (a
// box naming the file, false) when it exists but cannot be read. A file with
// findings is shown and named in one box.
bool LoadRateFile(Context& ctx, RateKind kind, int set, RateRows& rows);

// The rows as Save writes them: blanks and TABs around a cell dropped, and a
// cell left empty before a value of its row holding the column's 0, the number
// a run reads for an empty cell (written as blanks, it would move the values
// after it one column to the left).
RateRows RowsAsSaved(RateKind kind, const RateRows& rows);
// The text of the file of RowsAsSaved: fields of ten characters, a longer cell
// with a blank before it, each row ended by CR LF.
std::string SavedRateText(const RateRows& rows);
// Write RowsAsSaved in the order given; through a temporary file, so a failed
// save keeps the old file. False after a box naming the file, or naming the
// row and column of a cell with a blank or TAB inside (a run would read it as
// two values), when nothing is written.
bool SaveRateFile(Context& ctx, RateKind kind, int set, const RateRows& rows);

}  // namespace kez
