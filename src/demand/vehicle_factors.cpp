// Mode hours and the period and interval vehicle factors.
#include "demand/vehicle_factors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/generation/parameter_sets.h"
#include "demand/generation/zone_inputs.h"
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

using Id = ParameterKeyId;

// "purpose 1, HBW": a purpose by its number and, where it has one, its name.
std::string PurposeWords(const Context& ctx, std::size_t purpose) {
    const std::string& name = ctx.params.PurpName[purpose];
    const std::size_t end = name.find_last_not_of(' ');
    return "purpose " + std::to_string(purpose) + (end == std::string::npos ? "" : ", " + ShownName(name.substr(0, end + 1)));
}

// The stop of a vehicle occupancy not above 0 ("Net vehicle occupancy not
// positive!") of mode m, purpose `purpose`, for the trips of `zone` (occupancy
// set o) in hour h. Its detail says first when (`when`: "Hour is 7"), then the
// zone, its set, the purpose and the mode, and what gave the occupancy: the key
// of "Param.txt" with its value and line, or the occupancy expression and what
// it gave, and the hour adjustment added to it.
void OccupancyStop(Context& ctx, int zone, int m, bool carried, int o, std::size_t purpose, int h,
                   double expressionOccupancy, const std::string& when) {
    const ParameterStore& params = ctx.params;
    const int p = static_cast<int>(purpose);
    const int row = carried ? params.ModeOccupancy[static_cast<std::size_t>(m)] : 0;
    // The set that ModeOccupancy names is the mode's, whatever the zone's.
    std::string detail = when + "; zone " + std::to_string(zone) + " (" +
                         (row >= 1 ? std::string() : "set " + std::to_string(o) + ", ") + PurposeWords(ctx, purpose) +
                         ", " + ModeWord(ctx, m) + "): ";
    if (row >= 1) {
        detail += ElementWords(ctx, Id::Occupancy, {row, p, 0, 0}) + " (" +
                  ElementValue(ctx, Id::ModeOccupancy, {m, 0, 0, 0}) + ")";
    } else {
        if (m == 1 && !std::isnan(expressionOccupancy)) {
            detail += ElementWords(ctx, Id::OccupString, {o, p, 0, 0}) + ", which gives " + ShortestText(expressionOccupancy);
        } else if (m == 1 && params.TripType == 'V') {
            detail += "1, the occupancy of vehicle trips (" + ElementValue(ctx, Id::TripType) + ")";
        } else {
            detail += ElementWords(ctx, Id::Occupancy, {o, p, 0, 0});
        }
        const auto hour = static_cast<std::size_t>(std::clamp(h, 0, 23));
        const double adjust = ctx.demand->HourAdjustments[static_cast<std::size_t>(o)][hour][purpose];
        if (adjust != 0) detail += ", plus " + ShortestText(adjust) + ", the set's hour adjustment";
    }
    ShowFatalError(ctx, LoadMessage(ctx, 97), detail, 0);
}

// "Hour is 7" (message 98 and the hour).
std::string HourWords(const Context& ctx, int h) { return LoadMessage(ctx, 98) + " " + std::to_string(h); }

// 24-hour runs: half the daily trips each way, auto trips over the occupancy.
bool DailyVehicleFactors(Context& ctx, int zone, int o, int p, VehicleFactors& factors) {
    const double occupancy = ctx.demand->TripOccupancy[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)];
    // The daily auto trips are divided by the occupancy: one of 0 or less would
    // make them infinite or negative.
    if (!(occupancy > 0)) {
        // "Net vehicle occupancy not positive!": the key of the occupancy set and purpose.
        OccupancyStop(ctx, zone, 1, false, o, static_cast<std::size_t>(p), 0, kNoExpressionOccupancy,
                      ElementValue(ctx, Id::Full24));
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

bool PeriodVehicleFactors(Context& ctx, int zone, int r1, int o, int p, double expressionOccupancy,
                          VehicleFactors& factors) {
    if (ctx.params.Full24 == 'Y') return DailyVehicleFactors(ctx, zone, o, p, factors);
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
                    OccupancyStop(ctx, zone, m, carried, o, purpose, h, expressionOccupancy, HourWords(ctx, h));
                    return false;
                }
                factors.Direct[mode] += rates[hour][purpose] / w;
                factors.Reverse[mode] += rates[24 + hour][purpose] / w;
            }
        }
    }
    return true;
}

bool IntervalVehicleFactors(Context& ctx, int zone, int r1, int r7, int o, int p, double expressionOccupancy,
                            VehicleFactors& factors) {
    if (ctx.params.Full24 == 'Y') return DailyVehicleFactors(ctx, zone, o, p, factors);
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
            // The interval, by its number.
            OccupancyStop(ctx, zone, m, carried, o, purpose, hour, expressionOccupancy,
                          "Interval is " + std::to_string(n));
            return false;
        }
        factors.Direct[mode] = direct / w;
        factors.Reverse[mode] = reverse / w;
    }
    return true;
}

