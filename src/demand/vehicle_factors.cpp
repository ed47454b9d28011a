// Mode hours and the period and interval vehicle factors.
#include "demand/vehicle_factors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "demand/demand_state.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

bool ModeUsed(const Context& ctx, int m) {
    for (const bool used : ctx.model.PurposeModes[static_cast<std::size_t>(m - 1)]) {
        if (used) return true;
    }
    return false;
}

std::string ModeWord(const Context& ctx, int m) {
    if (m <= 2) return ctx.run.pass.ModeWords[static_cast<std::size_t>(m - 1)];
    return ctx.params.ModeNames[static_cast<std::size_t>(m)];
}

// 24-hour runs: half the daily trips each way, auto trips over the occupancy.
bool DailyVehicleFactors(Context& ctx, int o, int p, VehicleFactors& factors) {
    const double occupancy = ctx.demand->TripOccupancy[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)];
    // The daily auto trips are divided by the occupancy: one of 0 or less would
    // make them infinite or negative.
    if (!(occupancy > 0)) {
        // "Net vehicle occupancy not positive!": the key of the occupancy set and purpose.
        ShowFatalError(ctx, LoadMessage(ctx, 97),
                       KeyValueText("Occupancy[" + std::to_string(o) + "," + std::to_string(p) + "]", occupancy) + " (" +
                           ctx.params.PurpName[static_cast<std::size_t>(p)] + ")",
                       0);
        return false;
    }
    for (std::size_t m = 1; m <= 8; ++m) factors.Direct[m] = factors.Reverse[m] = 0.5;
    factors.Direct[1] = factors.Reverse[1] = 0.5 / occupancy;
    return true;
}

// The vehicle occupancy x 100 of mode m in hour h (auto, or an extra mode
// carried by a class; 100 for the others).
double ModeOccupancy(const Context& ctx, int m, bool carried, int o, std::size_t purpose, int h,
                     double expressionOccupancy) {
    const ParameterStore& params = ctx.params;
    const DemandState& d = *ctx.demand;
    const auto occupancySet = static_cast<std::size_t>(o);
    const double adjust = d.HourAdjustments[occupancySet][static_cast<std::size_t>(h)][purpose];
    if (m == 1) {
        return std::isnan(expressionOccupancy) ? (d.TripOccupancy[occupancySet][purpose] + adjust) * 100
                                               : expressionOccupancy * 100 + adjust * 100;
    }
    if (!carried) return 100;
    const int row = params.ModeOccupancy[static_cast<std::size_t>(m)];
    return row < 1 ? (params.Occupancy[occupancySet][purpose] + adjust) * 100
                   : params.Occupancy[static_cast<std::size_t>(row)][purpose] * 100;
}

}  // namespace

bool CheckModeHours(Context& ctx) {
    if (ctx.params.Full24 != 'N') return true;
    DemandState& d = *ctx.demand;
    const NetworkState& net = ctx.model.network;
    std::array<int, 9> start{}, end{};
    start[1] = static_cast<int>(RoundHalfEven(net.HighwayStartHour));
    end[1] = static_cast<int>(RoundHalfEven(net.HighwayEndHour));
    if (ctx.run.TransitModelled) {
        start[2] = static_cast<int>(RoundHalfEven(ctx.model.transit.TransitStartHour));
        end[2] = static_cast<int>(RoundHalfEven(ctx.model.transit.TransitEndHour));
    }
    for (std::size_t m = 3; m <= 8; ++m) {
        start[m] = start[1];
        end[m] = end[1];
    }
    for (int m = 1; m <= 8; ++m) {
        const auto mode = static_cast<std::size_t>(m);
        if (!ModeUsed(ctx, m)) continue;
        // The hours of the transit mode come from the transit network's header, the
        // others' from the highway network's lines 10 and 11.
        const auto hourDetail = [&](bool isStart) {
            const std::string value = "hour " + std::to_string(isStart ? start[mode] : end[mode]) +
                                      " (a day's hours are 0 to 23; Full24 = N)";
            if (m == 2) {
                return FileDetail(ProjectFilePath(ctx, ctx.params.TransitName), 0,
                                  std::string(isStart ? "start " : "end ") + value);
            }
            return FileDetail(net.NetworkFileName, isStart ? net.StartHourLine : net.EndHourLine,
                              std::string(isStart ? "start " : "end ") + value);
        };
        // An hour of the day is 0 to 23: 24 is no hour, and neither is -1.
        if (start[mode] < 0 || start[mode] > 23) {
            ShowFatalError(ctx, LoadMessage(ctx, 95) + ModeWord(ctx, m) + LoadMessage(ctx, 94), hourDetail(true), 0);
            return false;
        }
        if (end[mode] < 0 || end[mode] > 23) {
            ShowFatalError(ctx, LoadMessage(ctx, 95) + ModeWord(ctx, m) + LoadMessage(ctx, 96), hourDetail(false), 0);
            return false;
        }
        d.ModeStartHour[mode][0] = start[mode];
        if (end[mode] < start[mode]) {
            // The period wraps past midnight: the evening to 23, then 0 to the end hour.
            d.ModeHourRanges[mode] = 2;
            d.ModeEndHour[mode][0] = 23;
            d.ModeStartHour[mode][1] = 0;
            d.ModeEndHour[mode][1] = end[mode];
        } else {
            d.ModeHourRanges[mode] = 1;
            d.ModeEndHour[mode][0] = end[mode];
        }
    }
    return true;
}

