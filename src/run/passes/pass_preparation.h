// Pass preparation: before the main sequence of a pass (with time intervals, of
// every interval of every pass) the run start, the network read, the network
// preparation and path building, with the added link times of the interval; and
// the release of the added link times when a run ends.
#pragma once

namespace kez {

struct Context;
struct PassSteps;

// Single-period run: CurrentInterval and IntervalCount are 1.
void PreparePass(Context& ctx);
// Time-interval run: interval CurrentInterval.
void PrepareIntervalPass(Context& ctx);
// The same through a given step table.
void PreparePassWith(Context& ctx, const PassSteps& steps);
void PrepareIntervalPassWith(Context& ctx, const PassSteps& steps);

// End of a single-period run: slot 0 of the added extra and clock times goes back.
void ReleaseAddedTimes(Context& ctx);
// End of a time-interval run: every slot of the added extra and clock times goes back.
void ReleaseIntervalAddedTimes(Context& ctx);

// Hour of the day (0..23) at which the current interval starts.
int IntervalStartHour(int clockStartHour, int clockStartMinute, int intervalMinutes, int currentInterval,
                      int reportIntervalBegin);

}  // namespace kez
