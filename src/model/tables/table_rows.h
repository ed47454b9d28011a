// The lines of a table's rows, taken in one place for every reader of a
// planner's tables: which line is the next row, and what a line that holds no
// value is.
//
// A line that holds no value (HoldsNoValue: empty, blanks and TABs alone, and
// commas alone where the table parts its cells by commas) is what a spreadsheet
// writes for a row whose cells are all empty. Where it stands in a row's place
// it is that row: each of its cells reads as the table's empty cell does, the
// rows after it keep their places, and the first of a file is named with what
// the line holds ("a row of empty cells (a line of TABs) read as 0"). How a
// table knows its rows decides which places are rows:
// - counted rows without a label (Count: the hour and interval files, the
//   class factors, the hour factors, the number lines of an intersection
//   record): the next `count` lines in order, one a row, whatever they hold.
//   No line after the count is read. Where a row of empty cells stood among
//   the rows and a line after the count holds a value, the finding of that row
//   names the line too, since a line put in by mistake would have pushed a row
//   there; that is the only look past the count, once the rows are taken;
// - rows counted by their labels (CountByLabels: the labelled tables), up to
//   the line that stands after them (a row label, a keyword): as many lines
//   without a value are rows of empty cells as the count needs beyond the full
//   rows; the others were put in among the rows, and each is passed over, the
//   first named. A row label says which row comes next, so a line put in can
//   move no row. Where there is a choice, the lines put in are the empty ones
//   rather than the lines of TABs a spreadsheet writes for a row of empty
//   cells, the later rather than the earlier;
// - rows without a count (Uncounted: a minute for every line), up to the end
//   of the file or the line that closes them: between two rows such a line is
//   a row of empty cells; after the last, it is passed over without a word;
// - every line a row (EveryLine: a speed for every line), as far as the table
//   goes: lines after its last row that hold a value are named, not read;
// - rows whose lines each say what they are (PassOverEmptyLines): passing such
//   a line over moves nothing, and it goes without a word.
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
    // Whether a line stands after a table's rows (a row label, a keyword), or
    // closes them.
    using LineTest = std::function<bool(std::string_view)>;

    // The rows of `in` from its next line, noted in `findings`; `commas`: the
    // table parts its cells by commas as well.
    TableRows(TextReader& in, FieldFindings& findings, bool commas = false);

    // The line holds no value in this table: blanks and TABs alone, and commas
    // alone where the table parts its cells by them.
    bool HoldsNoValue(std::string_view text) const;

    // The next `count` lines are the table's rows, one a row. `standsAfter`
    // tells a line that follows such a table in its file (the next record's
    // label) from one that may be a row pushed out of it, for the finding of a
    // row of empty cells alone; without it every line that holds a value may be.
    void Count(int count, LineTest standsAfter = {});
    // The next `count` rows, each named by a row label, up to a line that
    // `standsAfter` tells (a row label of the next table, a keyword).
    void CountByLabels(int count, LineTest standsAfter);
    // Rows without a count: every line up to the end of the file, or up to a
    // line `closes` tells (which Next gives as it gives a row).
    void Uncounted(LineTest closes = {});
    // Every line a row, the table's `most` rows at most.
    void EveryLine(int most);
    // Lines that hold no value are passed over without a word.
    void PassOverEmptyLines();

    // The next row's line into `text`, its number `line`, noted in the findings
    // (FieldFindings::Line). False at the end of the file or once a table of
    // `count` or `most` rows has given them all; `line` then the line at which
    // a row is missing.
    bool Next(std::string& text, std::int64_t& line);
    // The row taken last holds no value: every cell of it is empty.
    bool EmptyRow() const { return emptyRow_; }
    // The row taken last was closed by a line end.
    bool Ended() const { return ended_; }

    // What a row of empty cells is read as, for its finding ("read as 0" unless
    // a table says otherwise).
    void EmptyRowsReadAs(std::string words) { readAs_ = std::move(words); }

private:
    enum class Mode { Counted, CountedByLabels, Uncounted, EveryLine, PassedOver };

    // Whether the line `line` (`text`) that holds no value, just taken, is a row.
    bool EmptyLineIsRow(std::int64_t line, std::string_view text);
    // Of the labelled rows that remain, which lines without a value from `line`
    // on were put in among them (linesPutIn_).
    void ChooseLinesPutIn(std::int64_t line, std::string_view text);
    // Whether a line that holds a value, and does not close the rows, follows
    // the run of lines without one at the reader's position.
    bool RowFollows() const;
    // The first line after the table's last row that holds a value and that
    // `standsAfter_` does not tell; 0 for none.
    std::int64_t LineWithValuesAfterTable() const;
    // Once the table's last counted row is taken: the line after the rows that
    // the findings name, if any.
    void NoteLineAfterTable();

    TextReader& in_;
    FieldFindings& findings_;
    bool commas_ = false;
    Mode mode_ = Mode::Uncounted;
    // Counted: what may follow the rows; by labels: what stands after them;
    // uncounted: what closes them.
    LineTest standsAfter_;
    int rowsLeft_ = 0;                    // counted, or every line: the rows not yet taken
    int rowCount_ = 0;                    // those rows in all
    std::int64_t firstRowLine_ = 0;       // the line of the table's first row taken; 0 before it
    bool emptyRowTaken_ = false;          // a row of empty cells stood among the counted rows
    bool linesPutInKnown_ = false;        // by labels: the lines put in among the rows are known
    std::set<std::int64_t> linesPutIn_;   // those lines, by number
    int rowFollowsAhead_ = -1;            // uncounted: a row follows the lines without a value ahead; -1 not yet known
    bool emptyRow_ = false;
    bool ended_ = false;
    std::string readAs_ = "read as 0";
};

// One row of a table of `columns` numbers, the cells parted by TABs, blanks
// and commas and read tolerantly (FieldFindings::TolerantNumber), from `rows`.
// False at a cell the reader cannot take, `why` then naming its field and the
// cause, or where the table has no further row (`why` empty); `line` is the
// row's line.
bool ReadTableRow(TableRows& rows, FieldFindings& findings, int columns, std::vector<double>& values,
                  std::int64_t& line, std::string& why);

}  // namespace kez
