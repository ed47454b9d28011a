// A stop asked from outside the run, as a signal to the command-line program:
// the run stops as the Stop button makes it, and its History says why. Such a
// stop holds for the rest of the program (no hook answer clears it), and the
// History's creation divides it in two: a stop that came before leaves the
// previous History as it was and nothing runs; from then on it is named in the
// History and the Run command ends "Terminated".
#pragma once

#include <string>

namespace kez {

struct Context;

// Raise the stop and keep `line` as its reason: the project run whose record is
// open writes it right before "Terminated" (WriteFatalRecord), unless a fatal
// error was kept first, and a project run that opens its record later takes it
// as kept. Only the first reason counts. Safe from any thread; never waits on
// anything but the two records' locks.
void StopRunFor(Context& ctx, const std::string& line);

// Whether a stop was asked from outside, and its reason (empty: none).
bool OutsideStopAsked(const Context& ctx);
std::string OutsideStopReason(Context& ctx);

// Where the Run command would create its History: false when a stop was asked
// from outside before (BeforeHistory is then set and nothing may be written);
// otherwise true, and every later stop from outside is the History's to name.
bool BeginHistoryUnlessStopped(Context& ctx);

// At the Run command's end, with its History still open: a stop from outside
// that no "Terminated" line followed (it came after the last project's end, or
// before a project that then did not run) is named, and the History ends
// "Terminated".
void EndHistoryForOutsideStop(Context& ctx);

}  // namespace kez
