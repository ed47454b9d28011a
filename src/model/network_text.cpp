// The in-memory cursor of the network-format readers and its number conversions.
#include "model/network_text.h"

#include "platform/line_scan.h"
#include "platform/text_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kez {

// Takes up to n characters but stops at the end of the line, so the view may be shorter than n;
// the cursor ends just past what it returns.
std::string_view NetworkCursor::ReadText(std::size_t n) {
    const std::size_t start = pos_;
    while (pos_ - start < n && !Eoln()) ++pos_;
    return data_.substr(start, pos_ - start);
}

void NetworkCursor::SkipChar() {
    if (!Eoln()) ++pos_;
}

// At the end of the line this gives '\0' and leaves the cursor where it is.
char NetworkCursor::ReadChar() {
    if (Eoln()) return '\0';
    return data_[pos_++];
}

// Drops the rest of the current line, then SkipLineEnd moves past its line end.
void NetworkCursor::ReadLn() {
    while (!Eoln()) ++pos_;
    SkipLineEnd(data_, pos_, line_);
}

std::string_view NetworkCursor::ReadLine() { return TakeLine(data_, pos_, line_); }

std::string_view NetworkCursor::NextToken() { return TakeToken(data_, pos_, line_); }

// An empty token gives 0 with no error; a malformed or out-of-int token also gives 0 but sets
// ioResult_ to kInvalidNumericFormat.
int NetworkCursor::ReadInt() {
    const std::string_view token = NextToken();
    if (token.empty()) return 0;
    int value = 0;
    if (!ParseNetworkInt(token, value)) ioResult_ = kInvalidNumericFormat;
    return value;
}

double NetworkCursor::ReadReal() {
    const std::string_view token = NextToken();
    if (token.empty()) return 0;
    double value = 0;
    if (!ParseNetworkReal(token, value)) ioResult_ = kInvalidNumericFormat;
    return value;
}

// Checks the whole token's shape before converting: the mantissa needs a digit, any exponent needs
// a digit, and nothing may trail. On failure value stays 0.
bool ParseNetworkReal(std::string_view token, double& value) {
    value = 0;
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    // from_chars starts after the sign, which is applied at the end: "-1.5e3" converts "1.5e3" to
    // 1500 and gives -1500.
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != token.size()) return false;
    double v = 0;
    const char* first = token.data() + mantissa;
    const char* last = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ptr != last) return false;
    if (ec == std::errc::result_out_of_range) {
        // A negative exponent underflows to 0; anything else overflowed and is not a number.
        const auto e = token.find_first_of("eE");
        // "1e-999" gives 0 and true; "1e999" gives false.
        if (e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-') return false;
        v = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = (token[0] == '-') ? -v : v;
    return true;
}

bool ParseNetworkInt(std::string_view token, int& value) {
    value = 0;
    std::int64_t v = 0;
    if (!ParseInteger(token, v)) return false;
    // The range is checked on the 64-bit value, so "3000000000" is refused and value stays 0.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

// Only spaces and tabs count as blanks here; a '\r' is kept.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimRight(text);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// Blanks around the number are allowed; any other text on the line makes it fail.
bool ConvertValueLine(std::string_view line, double& value) { return ParseNetworkReal(Trim(line), value); }

// Text longer than width comes back whole.
std::string PadRight(std::string_view text, std::size_t width) {
    std::string s(text);
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

}  // namespace kez