bool PeriodVehicleFactors(Context& ctx, int r1, int o, int p, double expressionOccupancy, VehicleFactors& factors) {
    if (ctx.params.Full24 == 'Y') return DailyVehicleFactors(ctx, o, p, factors);
    const DemandState& d = *ctx.demand;
    const auto purpose = static_cast<std::size_t>(p);
    const auto& modes = ctx.model.PurposeModes;
    const auto& rates = d.HourRates[static_cast<std::size_t>(r1)];
    int& periodHours = ctx.run.pass.PeriodHours;
    for (int m = 1; m <= 8; ++m) {
        const auto mode = static_cast<std::size_t>(m);
        factors.Direct[mode] = factors.Reverse[mode] = 0;
        if (!modes[mode - 1][purpose - 1]) continue;
        periodHours = 0;
        const bool carried = m >= 3 && ctx.run.pass.ModeClassAssigned[mode - 1];
        // A mode carried by a vehicle class travels in the auto period.
        const std::size_t hoursOf = carried ? 1 : mode;
        for (int r = 0; r < d.ModeHourRanges[hoursOf]; ++r) {
            const int first = d.ModeStartHour[hoursOf][static_cast<std::size_t>(r)];
            const int last = d.ModeEndHour[hoursOf][static_cast<std::size_t>(r)];
            periodHours += last - first + 1;
            for (int h = first; h <= last; ++h) {
                const auto hour = static_cast<std::size_t>(h);
                const double w = ModeOccupancy(ctx, m, carried, o, purpose, h, expressionOccupancy);
                if ((m == 1 || carried) && w <= 0) {
                    ShowFatalErrorById(ctx, 97, 98, h);  // "Net vehicle occupancy not positive!", "Hour is"
                    return false;
                }
                factors.Direct[mode] += rates[hour][purpose] / w;
                factors.Reverse[mode] += rates[24 + hour][purpose] / w;
            }
        }
    }
    return true;
}

bool IntervalVehicleFactors(Context& ctx, int r1, int r7, int o, int p, double expressionOccupancy,
                            VehicleFactors& factors) {
    if (ctx.params.Full24 == 'Y') return DailyVehicleFactors(ctx, o, p, factors);
    const DemandState& d = *ctx.demand;
    const auto purpose = static_cast<std::size_t>(p);
    const auto& modes = ctx.model.PurposeModes;
    const int n = ctx.run.CurrentInterval;
    const int hour = std::clamp(ctx.run.pass.CurrentHour, 0, 23);
    // The interval's rates of the set (none outside the read intervals).
    double direct = 0, reverse = 0;
    if (n >= 1 && n <= kMaxIntervals && r7 >= 0 && static_cast<std::size_t>(r7) < d.IntervalRates.size()) {
        const IntervalRateTable& rates = d.IntervalRates[static_cast<std::size_t>(r7)];
        direct = rates[static_cast<std::size_t>(n - 1)][purpose];
        reverse = rates[static_cast<std::size_t>(kMaxIntervals + n - 1)][purpose];
    }
    for (int m = 1; m <= 8; ++m) {
        const auto mode = static_cast<std::size_t>(m);
        factors.Direct[mode] = factors.Reverse[mode] = 0;
        if (!modes[mode - 1][purpose - 1]) continue;
        if (m == 2) {
            // Transit: the trips of its whole period.
            const auto& hours = d.HourRates[static_cast<std::size_t>(r1)];
            int& periodHours = ctx.run.pass.PeriodHours;
            periodHours = 0;
            for (int r = 0; r < d.ModeHourRanges[2]; ++r) {
                const int first = d.ModeStartHour[2][static_cast<std::size_t>(r)];
                const int last = d.ModeEndHour[2][static_cast<std::size_t>(r)];
                periodHours += last - first + 1;
                for (int h = first; h <= last; ++h) {
                    factors.Direct[2] += hours[static_cast<std::size_t>(h)][purpose] / 100;
                    factors.Reverse[2] += hours[static_cast<std::size_t>(24 + h)][purpose] / 100;
                }
            }
            continue;
        }
        const bool carried = m >= 3 && ctx.run.pass.ModeClassAssigned[mode - 1];
        const double w = ModeOccupancy(ctx, m, carried, o, purpose, hour, expressionOccupancy);
        if ((m == 1 || carried) && w <= 0) {
            ShowFatalErrorById(ctx, 97, 98, n);  // "Net vehicle occupancy not positive!", "Hour is"
            return false;
        }
        factors.Direct[mode] = direct / w;
        factors.Reverse[mode] = reverse / w;
    }
    return true;
}

}  // namespace kez
