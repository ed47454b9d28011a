/*
 * Each function moves the caller's position and line count in place. TakeLine and TakeToken both
 * pass line ends through SkipLineEnd, so CR LF, LF and a lone CR each count as one line.
 */
#include "platform/line_scan.h"

namespace kez {

void SkipLineEnd(std::string_view text, std::size_t& pos, std::int64_t& line) {
    if (pos >= text.size()) return;
    if (text[pos] == '\r') {
        ++pos;
        // CR LF is one line end, counted once: in "a\r\nb" from pos 1, pos moves to 3 and line
        // grows by one.
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++line;
    } else if (text[pos] == '\n') {
        ++pos;
        ++line;
    }
}

std::string_view TakeLine(std::string_view text, std::size_t& pos, std::int64_t& line) {
    const std::size_t start = pos;
    while (!AtLineEnd(text, pos)) ++pos;
    const std::string_view taken = text.substr(start, pos - start);
    SkipLineEnd(text, pos, line);
    return taken;
}

std::string_view TakeToken(std::string_view text, std::size_t& pos, std::int64_t& line) {
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
        } else if (c == '\r' || c == '\n') {
            // Line ends before a token are passed over and counted, so line already names the
            // token's own line.
            SkipLineEnd(text, pos, line);
        } else {
            break;
        }
    }
    const std::size_t start = pos;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        ++pos;
    }
    return text.substr(start, pos - start);
}

}  // namespace kez
