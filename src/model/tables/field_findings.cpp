/*
 * Gathers, while a table file is read, the first case of each kind of irregular cell or line, and
 * reports each as one finding at the end. Line sets the line that later calls name. EmptyLine and
 * EmptyRow note blank content, Number or TolerantNumber read a field, and RowEnd looks at what the
 * row left over. Each finding is turned into text when it is first seen, so it names the line and
 * field current at that moment. Lines puts the findings in a fixed order behind the file name, and
 * Report passes each one to AddReadOtherwiseFinding.
 */
#include "model/tables/field_findings.h"

#include <algorithm>
#include <cstdio>

#include "model/messages/history.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// "%.6g" keeps six significant digits: 12.5 shows as "12.5", 1234567 as "1.23457e+06".
std::string ShortReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Whether a cell holds a sign before letters and no other number character
// ("-inf", "+N/A"): such a cell holds no number, as one of letters alone ("inf")
// does. A sign alone ("-") is no such cell: it stays a number that is not one.
bool SignBeforeLetters(std::string_view cell) {
    // 'E' and 'e' count as number characters, so "-nan" is such a cell but "-one" is not. "N/A"
    // without a sign is not one either.
    bool sign = false;
    bool letter = false;
    for (const char c : cell) {
        if (c == '+' || c == '-') {
            sign = true;
        } else if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e') {
            return false;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            letter = true;
        }
    }
    return sign && letter;
}

}  // namespace

// Names the separators a line holds, always in the order commas, TABs, blanks. For example, a line
// with tabs and blanks gives "a line of TABs and blanks"; a line with none of the three is called
// empty.
std::string WhatTheLineHolds(std::string_view line) {
    const bool tabs = line.find('\t') != std::string_view::npos;
    const bool blanks = line.find(' ') != std::string_view::npos;
    const bool commas = line.find(',') != std::string_view::npos;
    std::vector<std::string> kinds;
    if (commas) kinds.emplace_back("commas");
    if (tabs) kinds.emplace_back("TABs");
    if (blanks) kinds.emplace_back("blanks");
    if (kinds.empty()) return "an empty line";
    std::string words = "a line of " + kinds.front();
    for (std::size_t k = 1; k < kinds.size(); ++k) words += (k + 1 == kinds.size() ? " and " : ", ") + kinds[k];
    return words;
}

