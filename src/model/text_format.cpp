/*
 * Writes reals in the fixed-width forms of the text files, rounds reals half to even, and carries
 * 8-character text codes in the raw bytes of a Double. FormatReal falls back on FormatDefaultReal
 * at width 12 for values outside its plain range.
 */
#include "model/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kez {

// Width 23 gives 14 decimals: 1800 prints as "1.80000000000000E+03", the exponent 3 becomes
// "E+0003", and a blank goes in front, for 1 + 16 + 6 = 23 characters. Widths below 10 are raised
// to 10, which gives one decimal.
std::string FormatDefaultReal(double x, int width) {
    if (width < 10) width = 10;
    const int decimals = width - 9;
    if (std::isnan(x)) return std::string(static_cast<std::size_t>(width - 3), ' ') + "NAN";
    if (std::isinf(x)) {
        const std::string s = x > 0 ? "+INF" : "-INF";
        return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", decimals, std::fabs(x));
    // buf: d.dddE+XX or d.dddE+XXX
    const char* e = std::strchr(buf, 'E');
    const int exponent = std::atoi(e + 1);
    std::string out;
    out.reserve(static_cast<std::size_t>(width));
    // Negative zero gets a blank, not '-', because it compares equal to 0.0.
    out.push_back(std::signbit(x) && x != 0.0 ? '-' : ' ');
    out.append(buf, static_cast<std::size_t>(e - buf));
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += ebuf;
    return out;
}

std::int64_t RoundHalfEven(double x) {
    // nearbyint uses the current rounding mode, which is round-to-nearest-even.
    return static_cast<std::int64_t>(std::nearbyint(x));
}

std::string FormatReal(double x) {
    // Large, tiny and small negative values take the width-12 form shortened to ten characters: "
    // 1.235E+0009" keeps " 1.235E+" and "09", giving " 1.235E+09".
    if (x > 1e9 || (x > 0 && x < 1e-5) || x < -1e8 || (x > -1e-4 && x < 0)) {
        std::string s = FormatDefaultReal(x, 12);  // " 1.235E+0009"
        // Keep up to the exponent's sign, then the last two exponent digits.
        return s.substr(0, 8) + s.substr(10, 2);
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.24f", x);
    std::string s(buf);
    // The platform's conversion carries at most 18 significant digits.
    {
        int significant = 0;
        bool started = false;
        for (char& c : s) {
            if (c < '0' || c > '9') continue;
            if (c != '0') started = true;
            // Every digit after the eighteenth significant one becomes '0'. Zeros before the first
            // nonzero digit are not counted.
            if (started && ++significant > 18) c = '0';
        }
    }
    // Trailing zeros are dropped but the point stays, and the result is cut, not rounded, to ten
    // characters: 1.5 gives "1.5", 12 gives "12." and 0 gives "0.".
    const auto first = s.find_first_not_of(' ');
    s = s.substr(first);
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s.substr(0, 10);
}

std::string FormatFixed(double x, int width, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
    return buf;
}

std::string DoubleToString8(double x) {
    char bytes[8];
    std::memcpy(bytes, &x, 8);
    std::string s(bytes, 8);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) c = ' ';
    }
    return s;
}

double String8ToDouble(std::string_view s) {
    char bytes[8];
    // Blanks go in first, so a shorter text is padded. Bytes are copied in memory order, so
    // DoubleToString8 of the result returns the text when all 8 characters are printable.
    std::memset(bytes, ' ', 8);
    std::memcpy(bytes, s.data(), std::min<std::size_t>(s.size(), 8));
    double x;
    std::memcpy(&x, bytes, 8);
    return x;
}

}  // namespace kez
