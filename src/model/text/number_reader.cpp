/*
 * Splits a table line into cells and reads numbers from them. LineCells walks the line with a
 * cursor (at_), counting fields and holding empty cells produced by runs of separators in
 * emptyCells_ until Next hands them out one per call. ReadNumber keeps only sign, digit, point and
 * exponent characters of a cell and hands them to ConvertNumberToken, which uses NumberPrefix to
 * find the number and from_chars to convert it. NumberFieldCause runs the same conversion on a
 * trimmed field to word a message.
 */
#include "model/text/number_reader.h"

#include <charconv>
#include <cstdlib>
#include <system_error>
#include <string>

#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

bool IsTokenChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of `s` that is a number (0 when none).
std::size_t NumberPrefix(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1, fraction = 0;
        while (j < s.size() && IsDigit(s[j])) ++j, ++fraction;
        // A point belongs to the number only if a digit stands before or after it, so ".5" and
        // "5." are numbers and "." is not.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t exp = 0;
        while (j < s.size() && IsDigit(s[j])) ++j, ++exp;
        if (exp > 0) i = j;
    }
    return i;
}

// Convert a token as the reader does: code 0, or the position of the first bad character.
void ConvertNumberToken(std::string_view token, double& value, int& code) {
    value = 0;
    code = 0;
    const std::size_t n = NumberPrefix(token);
    if (n > 0) {
        std::string_view number = token.substr(0, n);
        // from_chars rejects a leading '+', so it is dropped before the call.
        if (number[0] == '+') number.remove_prefix(1);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        (void)end;
        // This returns code 1 even when characters follow the number, which is why
        // NumberFieldCause also checks that the whole text is the number.
        if (ec == std::errc::result_out_of_range) {
            // Beyond the range of a Double (1e999): not a number the tables can use.
            // A tiny value (1e-999) reads as 0.
            const auto e = number.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && number[e + 1] == '-';
            value = 0;
            if (!tiny) {
                code = 1;
                return;
            }
        }
    }
    // Example: "1-2" reads 1 with code 2. "-" gives code 2, pointing past the sign. "x" gives code
    // 1, the same code as out of range.
    if (n < token.size()) {
        // A sign alone is not a number: the position after it is the offending one.
        std::size_t bad = n;
        if (n == 0 && (token[0] == '+' || token[0] == '-')) bad = 1;
        code = static_cast<int>(bad) + 1;
    }
}

}  // namespace

void ReadNumber(std::string_view cell, double& value, int& code, NumberFieldMarks& marks) {
    value = 0;
    code = 0;
    marks = {};
    constexpr std::size_t kLongestCell = 255;
    // Too long a cell is never converted: value stays 0 and code is 255.
    if (cell.size() > kLongestCell) {
        code = 255;
        return;
    }
    std::string token;
    bool letters = false;
    for (const char c : cell) {
        if (IsTokenChar(c)) {
            token.push_back(c);
        } else if (c != '"' && c != '\'') {
            letters = true;
        }
    }
    if (token.empty()) {
        marks.noNumber = true;
        return;
    }
    marks.passedOver = letters;
    // A trailing point gets a zero, so "." reads as ".0", value 0 with code 0, instead of an
    // error.
    if (token.back() == '.') token += "0";
    ConvertNumberToken(token, value, code);
}

void ReadNumber(std::string_view cell, double& value, int& code) {
    NumberFieldMarks marks;
    ReadNumber(cell, value, code, marks);
}

std::string NumberFieldCause(std::string_view text) {
    // If the text is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an
    // empty view.
    const auto first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    double value = 0;
    int code = 0;
    ConvertNumberToken(text, value, code);
    constexpr std::size_t kShown = 20;
    const std::string shown =
        ControlsShown(text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text));
    // Out of range: a number as written, every character of it, beyond a Double.
    const bool outOfRange = code == 1 && NumberPrefix(text) == text.size();
    return "\"" + shown + (outOfRange ? "\" is out of range" : "\" is not a number") + ControlCodeNote(text);
}

LineCells::LineCells(std::string_view line, bool commas) : line_(line), commas_(commas) {
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
        const std::string_view inner = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        // parted_ is only used to decide whether a comma between digits is worth reporting as a
        // misplaced decimal comma.
        parted_ = inner.find_first_of(" \t") != std::string_view::npos;
    }
}

int LineCells::PassSeparators() {
    int empty = 0;
    bool separator = false;  // a TAB (or comma) stands in this run of separators
    for (; at_ < line_.size(); ++at_) {
        const char c = line_[at_];
        if (IsSeparator(c)) {
            // cellEnded_ starts true, so "\t40" yields one empty cell. After a cell it is false,
            // so the single TAB in "0\t40" only closes the cell.
            if (cellEnded_) ++empty;
            cellEnded_ = true;
            separator = true;
        } else if (c != ' ') {
            break;
        }
    }
    // The line ends after a TAB (or comma): the last cell is empty. A line of
    // blanks and TABs alone holds no cell.
    if (at_ >= line_.size() && separator && field_ + empty > 0) ++empty;
    return empty;
}

bool LineCells::Next(std::string_view& cell) {
    // Separators are scanned again only when no empty cells from the last scan are still waiting.
    if (emptyCells_ == 0 && at_ < line_.size()) emptyCells_ = PassSeparators();
    if (emptyCells_ > 0) {
        --emptyCells_;
        ++field_;
        cell = {};
        return true;
    }
    if (at_ >= line_.size()) return false;
    const std::size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ' ' && !IsSeparator(line_[at_])) ++at_;
    ++field_;
    cell = line_.substr(start, at_ - start);
    cellEnded_ = false;
    if (commaField_ == 0 && parted_ && at_ + 1 < line_.size() && line_[at_] == ',' && at_ > start &&
        IsDigit(line_[at_ - 1]) && IsDigit(line_[at_ + 1])) {
        commaField_ = field_;
        std::size_t end = at_;
        while (end < line_.size() && line_[end] != ' ' && line_[end] != '\t') ++end;
        commaText_ = line_.substr(start, end - start);
    }
    return true;
}

int LineCells::ValuesLeft(std::string& text) const {
    // The work is done on a copy, so the caller's position, field count and pending empty cells
    // are left unchanged.
    LineCells rest = *this;
    text.clear();
    int values = 0;
    std::string_view cell;
    while (rest.Next(cell)) {
        if (cell.empty()) continue;
        ++values;
        if (!text.empty()) text += ' ';
        text += cell;
    }
    return values;
}

bool HoldsNoValue(std::string_view line, bool commas) {
    return line.find_first_not_of(commas ? " \t\r\n," : " \t\r\n") == std::string_view::npos;
}

bool HoldsNumbersAlone(std::string_view line, bool commas) {
    LineCells cells(line, commas);
    std::string_view cell;
    bool number = false;
    while (cells.Next(cell)) {
        if (cell.empty()) continue;
        double value = 0;
        // One non-empty cell that ParseReal rejects makes the line a label. Empty cells are
        // skipped, so a line of separators alone gives false.
        if (!ParseReal(cell, value)) return false;
        number = true;
    }
    return number;
}

}  // namespace kez
