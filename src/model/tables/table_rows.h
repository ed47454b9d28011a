// The lines of a table's rows, taken in one place for every reader of a
// planner's tables: which line is the next row, and what a line that holds no
// value among the rows is.
//
// A line that holds no value (HoldsNoValue: empty, or blanks and TABs alone) is
// what a spreadsheet writes for a row whose cells are all empty. Among a
// table's rows it is such a row: each of its cells reads as the table's empty
// cell does, the rows after it keep their places, and the first of a file is
// named ("a row of empty cells read as 0"). Two kinds of table read it
// otherwise:
// - a table whose rows are counted (the labelled tables by their row labels,
//   the hour and interval files by their hours) holds as many rows of empty
//   cells as its count needs beyond its full rows; the other lines without a
//   value among its rows were put in among them, and taken for rows they would
//   push the table's last row onto the line after the table: each is passed
//   over, and the first named. Where there is a choice, the lines put in are
//   the empty ones rather than the lines of TABs a spreadsheet writes for a row
//   of empty cells, the later rather than the earlier;
// - a table whose own definition has always passed such lines over without a
//   word (PassOverEmptyLines).
// Lines that hold no value after a table's last row, before the line that ends
// the rows or the end of the file, are passed over without a word.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/field_findings.h"
#include "platform/text_reader.h"

namespace kez {

class TableRows {
public:
    // Whether a line stands after a table's rows (a label, a keyword).
    using LineTest = std::function<bool(std::string_view)>;

    // The rows of `in` from its next line, noted in `findings`; `commas`: the
    // table parts its cells by commas as well.
    TableRows(TextReader& in, FieldFindings& findings, bool commas = false);

    // The next `count` rows form a table. `after` tells a line that stands after
    // the rows (a row label of the next table, a keyword) from one that holds a
    // row; without it every line that holds a value may be a row.
    void Count(int count, LineTest after = {});
    // Rows without a count: every line up to the end of the file, or up to a
    // line `ends` says closes the rows (which Next gives as it gives a row).
    // `everyLine`: the table takes every line for a row, one that holds no value
    // after its last full row too (a table whose lines are counted for what they
    // stand for).
    void Uncounted(LineTest ends = {}, bool everyLine = false);
    // Lines that hold no value are passed over without a word.
    void PassOverEmptyLines();

    // The next row's line into `text`, its number `line`, noted in the findings
    // (FieldFindings::Line). False at the end of the file, `line` then the line
    // at which the row is missing.
    bool Next(std::string& text, std::int64_t& line);
    // The row taken last holds no value: every cell of it is empty.
    bool EmptyRow() const { return emptyRow_; }
    // The row taken last was closed by a line end.
    bool Ended() const { return ended_; }

    // What the first row of empty cells of the file is read as, for its finding
    // ("read as 0" unless a table says otherwise).
    void EmptyRowsReadAs(std::string words) { readAs_ = std::move(words); }

private:
    enum class Mode { Counted, Uncounted, EveryLine, PassedOver };

    // Whether the line `line` (`text`) that holds no value, just taken, is a row.
    bool EmptyLineIsRow(std::int64_t line, std::string_view text);
    // Of the counted rows that remain, which lines without a value from `line`
    // on were put in among them (passedOver_).
    void ChoosePassedOver(std::int64_t line, std::string_view text);
    // Whether a line that holds a value, and does not close the rows, follows
    // the run of lines without one at the reader's position.
    bool RowFollows() const;

    TextReader& in_;
    FieldFindings& findings_;
    bool commas_ = false;
    Mode mode_ = Mode::Uncounted;
    LineTest test_;
    int remaining_ = 0;                  // counted rows not yet taken
    bool chosen_ = false;                // the lines put in among the counted rows are known
    std::set<std::int64_t> passedOver_;  // those lines, by number
    int rowFollows_ = -1;                // uncounted: a row follows the lines without a value ahead; -1 not yet known
    bool emptyRow_ = false;
    bool ended_ = false;
    std::string readAs_ = "read as 0";
};

// One row of a table of `columns` numbers, the cells parted by TABs, blanks
// and commas and read tolerantly (FieldFindings::TolerantNumber), from `rows`.
// False at a cell the reader cannot take, `why` then naming its field and the
// cause, or where the file ends before the row (`why` empty); `line` is the
// row's line.
bool ReadTableRow(TableRows& rows, FieldFindings& findings, int columns, std::vector<double>& values,
                  std::int64_t& line, std::string& why);

}  // namespace kez
