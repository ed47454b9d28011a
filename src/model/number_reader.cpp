/*
 * Reads one number field from a text line: ReadNumber gathers the number characters up to a tab, a
 * comma or a blank after the number, and ConvertNumberToken converts them. ReadRanged adds a range
 * check and rounding for the integer readers. The code is 0 for a clean number, the 1-based
 * position after the longest number prefix, 1 for an integer out of range, or 255 for an overlong
 * field.
 */
#include "model/number_reader.h"

#include <cstdlib>
#include <string>

#include "model/text_format.h"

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
    // A point joins the number only with a digit beside it, and an exponent only when digits
    // follow: "12e" gives 2, "1.5x" gives 3, "." gives 0.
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
        std::string number(token.substr(0, n));
        if (number[0] == '+') number.erase(0, 1);
        value = std::strtod(number.c_str(), nullptr);
    }
    if (n < token.size()) {
        // A sign alone is not a number: the position after it is the offending one.
        std::size_t bad = n;
        if (n == 0 && (token[0] == '+' || token[0] == '-')) bad = 1;
        // "12e" stops after 2 characters, so code is 3; "-" alone gives 2.
        code = static_cast<int>(bad) + 1;
    }
}

void ReadNumber(TextReader& f, double& value, int& code) {
    value = 0;
    code = 0;
    std::string token;
    bool kept = false;
    int count = 0;
    do {
        if (++count > 255) {
            code = 255;
            return;
        }
        char c = 0;
        if (!f.ReadChar(c)) break;  // end of the line
        // Characters outside the number set are dropped, not taken as the field's end, so "1x2"
        // reads as 12.
        if (IsTokenChar(c)) {
            token.push_back(c);
            kept = true;
        }
        if (c == '\t' || c == ',' || (c == ' ' && kept)) break;
    } while (!f.Eoln());
    if (token.empty()) return;
    // A lone "." or "-." becomes 0 with code 0, not an error.
    if (token.back() == '.') token += "0";
    ConvertNumberToken(token, value, code);
}

namespace {

void ReadRanged(TextReader& f, int& value, int& code, double low, double high) {
    double v = 0;
    ReadNumber(f, v, code);
    // The range is checked before rounding, so 7200.4 is refused as a time.
    if (code == 0 && (v < low || v > high)) code = 1;
    value = code != 0 ? 0 : static_cast<int>(RoundHalfEven(v));
}

}  // namespace

void ReadTimeInteger(TextReader& f, int& value, int& code) { ReadRanged(f, value, code, -7200, 7200); }

void ReadSetNumber(TextReader& f, int& value, int& code) { ReadRanged(f, value, code, 0, 10); }

}  // namespace kez
