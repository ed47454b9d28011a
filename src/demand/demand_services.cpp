// What other subsystems read of the demand steps' own state.
#include "demand/demand_services.h"

#include <algorithm>

#include "demand/demand_state.h"

namespace kez {

// Mode 1's hours come from at most two ranges, as ModeStartHour holds two per mode; hours outside
// 0..23 are dropped. The area class is clamped to 1..kParameterSetCount so it always indexes a
// rate table.
AutoPeriodRates AutoPeriodHourRates(const Context& ctx) {
    const DemandState& d = *ctx.demand;
    AutoPeriodRates period;
    period.rates = d.HourRates[static_cast<std::size_t>(std::clamp(d.AreaClass, 1, kParameterSetCount))];
    for (int r = 0; r < std::min(d.ModeHourRanges[1], 2); ++r) {
        for (int h = d.ModeStartHour[1][static_cast<std::size_t>(r)]; h <= d.ModeEndHour[1][static_cast<std::size_t>(r)];
             ++h) {
            if (h >= 0 && h < 24) period.hours.push_back(h);
        }
    }
    return period;
}

}  // namespace kez
