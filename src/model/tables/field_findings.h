// What the readers of a planner's tables say of the cells they read, each row
// split by LineCells: the History line of the first cell of a file read as 0
// for want of a number (an empty cell, letters, a value missing from the row),
// of the first cell whose characters were passed over ("6O" read as 6), of the
// first line without a value passed over inside the table and of the first
// read as a row of empty cells, of the first line with values after a table
// that has no place for it, of the first row with more values than the table
// has columns, and of the first comma between two digits; and the
// place and cause of a cell that holds no number the reader can take ("field 2:
// "1e999" is out of range"). Every reader goes through here, so that the same
// cell is named in the same words whichever reader read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/text/number_reader.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;

// What a line that holds no value holds, for a finding: "an empty line", "a
// line of TABs", "a line of blanks", "a line of commas", "a line of TABs and
// blanks", ...
std::string WhatTheLineHolds(std::string_view line);

// A file's name without its folder.
std::string ShortFileName(const TextReader& in);
std::string ShortFileName(std::string_view path);

class FieldFindings {
public:
    // At the start of a row: its line number in the file and its text.
    void Line(std::int64_t number, std::string_view text);
    // A line that holds no value (`text`), passed over inside a table rather
    // than read as a row: the first is named, with what it holds, when a row of
    // the table follows it (such lines after a table's last row are not).
    void EmptyLine(std::int64_t number, std::string_view text);
    // The row given last (Line) holds no value: every cell of it is empty. The
    // first such row of the file is named with what its line holds and what it
    // was read as ("read as 0"), and its cells are not named one by one.
    void EmptyRow(std::int64_t number, std::string_view text, std::string_view readAs = "read as 0");
    // Line `number` holds values after the `rows` rows of a counted table whose
    // first row stood at line `firstRow`, a row of empty cells among them: where
    // the file's first row of empty cells is of that table, its finding names
    // the line, which a line put in by mistake may have pushed out of the table.
    void LineAfterTable(std::int64_t firstRow, std::int64_t number, int rows);
    // Line `number` holds values after the `rows` rows of a table that takes
    // every line for a row, as far as it goes: the first is named, not read.
    void LineAfterRows(std::int64_t number, int rows);

    // The cell `cells` gave last (of the line given last) as a number: an empty
    // cell reads 0, and the first of the file is named. False when the cell
    // holds no number; `why` then gives its place and the cause ("field 3:
    // "3O" is not a number").
    bool Number(const LineCells& cells, std::string_view cell, double& value, std::string& why) {
        return Number(cells.Field(), cell, value, why);
    }
    // The same for the cell of place `field` that a reader split off itself.
    bool Number(int field, std::string_view cell, double& value, std::string& why);
    // The cell of place `field` read tolerantly (ReadNumber): letters and quotes
    // are passed over, the first cell so read named; a cell without a number,
    // or one the row lacks (`present` false), reads 0 and is named as an empty
    // cell is. False when what the cell holds is no number ("1e999", "1-2").
    bool TolerantNumber(int field, std::string_view cell, bool present, double& value, std::string& why);
    // After a row's `columns` cells were taken from `cells`: a row that holds
    // more values than that is named with its values and what was not read, and
    // a comma between two digits among the cells read with the numbers it parts.
    void RowEnd(const LineCells& cells, int columns);
    // The place of the cell read last: "field 2".
    std::string Place() const { return "field " + std::to_string(field_); }

    // The History lines, each written once in a run: "<file> line <n> field <k>:
    // a field without a number was read as 0: <the line's first 40 characters,
    // a TAB shown as <TAB>>", "<file> line <n> field <k>: "<field>" read as
    // <value>, characters that are not part of a number passed over" (with the
    // count of further such fields), "<file> line <n>: an empty line (a line of
    // TABs, ...) inside the table was passed over, not read as a row", "<file>
    // line <n>: a row of empty
    // cells (a line of TABs) read as 0" (with "; line <m>, after the table's 24
    // rows, holds values and was not read as a row" where LineAfterTable named
    // one), "<file> line <n>: a line after the table's 151 rows holds values and
    // was not read", "<file> line <n>: 5 values for 4 columns; 30 not read" and
    // "<file> line <n> field <k>: 40,5 read as 40 and 5: a comma separates
    // numbers". A line that holds no value is named for what it holds (an empty
    // line, a line of TABs: WhatTheLineHolds).
    void Report(Context& ctx, const TextReader& in) const;
    // The same for a file of this name (its folder left out).
    void Report(Context& ctx, std::string_view file) const;
    // Those lines for a file of this name, in that order.
    std::vector<std::string> Lines(std::string_view file) const;
    // The first of them about a cell read as 0, for a file of this name; empty
    // when every field held a number.
    std::string NoNumberLine(std::string_view file) const;

private:
    void NoNumber();

    std::int64_t rowLine_ = 0;
    int field_ = 0;
    std::string_view lineText_;   // the line being read
    std::int64_t firstLine_ = 0;  // 0: every field so far held a number
    int firstField_ = 0;
    std::string firstText_;
    std::string passedOver_;      // the first field with characters passed over, after its file's name
    std::int64_t morePassedOver_ = 0;
    std::int64_t pendingEmptyLine_ = 0;  // a line without a value passed over, not yet followed by a row
    std::string pendingEmptyWords_;      // what it holds
    std::string emptyLine_;              // the first such line inside the table, after the file's name
    bool emptyRow_ = false;              // the row being read holds no value
    std::int64_t emptyRowNumber_ = 0;    // the line of the file's first row of empty cells
    std::string emptyRowLine_;           // that row's finding, after the file's name
    std::string lineAfterTable_;         // the line after its table that the finding names too
    std::string lineAfterRows_;          // the first line after a table of every line, after the file's name
    std::string extraValues_;            // the first row with more values than columns, after the file's name
    std::string comma_;                  // the first comma between two digits, after the file's name
};

}  // namespace kez
