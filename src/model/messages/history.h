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
enum class HistoryLineKind : unsigned char;  // model/run_state.h

inline constexpr std::size_t kHistoryMemoMax = 4000;
inline constexpr std::size_t kStatusTextMax = 80;

// Append one line to "History.txt" (opened and closed per line, so the file is
// complete at any moment of the run) and to the History box.
void AddHistoryLine(Context& ctx, std::string_view line);
// AddHistoryLine of a line that ends a project run: the reason its record kept
// (EndReason), or its "Terminated" line (End). EndHistoryAtOnce looks at them.
void AddHistoryLine(Context& ctx, std::string_view line, HistoryLineKind kind);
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
// AddReadingWarningOnce for something a switch asks for that the run did not do
// (GetVehicleTrips 'Y' and no file to add): kept in RunState::SwitchesNotDone as
// well, which the Run command's end says again (the command line's status 5).
void AddNotDoneWarningOnce(Context& ctx, std::string_view line);
// AddReadingWarningOnce of a finding that the Run command says again at its end
// (RunState::ReadOtherwise): the command line ends with status 5 when its runs
// end "Done".
void AddReadOtherwiseFinding(Context& ctx, std::string_view line);
// Append one line to "History.txt" only (no History box line): the record of a
// message that the host shows itself, as automatic runs do with their boxes.
void AddHistoryFileLine(Context& ctx, std::string_view line);
// Empty the History box (at the start of every Run command).
void ClearHistoryMemo(Context& ctx);

// The file of the History. RunState::HistoryFile is written only here, under the
// lock of RunState::Appends, so that EndHistoryAtOnce may read it from another thread.
// The start of a Run command: no History file yet, and none made.
void ForgetHistoryFile(Context& ctx);
// "History.txt" at `path`, created empty (a previous one replaced), is the Run
// command's History from now on: 0, or the errno of the failure (no History
// file then). After EndHistoryAtOnce nothing is created, and no line is written.
int MakeHistoryFile(Context& ctx, const std::string& path);
// The Run command has ended: no line goes to the file any more.
void LetGoOfHistoryFile(Context& ctx);
// From any thread, when the program ends at once (a second signal) after a stop
// from outside (StopRunFor): "History.txt" gets the lines the run's end would have
// written and did not yet (the reason its record kept, or else the stop's, and
// "Terminated"), and nothing after them. Waits on nothing but the locks of the
// History's appends and of the run's records, which are held only while lines go
// to the file. True when the Run command has made no History, so that the previous
// History is as it was.
bool EndHistoryAtOnce(Context& ctx);
// Show message `number` (or `text`), cut to 80 characters, as the status text,
// then let the window process pending messages. The text is kept as the step under
// way (RunState::Status).
void ShowStatus(Context& ctx, std::uint16_t number);
void ShowStatusText(Context& ctx, std::string_view text);

}  // namespace kez