std::string ShortFileName(std::string_view path) {
    // Both slash kinds end a folder, so the name is found on either platform's paths.
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ShortFileName(const TextReader& in) { return ShortFileName(std::string_view(in.FileName())); }

// A pending empty line becomes a finding only when a row line follows it, so empty lines at a
// table's end are passed over without one. Only the first such case is kept.
void FieldFindings::Line(std::int64_t number, std::string_view text) {
    rowLine_ = number;
    lineText_ = text;
    field_ = 0;
    emptyRow_ = false;
    if (pendingEmptyLine_ != 0 && emptyLine_.empty()) {
        emptyLine_ = " line " + std::to_string(pendingEmptyLine_) + ": " + pendingEmptyWords_ +
                     " inside the table was passed over, not read as a row";
    }
    pendingEmptyLine_ = 0;
}

void FieldFindings::EmptyLine(std::int64_t number, std::string_view text) {
    // Only the first of a run of empty lines is remembered until the next row line.
    if (pendingEmptyLine_ != 0) return;
    pendingEmptyLine_ = number;
    pendingEmptyWords_ = WhatTheLineHolds(text);
}

// Marks the current row so that NoNumber records nothing for its cells; only the first empty row's
// number and text are kept.
void FieldFindings::EmptyRow(std::int64_t number, std::string_view text, std::string_view readAs) {
    emptyRow_ = true;
    if (!emptyRowLine_.empty()) return;
    emptyRowNumber_ = number;
    emptyRowLine_ = " line " + std::to_string(number) + ": a row of empty cells (" + WhatTheLineHolds(text) + ") " +
                    std::string(readAs);
}

void FieldFindings::LineAfterTable(std::int64_t firstRow, std::int64_t number, int rows) {
    // Added only to an empty row at or after this table's first row; emptyRowNumber_ 0 means none
    // was seen.
    if (!lineAfterTable_.empty() || emptyRowNumber_ < firstRow || emptyRowNumber_ == 0) return;
    lineAfterTable_ = "; line " + std::to_string(number) + ", after the table's " + std::to_string(rows) +
                      (rows == 1 ? " row" : " rows") + ", holds values and was not read as a row";
}

void FieldFindings::LineAfterRows(std::int64_t number, int rows) {
    if (!lineAfterRows_.empty()) return;
    lineAfterRows_ = " line " + std::to_string(number) + ": a line after the table's " + std::to_string(rows) +
                     (rows == 1 ? " row" : " rows") + " holds values and was not read";
}

// Keeps only the first field read as no number, with up to 40 characters of its line; fields of an
// empty row are not counted.
void FieldFindings::NoNumber() {
    if (emptyRow_ || firstLine_ != 0) return;
    firstLine_ = rowLine_;
    firstField_ = field_;
    firstText_ = ShownText(lineText_.substr(0, std::min<std::size_t>(lineText_.size(), 40)));
}

// Value starts at 0. An empty cell is a 0 and a success. A cell ParseReal refuses fails, with
// `why` naming the place and the cause.
bool FieldFindings::Number(int field, std::string_view cell, double& value, std::string& why) {
    field_ = field;
    value = 0;
    if (cell.empty()) {
        NoNumber();
        return true;
    }
    if (ParseReal(cell, value)) return true;
    why = Place() + ": " + NumberFieldCause(cell);
    return false;
}

// ReadNumber's code 0 means the cell was read, and 255 means no separator within 255 characters;
// any other code is a cell it could not read.
bool FieldFindings::TolerantNumber(int field, std::string_view cell, bool present, double& value, std::string& why) {
    field_ = field;
    value = 0;
    if (!present) {
        NoNumber();
        return true;
    }
    int code = 0;
    NumberFieldMarks marks;
    ReadNumber(cell, value, code, marks);
    // A refused cell such as "-inf" becomes a 0 marked as holding no number, just as "inf" alone
    // would.
    if (code != 0 && code != 255 && SignBeforeLetters(cell)) {
        code = 0;
        value = 0;
        marks = {true, false};
    }
    if (code != 0) {
        // A cell of more than 255 characters is refused before its text is looked at.
        why = Place() + ": " + (code == 255 ? std::string("no separator within 255 characters") : NumberFieldCause(cell));
        return false;
    }
    if (marks.noNumber) NoNumber();
    if (!marks.passedOver) return true;
    // Only the first passed-over field is described; later ones are counted and shown as "(and in
    // N more fields of the file)".
    if (!passedOver_.empty()) {
        ++morePassedOver_;
        return true;
    }
    passedOver_ = " line " + std::to_string(rowLine_) + " " + Place() + ": \"" + ControlsShown(cell.substr(0, 40)) +
                  "\" read as " + ShortReal(value) + ", characters that are not part of a number passed over" +
                  ControlCodeNote(cell.substr(0, 40));
    return true;
}

// For example, field 3 holding "1,5" gives "... read as 1 and 5". A row with 5 values for 3
// columns leaves 2 over and reports "5 values for 3 columns". Each finding keeps only its first
// case.
void FieldFindings::RowEnd(const LineCells& cells, int columns) {
    if (comma_.empty() && cells.CommaField() != 0) {
        const std::string text(cells.CommaText());
        const auto comma = text.find(',');
        comma_ = " line " + std::to_string(rowLine_) + " field " + std::to_string(cells.CommaField()) + ": " +
                 ControlsShown(text.substr(0, 40)) + " read as " + text.substr(0, comma) + " and " +
                 ControlsShown(text.substr(comma + 1, 40)) + ": a comma separates numbers";
    }
    if (!extraValues_.empty()) return;
    std::string rest;
    const int left = cells.ValuesLeft(rest);
    if (left == 0) return;
    // The values of the row: those read (empty cells among them too) and those left.
    extraValues_ = " line " + std::to_string(rowLine_) + ": " + std::to_string(columns + left) + " values for " +
                   std::to_string(columns) + " columns; " + ControlsShown(rest.substr(0, 40)) +
                   (rest.size() > 40 ? "..." : "") + " not read";
}

void FieldFindings::Report(Context& ctx, const TextReader& in) const { Report(ctx, ShortFileName(in)); }

std::string FieldFindings::NoNumberLine(std::string_view file) const {
    if (firstLine_ == 0) return {};
    return std::string(file) + " line " + std::to_string(firstLine_) + " field " + std::to_string(firstField_) +
           ": a field without a number was read as 0: " + firstText_;
}

// The findings come in a fixed order, each prefixed by the file name, and only those seen are
// listed.
std::vector<std::string> FieldFindings::Lines(std::string_view file) const {
    std::vector<std::string> lines;
    const std::string name(file);
    if (firstLine_ != 0) lines.push_back(NoNumberLine(file));
    if (!passedOver_.empty()) {
        lines.push_back(name + passedOver_ +
                        (morePassedOver_ > 0 ? " (and in " + std::to_string(morePassedOver_) + " more fields of the file)"
                                             : ""));
    }
    if (!emptyLine_.empty()) lines.push_back(name + emptyLine_);
    if (!emptyRowLine_.empty()) lines.push_back(name + emptyRowLine_ + lineAfterTable_);
    if (!lineAfterRows_.empty()) lines.push_back(name + lineAfterRows_);
    if (!extraValues_.empty()) lines.push_back(name + extraValues_);
    if (!comma_.empty()) lines.push_back(name + comma_);
    return lines;
}

void FieldFindings::Report(Context& ctx, std::string_view file) const {
    for (const std::string& line : Lines(file)) AddReadOtherwiseFinding(ctx, line);
}

}  // namespace kez
