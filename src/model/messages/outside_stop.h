// A stop asked from outside the run, as a signal to the command-line program:
// the run stops as the Stop button makes it, and its History says why.
#pragma once

#include <string>

namespace kez {

struct Context;

// Raise the stop flag and keep `line` as the reason the run's end writes
// right before "Terminated" (WriteFatalRecord), unless a fatal error was kept
// first. Safe from any thread. While no project run has its record open, only
// the flag is raised: the caller may ask again.
void StopRunFor(Context& ctx, const std::string& line);

}  // namespace kez
