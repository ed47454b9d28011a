/*
 * Turns a real value into the text an edit shows and reads such a text back through ParseReal. The
 * spin, option and length helpers keep a spin value within its range, map a radio or list index to
 * its code character and back, and decide what a typed edit keeps. No function shares state with
 * another; each result depends only on its arguments.
 */
#include "ui/value_controls.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/text_reader.h"

namespace kez {

namespace {

// The limits themselves stay fixed: exactly 1e8 and 1e-6 are not scientific, and neither is zero.
bool Scientific(double x) { return x > 1e8 || (x > 0 && x < 1e-6) || x < -1e8 || (x < 0 && x > -1e-6); }

std::string ToChars(double x, std::chars_format format, int precision) {
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, x, format, precision);
    return std::string(buf, result.ptr);
}

}  // namespace

std::string FormatValue(double x) {
    if (!std::isfinite(x)) return x != x ? "NAN" : (x > 0 ? " INF" : "-INF");
    if (Scientific(x)) {
        // to_chars writes every exponent digit (at least two) and no locale's point.
        std::string text = ToChars(x, std::chars_format::scientific, 7);
        for (char& c : text)
            if (c == 'e') c = 'E';
        return x < 0 ? text : " " + text;
    }
    // `whole` counts the digits before the point so that the precision keeps about twelve
    // significant digits. For 5, l is 0.699, whole is 1 and the precision is 11, giving
    // "5.00000000000" and then "5.". For 0.25, l is -0.6, which truncates to 0, so the precision
    // is 12. Zero takes l = 1, so whole is 2 and the result is "0.".
    const double l = x == 0 ? 1.0 : std::log10(std::fabs(x));
    const int whole = l >= 0 ? static_cast<int>(std::trunc(l)) + 1 : static_cast<int>(std::trunc(l));
    std::string text = ToChars(x, std::chars_format::fixed, 12 - whole);
    // The result is cut at 15 characters (16 with a minus sign) without rounding. For 1e-6,
    // "0.000001000000000000" is cut to "0.0000010000000" and then trimmed to "0.000001".
    const std::size_t cut = x < 0 ? 16 : 15;
    if (text.size() > cut) text.resize(cut);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        while (text.size() > point + 1 && text.back() == '0') text.pop_back();
    }
    return text;
}

double GetValue(std::string_view text, bool checkForNeg, bool& okValue) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Only blanks are trimmed, and one trailing point is dropped, so the "5." that FormatValue
    // writes reads back as 5.
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    double value = 0;
    if (!ParseReal(text, value)) {
        okValue = false;
        return 0;
    }
    // A negative value clears the flag but is still returned.
    if (checkForNeg && value < 0) okValue = false;
    return value;
}

int ClampSpin(int value, int min, int max) {
    // For example, ClampSpin(7, 0, 0) returns 7 unchanged.
    if (min == max) return value;
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int SpinValueOfText(std::string_view text, int min) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int64_t value = 0;
    // The text is parsed as 64-bit, so "3000000000" falls back to `min` instead of wrapping.
    if (!ParseInteger(text, value) || value < INT_MIN || value > INT_MAX) return min;
    return static_cast<int>(value);
}

int OptionIndexOf(std::span<const OptionItem> items, char code, int current) {
    // When codes repeat, the first item with the code wins.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code) return static_cast<int>(i);
    return current;
}

char OptionCodeAt(std::span<const OptionItem> items, int index, char current) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return current;
    return items[static_cast<std::size_t>(index)].code;
}

std::string TextAfterTyping(const std::string& before, const std::string& typed, int maxLength) {
    if (maxLength <= 0) return typed;
    const std::size_t limit = static_cast<std::size_t>(maxLength);
    // With limit 5, a stored "abcdefg" edited to "abcdef" is kept because it does not grow;
    // "abcdefgh" returns "abcdefg".
    if (typed.size() <= limit || typed.size() <= before.size()) return typed;
    return before;
}

}  // namespace kez
