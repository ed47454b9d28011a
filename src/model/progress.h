// The run's progress: the total of progress units a run will do and the bar
// position ProgressDone x 100 div ProgressTotal, both in 64-bit arithmetic so
// that large runs (many classes, intervals, zones and passes) do not overflow.
//
// The units are run-wide: ProgressDone only grows from the start of a run to its
// end, across passes, intervals and classes. Every origin of every class in use
// counts twice in every pass and interval: once when its path tree is built (a
// class that shares class 1's trees counts its origins when its turn comes) and
// once when its trips are loaded. A run that ends early (a converged last pass)
// or counts fewer zones than the total shows the full bar with its "Done" line.
#pragma once

#include <cstdint>

namespace kez {

struct Context;

// Units per origin, class, interval and pass: the tree, then the loading.
inline constexpr std::int64_t kProgressUnitsPerOrigin = 2;

// 2 x (1 + classes 1..10 whose ClassList entry is a capital letter)
// x IntervalCount x NetworkZoneCount x (EquilibriumIter + 1).
std::int64_t ComputeProgressTotal(const Context& ctx);
// done x 100 div total, kept to 0..100; 0 when total is not positive.
int ProgressPosition(std::int64_t done, std::int64_t total);
// Show the position of ctx.run's ProgressDone and ProgressTotal on the bar.
void ShowProgress(Context& ctx);
// Under ThreadLock, add `units` to ProgressDone; the caller's thread then shows
// the bar when `show` (only worker 0, the window's thread, does).
void AdvanceProgress(Context& ctx, std::int64_t units, bool show);
// The run ends "Done": the bar goes full, whatever the passes left undone.
void CompleteProgress(Context& ctx);

}  // namespace kez
