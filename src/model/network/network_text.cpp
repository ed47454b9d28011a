// The in-memory cursor of the network-format readers and its number conversions.
#include "model/network/network_text.h"

#include "platform/line_scan.h"
#include "platform/text_reader.h"

#include <limits>

namespace kez {

// Stops at n characters or at the line end, whichever comes first, and never crosses into the next
// line. A fixed-width field on a short line therefore comes back shorter: on "AB\n" with n = 8 it
// returns "AB" and leaves pos_ on the '\n'.
std::string_view NetworkCursor::ReadText(std::size_t n) {
    const std::size_t start = pos_;
    while (pos_ - start < n && !Eoln()) ++pos_;
    return data_.substr(start, pos_ - start);
}

void NetworkCursor::SkipChar() {
    if (!Eoln()) ++pos_;
}

char NetworkCursor::ReadChar() {
    if (Eoln()) return '\0';
    return data_[pos_++];
}

// Moves up to the line end first, so that SkipLineEnd starts exactly on the '\r' or '\n'. It is
// handed line_ together with pos_.
void NetworkCursor::ReadLn() {
    while (!Eoln()) ++pos_;
    SkipLineEnd(data_, pos_, line_);
}

std::string_view NetworkCursor::ReadLine() { return TakeLine(data_, pos_, line_); }

std::string_view NetworkCursor::NextToken() { return TakeToken(data_, pos_, line_); }

// At the end of the data the token is empty: the result is 0 and the I/O result is left untouched.
// A token that fails to convert also yields 0, because ParseNetworkInt zeroes the value first, and
// it sets ioResult_, which stays set until ClearIoResult.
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

bool ParseNetworkReal(std::string_view token, double& value) { return ParseReal(token, value); }

// The token is parsed as 64-bit first, so a number outside int, such as 3000000000, fails instead
// of wrapping. The value stays 0 on every failure.
bool ParseNetworkInt(std::string_view token, int& value) {
    value = 0;
    std::int64_t v = 0;
    if (!ParseInteger(token, v)) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimRight(text);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// Blanks and TABs are trimmed on both sides, so a value line of "  12.5\t" converts to 12.5.
bool ConvertValueLine(std::string_view line, double& value) { return ParseNetworkReal(Trim(line), value); }

// Never truncates: "ABCDEF" with width 4 stays "ABCDEF".
std::string PadRight(std::string_view text, std::size_t width) {
    std::string s(text);
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

NetworkRecordLine ReadNetworkRecordLine(const std::string& line, bool atLeast106, int fields,
                                        std::vector<int>& values, std::string& flag) {
    values.clear();
    std::string_view rest(line);
    if (!atLeast106) {
        // substr from 0 on a line shorter than five gives the whole line. That text matches
        // neither flag, so such a line is kSkip.
        flag = line.substr(0, 5);
        if (flag != " TRUE" && flag != "FALSE") return NetworkRecordLine::kSkip;
        if (flag == "FALSE") return NetworkRecordLine::kEnd;
        rest.remove_prefix(std::min<std::size_t>(5, rest.size()));
    }
    NetworkCursor cursor(rest);
    // From 1.06 on, the flag is the first integer of the line, and any value other than 1 ends the
    // section.
    if (atLeast106) {
        const int f = cursor.ReadInt();
        if (cursor.IoResult() != 0) return NetworkRecordLine::kMalformed;
        if (f != 1) return NetworkRecordLine::kEnd;
        flag.assign(1, '1');
    }
    // All the fields come from the one line held in the cursor. Missing trailing numbers read 0
    // without setting the I/O result, so only a malformed number gives kMalformed.
    for (int i = 0; i < fields; ++i) {
        values.push_back(cursor.ReadInt());
        if (cursor.IoResult() != 0) return NetworkRecordLine::kMalformed;
    }
    return NetworkRecordLine::kRecord;
}

}  // namespace kez
