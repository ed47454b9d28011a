// Roundabout entries.
#include "intersections/roundabout.h"

#include <algorithm>
#include <cmath>

#include "intersections/delay_keys.h"
#include "intersections/gap_acceptance.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

namespace {

// At this circulating flow an entry has only its floor capacity.
constexpr double kSaturatedCirculation = 4800;

// The share of an entry lane's vehicles that must stop.
double MustStop(double capacity, double follow) { return std::max(0.0, 1 - capacity * follow / 3600); }

}  // namespace

// From 4800 veh/h of circulation on, only F remains. Otherwise the gap formula applies, floored at
// F. With vc=0 it gives 3600/tf, which is 1200 for tf=3.
double RoundaboutEntryCapacity(double vc, double tc, double tf, double h, double F) {
    if (vc >= kSaturatedCirculation) return F;
    const double c = 3600 / tf * (1 - (h * vc / 3600 - tf * std::exp(-vc / 1200) * vc / 7200)) *
                     std::exp(-vc * (tc - h) / 3600);
    return std::max(F, c);
}

RoundaboutEntry RoundaboutEntryCapacities(const ParameterStore& p, char code, int circulating, double vc, double F) {
    const double h = p.IntraBunchHeadway;
    RoundaboutEntry e;
    // On a two-lane entry, the right lane meets only the CirculatingSplit share of the flow, while
    // the left lane meets all of it.
    if (code == 'O') {
        const double split = vc * p.CirculatingSplit;
        // With one circulating lane, both entry lanes use the single-lane gap and follow-up.
        if (circulating < 2) {
            e.right = RoundaboutEntryCapacity(split, p.LaneGap1RA, p.LaneFollow1RA, h, F);
            e.through = RoundaboutEntryCapacity(vc, p.LaneGap1RA, p.LaneFollow1RA, h, F);
        } else {
            e.right = RoundaboutEntryCapacity(split, p.RLaneGapRA, p.RLaneFollowRA, h, F);
            e.through = RoundaboutEntryCapacity(vc, p.LLaneGapRA, p.LLaneFollowRA, h, F);
        }
    } else if (circulating < 2) {
        e.right = RoundaboutEntryCapacity(vc, p.LaneGap1RA, p.LaneFollow1RA, h, F);
    } else {
        e.right = RoundaboutEntryCapacity(vc, p.RLaneGapRA, p.RLaneFollowRA, h, F);
    }
    return e;
}

double RoundaboutEntryDelay(const ParameterStore& p, char code, double R, double cR, double cT, double scd, double T) {
    // One lane: its control delay plus the speed-change delay of the share of vehicles that must
    // stop.
    if (code == 'o') return ControlDelay(R, cR, T) + scd * MustStop(cR, p.RLaneFollowRA);
    // Two lanes: the entry flow splits in the ratio of the lane capacities.
    const double share = cR / (cT + cR);
    return share * ControlDelay(R * share, cR, T) + (1 - share) * ControlDelay(R * (1 - share), cT, T) +
           scd * (share * MustStop(cR, p.RLaneFollowRA) + (1 - share) * MustStop(cT, p.LLaneFollowRA));
}

// The follow-ups are checked in order, and the first failing one ends the chain.
bool CheckRoundaboutKeys(Context& ctx) {
    return RequirePositive(ctx, ParameterKeyId::LaneFollow1RA, "the roundabout delay") &&
           RequirePositive(ctx, ParameterKeyId::RLaneFollowRA, "the roundabout delay") &&
           RequirePositive(ctx, ParameterKeyId::LLaneFollowRA, "the roundabout delay");
}

}  // namespace kez
