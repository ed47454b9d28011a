// The drivers of a run: the Run command with its cascades (RunWithCascades), one
// complete run of the project in ProjectFolder (RunProject), and the passes of a
// run with time intervals (RunIntervals) or without them (RunSinglePeriod).
// Every model step is called through ctx.run.Steps.
#pragma once

#include <cstddef>

namespace kez {

struct Context;

// The whole Run command: "History.txt", the hooks PreRun and PostRun, the
// project's run and the cascade folders, then the home folder's parameters back.
void RunWithCascades(Context& ctx);
// One complete run of the project in ProjectFolder.
void RunProject(Context& ctx);
// The passes of a run with time intervals, intervals 1 .. NumberOfIntervals in each.
void RunIntervals(Context& ctx);
// The passes of a run without time intervals (one interval, number 1).
void RunSinglePeriod(Context& ctx);

// The longest cascade folder the hook buffer carries (its 256th character is the NUL).
inline constexpr std::size_t kMaxCascadeFolder = 255;

}  // namespace kez
