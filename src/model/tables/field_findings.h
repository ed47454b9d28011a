// What the readers of a planner's tables say of the fields they read: the History
// line of the first field of a file read as 0 for want of a number (letters, a
// value missing from the row, an empty cell between two TABs) and of the first
// field whose characters were passed over ("6O" read as 6), and the place and
// cause of a field that holds no number the reader can take ("field 2: "1e999"
// is out of range"). The labelled tables and intersection records read field by
// field (ReadNumber); the rate, friction and hour-factor files, "AddRoute.txt"
// and "AddMTrips.txt" cell by cell (LineCells). Both go through here, so that the
// same field is named in the same words whichever reader read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/text/number_reader.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;

// A file's name without its folder.
std::string ShortFileName(const TextReader& in);
std::string ShortFileName(std::string_view path);

class FieldFindings {
public:
    // Read field by field.
    // At the start of a row of numbers.
    void Row(const TextReader& in) {
        rowStart_ = in.Position();
        rowLine_ = in.LineNumber();
        field_ = 0;
    }
    // After each field of the row: `start` is the reader's position before the
    // field, `marks` and `value` as ReadNumber gave them.
    void Field(const TextReader& in, std::size_t start, const NumberFieldMarks& marks, double value);
    // The place and cause of the field read last, when ReadNumber gave it a code
    // other than 0: "field 2: "1e999" is out of range", "field 3: "1-2" is not a
    // number".
    std::string Unreadable(const TextReader& in, std::size_t start, int code) const;
    // The place of the field read last: "field 2".
    std::string Place() const { return "field " + std::to_string(field_); }

    // Read cell by cell.
    // At the start of a line: its number in the file and its text.
    void Line(std::int64_t number, std::string_view text) {
        rowLine_ = number;
        lineText_ = text;
    }
    // The cell `cells` gave last (of the line given last) as a number: an empty
    // cell reads 0, and the first of the file is named. False when the cell
    // holds no number; `why` then gives its place and the cause ("field 3:
    // "3O" is not a number").
    bool Number(const LineCells& cells, std::string_view cell, double& value, std::string& why) {
        return Number(cells.Field(), cell, value, why);
    }
    // The same for the cell of place `field` that a reader split off itself.
    bool Number(int field, std::string_view cell, double& value, std::string& why);

    // The History lines, each written once in a run: "<file> line <n> field <k>:
    // a field without a number was read as 0: <the line's first 40 characters,
    // a TAB shown as <TAB>>" and "<file> line <n> field <k>: "<field>" read as
    // <value>, characters that are not part of a number passed over" (with the
    // count of further such fields).
    void Report(Context& ctx, const TextReader& in) const;
    // The same for a file of this name (its folder left out).
    void Report(Context& ctx, std::string_view file) const;
    // The first of those lines, for a file of this name; empty when every
    // field held a number.
    std::string NoNumberLine(std::string_view file) const;

private:
    void NoNumber(std::string_view lineText);

    std::size_t rowStart_ = 0;
    std::int64_t rowLine_ = 0;
    int field_ = 0;
    std::string_view lineText_;   // the line being read cell by cell
    std::int64_t firstLine_ = 0;  // 0: every field so far held a number
    int firstField_ = 0;
    std::string firstText_;
    std::string passedOver_;      // the first field with characters passed over, after its file's name
    std::int64_t morePassedOver_ = 0;
};

}  // namespace kez