namespace {

// "zones 1-25", "zone 3", "zones 1-3, 7, 9-12 and 40 more": the zones (in
// order) in ranges, the first few of them.
std::string ZoneRanges(const std::vector<int>& zones) {
    constexpr std::size_t kRangesShown = 5;
    std::vector<std::pair<int, int>> ranges;
    for (const int z : zones) {
        if (!ranges.empty() && ranges.back().second + 1 == z) {
            ranges.back().second = z;
        } else {
            ranges.emplace_back(z, z);
        }
    }
    std::string words = zones.size() == 1 ? "zone " : "zones ";
    std::size_t shown = 0;
    for (std::size_t k = 0; k < ranges.size() && k < kRangesShown; ++k) {
        const auto [first, last] = ranges[k];
        if (k > 0) words += k + 1 == ranges.size() ? " and " : ", ";
        words += std::to_string(first) + (last > first ? "-" + std::to_string(last) : "");
        shown += static_cast<std::size_t>(last - first + 1);
    }
    if (shown < zones.size()) words += " and " + std::to_string(zones.size() - shown) + " more";
    return words;
}

// The occupancy set of every zone 1..ZoneCount, [zone], as trip generation
// settles it at the start of the pass from the files the network read wrote
// (the zones' codes, "AddParam.txt", the default set 1); empty after a fatal
// error of "AddParam.txt". The demand state and the network's counts are put
// back as they were: the steps before the pass's trip generation (the paths,
// the land-use step) read them as the network read left them.
std::vector<std::uint8_t> ZoneOccupancySets(Context& ctx) {
    struct Kept {
        Context& ctx;
        DemandState demand = *ctx.demand;
        NetworkState& net = ctx.model.network;
        const int zones = net.ZoneCount, internal = ctx.model.InternalZoneCount;
        const double start = net.HighwayStartHour, end = net.HighwayEndHour;
        const std::string name = net.NetworkFileName;
        ~Kept() {
            *ctx.demand = std::move(demand);
            net.ZoneCount = zones;
            ctx.model.InternalZoneCount = internal;
            net.HighwayStartHour = start;
            net.HighwayEndHour = end;
            net.NetworkFileName = name;
        }
    } kept{ctx};
    DemandState& d = *ctx.demand;
    ReadControlFile(ctx);
    ReadZoneKinds(ctx);
    ZoneInputs inputs;
    ReadZonalValues(ctx, inputs);
    ApplyZoneCodes(ctx, inputs);
    if (ctx.params.AddParams == 'Y' && !ReadAddParam(ctx)) return {};
    d.AreaClass = AreaClassOf(ctx.params, d.UrbanSize);
    ApplyDefaultParameterSets(ctx);
    constexpr auto occupancyKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
    std::vector<std::uint8_t> sets(d.ZoneParameterSets.size(), 0);
    for (std::size_t z = 1; z < sets.size(); ++z) sets[z] = d.ZoneParameterSets[z][occupancyKind];
    return sets;
}

}  // namespace

bool CheckZoneOccupancySets(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // The auto trips of a modelled purpose are divided by the occupancy of the
    // zone's set alone as CheckRunParameters tells it (no vehicle trips, hour
    // adjustments or occupancy expressions; a run beyond its path building that
    // splits trips).
    if (p.HaltAtTimes == 'Y' || p.TripType == 'V' || p.LoadTraffic == 'N') return true;
    const bool adjusted = p.TripType == 'P' && p.DoHourAdjust == 'Y' && p.Full24 == 'N';
    if (p.Full24 != 'Y' && (adjusted || p.UserOccups == 'Y')) return true;
    const auto unusable = [&](std::size_t set, std::size_t purpose) {
        return p.DoPurpose[purpose] == 'Y' && !(p.Occupancy[set][purpose] > 0);
    };
    // Nothing is read while every set's occupancy of the modelled purposes is above 0.
    bool some = false;
    for (std::size_t set = 1; set <= static_cast<std::size_t>(kParameterSetCount) && !some; ++set) {
        for (std::size_t purpose = 1; purpose <= 8 && !some; ++purpose) some = unusable(set, purpose);
    }
    if (!some) return true;
    const std::vector<std::uint8_t> sets = ZoneOccupancySets(ctx);
    if (ctx.Stopped()) return false;
    for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
        for (std::size_t set = 1; set <= static_cast<std::size_t>(kParameterSetCount); ++set) {
            if (!unusable(set, purpose)) continue;
            std::vector<int> zones;
            for (std::size_t z = 1; z < sets.size(); ++z) {
                if (static_cast<std::size_t>(sets[z]) == set) zones.push_back(static_cast<int>(z));
            }
            if (zones.empty()) continue;
            const int n = static_cast<int>(purpose);
            return RefuseParameter(ctx, Id::Occupancy, {static_cast<int>(set), n, 0, 0},
                                   ZoneRanges(zones) + (zones.size() == 1 ? " takes" : " take") + " set " +
                                       std::to_string(set) + ", whose occupancy divides the auto trips of " +
                                       PurposeWords(ctx, purpose) + " (" +
                                       ElementValue(ctx, Id::DoPurpose, {n, 0, 0, 0}) + ")");
        }
    }
    return true;
}

}  // namespace kez
