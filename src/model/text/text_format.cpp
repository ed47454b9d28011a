#include "model/text/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <cstdint>

namespace kez {

std::string FormatDefaultReal(double x, int width) {
    std::string out;
    AppendDefaultReal(out, x, width);
    return out;
}

void AppendDefaultReal(std::string& out, double x, int width) {
    if (width < 10) width = 10;
    const int decimals = width - 9;
    if (std::isnan(x)) {
        out.append(static_cast<std::size_t>(width - 3), ' ');
        out += "NAN";
        return;
    }
    if (std::isinf(x)) {
        out.append(static_cast<std::size_t>(width - 4), ' ');
        out += x > 0 ? "+INF" : "-INF";
        return;
    }
    out.push_back(std::signbit(x) && x != 0.0 ? '-' : ' ');
    const double magnitudeOfX = std::fabs(x);
    int exponent = 0;
    // A whole number of at most decimals + 1 digits is its own digits (the work
    // files are mostly such values: 0, capacities, flags), which spares the
    // general conversion; correctly rounded digits otherwise, as printf's %.*E
    // gives them, without its cost: the network reader writes several of these
    // for every link.
    char buf[400];
    const auto digitsOf = [&]() -> int {
        if (!(magnitudeOfX < 1e15) || magnitudeOfX != std::trunc(magnitudeOfX)) return 0;
        const auto r = std::to_chars(buf, buf + 20, static_cast<std::uint64_t>(magnitudeOfX));
        return static_cast<int>(r.ptr - buf);
    };
    if (const int count = digitsOf(); count > 0 && count <= decimals + 1) {
        out.push_back(buf[0]);
        out.push_back('.');
        out.append(buf + 1, static_cast<std::size_t>(count - 1));
        out.append(static_cast<std::size_t>(decimals - (count - 1)), '0');
        exponent = count - 1;
    } else {
        const auto result = std::to_chars(buf, buf + sizeof buf, magnitudeOfX, std::chars_format::scientific, decimals);
        const char* e = std::find(buf, result.ptr, 'e');
        std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
        out.append(buf, static_cast<std::size_t>(e - buf));
    }
    const int magnitude = std::abs(exponent);
    char tail[6];
    tail[0] = 'E';
    tail[1] = exponent < 0 ? '-' : '+';
    tail[2] = static_cast<char>('0' + magnitude / 1000 % 10);
    tail[3] = static_cast<char>('0' + magnitude / 100 % 10);
    tail[4] = static_cast<char>('0' + magnitude / 10 % 10);
    tail[5] = static_cast<char>('0' + magnitude % 10);
    out.append(tail, sizeof tail);
}

namespace {
constexpr double kTwoTo63 = 9223372036854775808.0;
}  // namespace

std::int64_t TruncateToInteger(double x) {
    if (std::isnan(x)) return 0;
    if (x >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (x < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

int TruncateToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

bool IsWholeInteger(double x) { return x >= -kTwoTo63 && x < kTwoTo63 && x == std::trunc(x); }

std::int64_t RoundHalfEven(double x) {
    // nearbyint uses the current rounding mode, which is round-to-nearest-even.
    // A value that no integer holds gives the nearest limit (NaN gives 0), never
    // an undefined conversion.
    if (std::isnan(x)) return 0;
    constexpr double kLimit = 9223372036854774784.0;  // the largest Double below 2^63
    if (x >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (x <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(std::nearbyint(x));
}

namespace {

// x in fixed notation from its 15 significant digits, trailing zeros removed
// (the point stays: 5 gives "5.", 0 gives "0.").
std::string FixedSignificant(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));  // d.dddddddddddddde+XX
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    std::string digits;
    for (const char* p = buf; p < e; ++p) {
        if (*p != '.') digits.push_back(*p);
    }
    std::string out = std::signbit(x) && x != 0.0 ? "-" : "";
    if (exponent >= 0) {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() < intDigits) digits.append(intDigits - digits.size(), '0');
        out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    } else {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    while (out.back() == '0') out.pop_back();
    return out;
}

}  // namespace

std::string FormatReal(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "+INF" : "-INF";
    if (x > 1e9 || (x > 0 && x < 1e-5) || x < -1e8 || (x > -1e-4 && x < 0)) {
        std::string s = FormatDefaultReal(x, 12);  // " 1.235E+0009"
        // Keep up to the exponent's sign, then the last two exponent digits.
        return s.substr(0, 8) + s.substr(10, 2);
    }
    // Fixed notation of the value's 15 significant digits (what a Double holds;
    // the digits beyond them are noise of the conversion: 0.3 gives 0.3, not 0.29999999).
    return FixedSignificant(x).substr(0, 10);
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
    std::memset(bytes, ' ', 8);
    std::memcpy(bytes, s.data(), std::min<std::size_t>(s.size(), 8));
    double x;
    std::memcpy(&x, bytes, 8);
    return x;
}

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t') {
            shown += "<TAB>";
        } else if (u < ' ' || u == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned>(u));
            shown += code;
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

namespace {

bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }

}  // namespace

std::string ControlsShown(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        if (c == '\t') c = ' ';
        if (IsControlCharacter(c)) c = '?';
    }
    return shown;
}

std::string ShownName(std::string_view name) {
    bool hidden = false;
    for (std::size_t i = 0; i < name.size() && !hidden; ++i) {
        if (name[i] != ' ' && name[i] != '\t') continue;
        hidden = i == 0 || i + 1 == name.size() || name[i - 1] == '/' || name[i + 1] == '/';
    }
    if (!hidden) return std::string(name);
    return "\"" + std::string(name) + "\"";
}

std::string ControlCodeNote(std::string_view text) {
    for (const char c : text) {
        if (c != '\t' && IsControlCharacter(c)) {
            return " (a control character, code " + std::to_string(static_cast<unsigned char>(c)) + ")";
        }
    }
    return {};
}

}  // namespace kez
