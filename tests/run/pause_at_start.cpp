// A library loaded into a program (LD_PRELOAD) that holds the program still
// (SIGSTOP) as soon as it is loaded, before the program's main and its own
// objects are set up: a test then sends it what it might get in its first
// moments and lets it go on (SIGCONT).
#include <csignal>

namespace {

[[gnu::constructor]] void HoldAtStart() { raise(SIGSTOP); }

}  // namespace
