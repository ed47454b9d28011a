// Messages by number, the message boxes and the fatal error that ends a run.
// Every user-visible text of the steps comes from the message table; every
// error that ends a run goes through ShowFatalError, which shows the box
// "Terminating" and raises RunStopped.
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace kez {

struct Context;

// The stored text of a message, without purpose names; empty when the number has no text.
std::string_view MessageText(std::uint16_t number);
// The text with the purpose tokens replaced by the user's purpose names,
// followed by one NUL character.
std::string LoadMessageRaw(const Context& ctx, std::uint16_t number);
// Replace the first occurrence of each purpose token ("HBW", "HBNW", "HB?",
// "NHB", "HB4".."HB7", in this order, each search on the text as changed so far)
// by PurpName[1..8]; the text is cut to 255 characters after each replacement.
std::string ReplacePurposeTokens(std::string text, const std::array<std::string, 9>& PurpName);
// The program's message loader: LoadMessageRaw without its NUL.
std::string LoadMessage(const Context& ctx, std::uint16_t number);

// A box with a single OK button; caption and text are messages, each cut to 80 characters.
void ShowMessageBoxById(Context& ctx, std::uint16_t captionNumber, std::uint16_t textNumber);
// The same box with given texts, not cut.
void ShowMessageBox(Context& ctx, std::string_view text, std::string_view caption);
// Raise the stop flag and nothing else.
void StopRun(Context& ctx);
// Compose "text LF CR detail number" (each step cut to 150 characters; a detail
// naming a file in a long folder gives up the middle of the folder first), show it
// captioned "Terminating" and raise RunStopped. Safe from worker threads: the
// flag is raised at once, the message kept for the History (OpenFatalRecord)
// and the box posted to the owning thread. A write failure ("<file>: not
// written: <reason>") after a first fatal error that was a write failure for
// the same reason (a full disk) only raises the flag.
void ShowFatalError(Context& ctx, std::string_view text, std::string_view detail, int number);
void ShowFatalErrorById(Context& ctx, std::uint16_t textNumber, std::uint16_t detailNumber, int number);
// ShowFatalError whose box shows `boxText`, composed and cut by the caller's
// step (ComposeFatalText of its shorter cuts); the History line and a host that
// prints the whole text (Host::ShowStopMessage) get text, detail and number uncut.
void ShowFatalErrorBox(Context& ctx, std::string_view boxText, std::string_view text, std::string_view detail,
                       int number);
// The step under way, as its status line last showed it, without its full stop
// ("Computing intersection delays"); "before the first step" when none showed.
std::string StepUnderWay(Context& ctx);
// The detail of a stop by a failure the program did not foresee (an exception
// a step let escape): the step under way, as the program's own error.
std::string UnforeseenFailureDetail(Context& ctx);
// The detail of the stop for want of memory: the step under way, as its status
// line last showed it, and the size the failed allocation asked for
// ("Computing intersection delays; 17179869184 bytes asked for").
std::string MemoryShortageDetail(Context& ctx, const std::bad_alloc& e);
// "Insufficient memory to proceed!" with that detail.
void ShowMemoryShortage(Context& ctx, const std::bad_alloc& e);
// The History line of a fatal error: "[Terminating] ", the text, the detail and
// the number on one line, not cut (the detail names the file at fault).
std::string FatalHistoryLine(std::string_view text, std::string_view detail, int number);
// The History record of a project run's first fatal error. From OpenFatalRecord
// (the start of a project run) to WriteFatalRecord (its end line) the first
// fatal error of any thread is kept; WriteFatalRecord writes it as a History
// line (box and file) and closes the record. While the record is open, an
// automatic run leaves the "History.txt" line of that first error to
// WriteFatalRecord, so that it is written once, right before "Terminated";
// later errors, and errors outside a project run, keep their line at once.
// A stop asked from outside before the record opens (StopRunFor) is kept in it
// from the start, in place of a fatal error.
void OpenFatalRecord(Context& ctx);
void WriteFatalRecord(Context& ctx);
// The composed text of a fatal error (what the box shows).
std::string ComposeFatalText(std::string_view text, std::string_view detail, int number);
// The same text uncut: the text, "LF CR" and the detail, the number after a blank.
std::string ComposeWholeFatalText(std::string_view text, std::string_view detail, int number);
// A box text on one line: line feeds become blanks, carriage returns go.
std::string OneLine(std::string_view text);

}  // namespace kez
