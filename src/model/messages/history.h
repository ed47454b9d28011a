// The History log and the status text. The History log is the run's record:
// the newest lines in the History box (kept under 4000 characters) and every
// line in "History.txt" of the reports folder. The status text is the short
// line on the progress bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

struct Context;

inline constexpr std::size_t kHistoryMemoMax = 4000;
inline constexpr std::size_t kStatusTextMax = 80;

// Append one line to the History box and to "History.txt" (opened and closed per
// line, so the file is complete at any moment of the run).
void AddHistoryLine(Context& ctx, std::string_view line);
// AddHistoryLine for a finding that the steps of every pass would repeat (a
// table read once per pass, a key looked at per node): the line is written the
// first time in a project run and passed over after that.
void AddHistoryLineOnce(Context& ctx, std::string_view line);
// AddHistoryLine for a line that says a value was read otherwise than written
// (a key passed over, a number read as 0, a letter outside its set): the host is
// told as well (Host::ShowReadingWarning), so that the command line shows it on
// the error output. The Once form writes it the first time in a project run.
void AddReadingWarning(Context& ctx, std::string_view line);
void AddReadingWarningOnce(Context& ctx, std::string_view line);
// Append one line to "History.txt" only (no History box line): the record of a
// message that the host shows itself, as automatic runs do with their boxes.
void AddHistoryFileLine(Context& ctx, std::string_view line);
// Empty the History box (at the start of every Run command).
void ClearHistoryMemo(Context& ctx);
// Show message `number` (or `text`), cut to 80 characters, as the status text,
// then let the window process pending messages.
void ShowStatus(Context& ctx, std::uint16_t number);
void ShowStatusText(Context& ctx, std::string_view text);

}  // namespace kez
