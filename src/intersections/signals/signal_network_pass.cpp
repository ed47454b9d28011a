// The network pass of the 2000-10 signalized method: the incremental delay of every
// lane group, which needs the degree of saturation of the upstream signal of the
// same hour.
#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/signals/signal_2000.h"
#include "intersections/signals/signal_formulas.h"
#include "model/context.h"
#include "model/tables/od_rows.h"

namespace kez {

namespace {

// The degree of saturation of the movement of upstream node u that runs in the
// phase slot of u's approach on `link` (the last match counts); -1 without an
// upstream signal.
double UpstreamX(DelayCall& call, int u, int tc, int link) {
    // Returns -1 for a node outside the record table or one without a record, so that upstream
    // filtering treats it as having no signal.
    const auto& records = call.ctx.model.Intersections;
    if (u < 1 || static_cast<std::size_t>(u) >= records.size() || records[static_cast<std::size_t>(u)] == nullptr)
        return -1;
    const IntersectionRecord& r = *records[static_cast<std::size_t>(u)];
    // Also returns -1 when the upstream node has no positive cycle, at most one approach, or no
    // work block from its own node pass.
    if (!(r.CycleLength > 0) || r.NumberApproaches <= 1 || !call.HasWorkBlock(u)) return -1;
    const auto& work = call.WorkBlock(u);
    // Bounded by all three sizes so that neither r.App nor work is read past its end.
    const int n = std::min({r.NumberApproaches, static_cast<int>(r.App.size()) - 1, static_cast<int>(work.size()) - 1});
    for (int i = 1; i <= n; ++i)
        if (r.App[static_cast<std::size_t>(i)].Approach == link) tc = r.App[static_cast<std::size_t>(i)].ThroughCode;
    double X = 0;
    for (int i = 1; i <= n; ++i) {
        const LaneGroupRecord& a = r.App[static_cast<std::size_t>(i)];
        // X is that of the last other approach in the same slot, or 0 when none shares it.
        if (a.Approach != link && a.ThroughCode == tc) X = work[static_cast<std::size_t>(i)].VolumeToCapacity;
    }
    return X;
}

}  // namespace

void SignalNetworkPass2000(DelayCall& call, int hour, bool freeFlow) {
    // Works from the greens, degrees of saturation and LeftGroup links that the node pass stored
    // in the work block. Without a block it adds nothing.
    if (!CheckSignalKeys(call)) return;
    const ParameterStore& p = call.ctx.params;
    IntersectionRecord& r = call.Scratch();
    if (!call.HasWorkBlock(call.CurrentNode)) return;
    auto& work = call.WorkBlock(call.CurrentNode);
    const double f = call.HourFraction(hour);
    const int NA = r.NumberApproaches;
    // Bounded by the record and the block, like UpstreamX.
    const int count = std::min({r.NumberLaneGroups, static_cast<int>(work.size()) - 1, static_cast<int>(r.App.size()) - 1});
    call.SizeScratchArrays(count);
    auto& d2 = call.LaneGroupDelay;
    // Split-off left groups (g > NA) carry their left volume only.
    auto volume = [&](int g) {
        const LaneGroupRecord& a = r.App[static_cast<std::size_t>(g)];
        return (g <= NA ? (a.Right + a.Through) * f : 0.0) + work[static_cast<std::size_t>(g)].LeftVolume;
    };
    for (int g = 1; g <= count; ++g) {
        const auto G = static_cast<std::size_t>(g);
        const LaneGroupWorkRecord& w = work[G];
        const LaneGroupRecord& a = r.App[G];
        d2[G] = 0;
        // Groups without green, without a lane or with zero X keep zero delay.
        if (w.GreenTime <= 0 || w.LaneCount == 0 || w.VolumeToCapacity <= 0) continue;
        const double X = w.VolumeToCapacity;
        const double k = IncrementalDelayCalibration(p, X, r.UnitExtension);
        // The upstream X is -1 when there is no upstream signal.
        const double I = UpstreamFilteringFromX(p, UpstreamX(call, a.UpStreamNode, a.ThroughCode, a.UpStreamLink));
        // An exclusive protected left with a valid parent also serves the parent's permitted-left
        // capacity and uses the other power for X > 1.
        const bool protectedLeft = w.LaneCode == 'E' && w.ProtectedLeft == 'Y' && w.ParentGroup > 0 &&
                                   w.ParentGroup < static_cast<int>(work.size());
        double v = 0, Xp = X;
        if (protectedLeft) {
            v = w.LeftVolume + work[static_cast<std::size_t>(w.ParentGroup)].PermittedLeftCapacity;
            if (Xp > 1) Xp = SafePower(Xp, p.MoreXPower97);
        } else {
            v = volume(g);
            if (Xp > 1) Xp = SafePower(Xp, p.MoreXPower);
        }
        if (v <= 0) continue;
        // Free flow zeroes the degree of saturation but keeps the capacity v / X.
        if (freeFlow) Xp = 0;
        // v / X is the group's capacity. Example: v 500 and X 0.8 give 625.
        d2[G] = IncrementalDelay(p.OverFlowPeriod, Xp, k, I, v / X, p.StoppedFactor);
    }
    const bool penalties = p.LeftTurnPenalties == 'Y';
    for (int g = 1; g <= std::min(NA, count); ++g) {
        const auto G = static_cast<std::size_t>(g);
        LaneGroupRecord& a = r.App[G];
        const int l = work[G].LeftGroup;
        // A missing or out-of-range left group counts as none.
        if (l <= 0 || l > count) {
            a.Delay += f * d2[G];
            if (penalties) {
                a.DelayL += f * d2[G];
                a.DelayTR += f * d2[G];
            }
            continue;
        }
        const auto Lg = static_cast<std::size_t>(l);
        const double own = volume(g);
        const double wsum = own + work[Lg].LeftVolume;
        // Volume-weighted as in AccumulateDelays, with a 2:1 fallback when both volumes are zero.
        a.Delay += wsum > 0 ? f * (own * d2[G] + work[Lg].LeftVolume * d2[Lg]) / wsum : f * (2 * d2[G] + d2[Lg]) / 3;
        if (penalties) {
            a.DelayL += f * d2[Lg];
            a.DelayTR += f * d2[G];
        }
    }
}

}  // namespace kez
