#include "model/text/number_reader.h"

#include <charconv>
#include <cstdlib>
#include <system_error>
#include <string>

#include "model/text/text_format.h"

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

}  // namespace

void ConvertNumberToken(std::string_view token, double& value, int& code) {
    value = 0;
    code = 0;
    const std::size_t n = NumberPrefix(token);
    if (n > 0) {
        std::string_view number = token.substr(0, n);
        if (number[0] == '+') number.remove_prefix(1);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        (void)end;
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
    if (n < token.size()) {
        // A sign alone is not a number: the position after it is the offending one.
        std::size_t bad = n;
        if (n == 0 && (token[0] == '+' || token[0] == '-')) bad = 1;
        code = static_cast<int>(bad) + 1;
    }
}

void ReadNumber(TextReader& f, double& value, int& code, NumberFieldMarks& marks) {
    value = 0;
    code = 0;
    marks = {};
    std::string token;
    bool kept = false, letters = false;
    int count = 0;
    do {
        if (++count > 255) {
            code = 255;
            return;
        }
        char c = 0;
        if (!f.ReadChar(c)) break;  // end of the line
        if (IsTokenChar(c)) {
            token.push_back(c);
            kept = true;
        } else if (c != ' ' && c != '\t' && c != ',' && c != '"' && c != '\'') {
            letters = true;
        }
        if (c == '\t' || c == ',' || (c == ' ' && kept)) break;
    } while (!f.Eoln());
    if (token.empty()) {
        marks.noNumber = true;
        return;
    }
    marks.passedOver = letters;
    if (token.back() == '.') token += "0";
    ConvertNumberToken(token, value, code);
}

std::string NumberFieldCause(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    double value = 0;
    int code = 0;
    ConvertNumberToken(text, value, code);
    constexpr std::size_t kShown = 20;
    const std::string shown = text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
    // Out of range: a number as written, every character of it, beyond a Double.
    const bool outOfRange = code == 1 && NumberPrefix(text) == text.size();
    return "\"" + shown + (outOfRange ? "\" is out of range" : "\" is not a number");
}

int PassSeparators(std::string_view line, std::size_t& at, bool commas) {
    int empty = 0;
    bool afterCellEnd = false;  // a TAB (or comma) stands before, with blanks at most since
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\t' || (commas && c == ',')) {
            if (afterCellEnd) ++empty;
            afterCellEnd = true;
        } else if (c != ' ') {
            break;
        }
    }
    return empty;
}

bool LineCells::Next(std::string_view& cell) {
    if (emptyCells_ == 0) emptyCells_ = PassSeparators(line_, at_, false);
    if (emptyCells_ > 0) {
        --emptyCells_;
        ++field_;
        cell = {};
        return true;
    }
    if (at_ >= line_.size()) return false;
    const std::size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t') ++at_;
    ++field_;
    cell = line_.substr(start, at_ - start);
    return true;
}

void ReadNumber(TextReader& f, double& value, int& code) {
    NumberFieldMarks marks;
    ReadNumber(f, value, code, marks);
}

namespace {

void ReadRanged(TextReader& f, int& value, int& code, double low, double high) {
    double v = 0;
    ReadNumber(f, v, code);
    if (code == 0 && (v < low || v > high)) code = 1;
    value = code != 0 ? 0 : static_cast<int>(RoundHalfEven(v));
}

}  // namespace

void ReadTimeInteger(TextReader& f, int& value, int& code) { ReadRanged(f, value, code, -7200, 7200); }

void ReadSetNumber(TextReader& f, int& value, int& code) { ReadRanged(f, value, code, 0, 10); }

}  // namespace kez
