// Scanning text held in memory line by line: line ends (CR LF, LF or a lone CR),
// whole lines and blank-delimited tokens. The text readers of the program share
// these, each keeping its own position and line count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kez {

// At a line end (CR or LF) or at the end of the text.
inline bool AtLineEnd(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == '\r' || text[pos] == '\n';
}
// A line begins at `pos`: the text's start, or right after a line end (CR LF
// counts as one line end).
inline bool LineStartsAt(std::string_view text, std::size_t pos) {
    if (pos == 0) return true;
    const char before = text[pos - 1];
    return before == '\n' || (before == '\r' && (pos >= text.size() || text[pos] != '\n'));
}
// Past the line end at `pos`, counting the line; nothing when `pos` is not at one.
void SkipLineEnd(std::string_view text, std::size_t& pos, std::int64_t& line);
// The rest of the current line; `pos` moves past its line end.
std::string_view TakeLine(std::string_view text, std::size_t& pos, std::int64_t& line);
// The next token: blanks, TABs and line ends before it are passed over; it ends at
// a blank, TAB or line end. Empty at the end of the text.
std::string_view TakeToken(std::string_view text, std::size_t& pos, std::int64_t& line);

}  // namespace kez
