// The run's progress: the total of progress units a run will do and the bar
// position ProgressDone x 100 div ProgressTotal, both in 64-bit arithmetic so
// that large runs (many classes, intervals, zones and passes) do not overflow.
#pragma once

#include <cstdint>

namespace kez {

struct Context;

// (1 + classes 1..10 whose ClassList entry is a capital letter) x IntervalCount
// x NetworkZoneCount x (EquilibriumIter + 1).
std::int64_t ComputeProgressTotal(const Context& ctx);
// done x 100 div total, kept to 0..100; 0 when total is not positive.
int ProgressPosition(std::int64_t done, std::int64_t total);
// Show the position of ctx.run's ProgressDone and ProgressTotal on the bar.
void ShowProgress(Context& ctx);

}  // namespace kez
