// Interval rates of a time-interval run interpolated from the hour rates: each
// hour's rate stands at the middle of its hour, an interval takes the
// straight-line value at its centre times its length in hours, and a factor
// per hour makes the intervals of that hour add up to its rate.
#pragma once

#include "demand/demand_state.h"
#include "demand/generation/rate_files.h"

namespace kez {

// When the intervals start and how long they are.
struct IntervalClock {
    int IntervalMinutes = 60;
    int IntervalCount = 1;
    int ClockStartHour = 0;
    int ClockStartMinute = 0;
    int ReportIntervalBegin = 1;
};

// The hour 0..23 and the minute after it at which interval n (1-based) starts;
// a clock time past midnight (or before it) is brought into 0..23.
void IntervalStart(const IntervalClock& clock, int n, int& hour, int& minute);

// The rates of intervals 1..IntervalCount (both directions, purposes 1..8) from
// the hour rates. False, with nothing computed, when IntervalMinutes does not
// divide 60.
bool InterpolateIntervalRates(const HourRateTable& hours, const IntervalClock& clock, IntervalRateTable& rates);

}  // namespace kez
