// Person trips to vehicle trips by hour and occupancy: the hour ranges of the
// modes and, per zone pair, one factor per purpose and mode for each direction
// from the hour rates and the vehicle occupancies.
#pragma once

#include <array>
#include <limits>

namespace kez {

struct Context;

// [mode 1..8]: the factors of one direction.
struct VehicleFactors {
    std::array<double, 9> Direct{}, Reverse{};
};

// The hour ranges of every mode some purpose uses, from the highway and transit
// hours (Full24 'N' only). An hour outside 0..23 is a fatal error naming the
// mode; false then.
bool CheckModeHours(Context& ctx);

// The period factors of purpose p for a pair whose origin `zone` has hour-rate
// set r1 and occupancy set o. `expressionOccupancy` is the auto occupancy of the
// pair's expression (UserOccups 'Y'), NaN when occupancies come from the table.
// Sets PeriodHours. A vehicle occupancy of 0 or less in an hour of the period is
// fatal (97, naming what gave it, the set, the zone, the purpose, the mode and
// the hour, "Hour is 7") and gives false.
bool PeriodVehicleFactors(Context& ctx, int zone, int r1, int o, int p, double expressionOccupancy,
                          VehicleFactors& factors);

// The factors of the current interval of a time-interval run: auto and the
// extra modes take the interval's rates of the origin's interval-rate set r7,
// with the occupancy at CurrentHour; transit takes the hour rates of the
// origin's hour-rate set r1 over its whole period, at whatever interval
// (transit is split once per run). A vehicle occupancy of 0 or less is fatal
// (97, as in a period, with the interval: "Interval is 3") and gives false.
bool IntervalVehicleFactors(Context& ctx, int zone, int r1, int r7, int o, int p, double expressionOccupancy,
                            VehicleFactors& factors);

inline constexpr double kNoExpressionOccupancy = std::numeric_limits<double>::quiet_NaN();

}  // namespace kez
