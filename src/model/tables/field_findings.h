// What the readers of a planner's tables say of the cells they read, each row
// split by LineCells: the History line of the first cell of a file read as 0
// for want of a number (an empty cell, letters, a value missing from the row),
// of the first cell whose characters were passed over ("6O" read as 6), of the
// first empty line inside the table, of the first row with more values than
// the table has columns, and of the first comma between two digits; and the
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

// A file's name without its folder.
std::string ShortFileName(const TextReader& in);
std::string ShortFileName(std::string_view path);

class FieldFindings {
public:
    // At the start of a row: its line number in the file and its text.
    void Line(std::int64_t number, std::string_view text);
    // A line that holds no value, passed over inside a table rather than read
    // as a row: the first is named when a row of the table follows it (such
    // lines after a table's last row are not).
    void EmptyLine(std::int64_t number);
    // The row given last (Line) holds no value: every cell of it is empty. The
    // first such row of the file is named with what it was read as ("read as
    // 0"), and its cells are not named one by one.
    void EmptyRow(std::int64_t number, std::string_view readAs = "read as 0");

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
    // count of further such fields), "<file> line <n>: an empty line inside the
    // table was passed over, not read as a row", "<file> line <n>: a row of empty
    // cells read as 0", "<file> line <n>: 5 values for 4 columns; 30 not read" and "<file> line <n> field <k>: 40,5 read as 40
    // and 5: a comma separates numbers".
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
    std::int64_t pendingEmptyLine_ = 0;  // an empty line not yet followed by a row
    std::int64_t emptyLine_ = 0;         // the first empty line inside the table
    bool emptyRow_ = false;              // the row being read holds no value
    std::string emptyRowLine_;           // the first row of empty cells, after the file's name
    std::string extraValues_;            // the first row with more values than columns, after the file's name
    std::string comma_;                  // the first comma between two digits, after the file's name
};

}  // namespace kez
