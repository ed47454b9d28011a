// Working values shared by the some-way methods.
#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/gap_acceptance.h"
#include "intersections/someway_methods.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

SomeWayApproaches::SomeWayApproaches(DelayCall& call, double volumeShare)
    : r(call.Scratch()), n(call.Scratch().NumberApproaches) {
    // The call's arrays must hold elements 1..n before the loop below writes them.
    call.SizeScratchArrays(n);
    const auto size = static_cast<std::size_t>(n) + 1;
    minor.assign(size, 0);
    lanes.assign(size, 1);
    left.assign(size, 0);
    // The queue-free probabilities start at 0 and are set only for the movements that the method's
    // steps reach.
    for (auto* v : {&R, &T, &L, &p0R, &p0T, &p0L}) v->assign(size, 0.0);
    const double oneLane = call.ctx.params.OneLaneOfVolume;
    for (int k = 1; k <= n; ++k) {
        const LaneGroupRecord& g = G(k);
        At(minor, k) = IsSignedCode(g.Exclusive);
        // The lane count comes from the saturation flow measured in OneLaneOfVolume units.
        At(lanes, k) = LaneCount(g.Saturation, oneLane);
        // A volumeShare of 0 zeroes every volume while keeping the flags and lanes.
        At(R, k) = g.Right * volumeShare;
        At(T, k) = g.Through * volumeShare;
        At(L, k) = g.Left * volumeShare;
        for (auto* c : {&call.MajorLeftCapacity, &call.MinorRightCapacity, &call.MinorThroughCapacity,
                        &call.MinorLeftCapacity}) {
            At(*c, k) = 0;
        }
    }
}

int SomeWayApproaches::MajorLanes() const {
    // Starting at 1 keeps the result at least 1, even with no major approach.
    int M = 1;
    for (int k = 1; k <= n; ++k) {
        if (!At(minor, k)) M = std::max(M, At(lanes, k));
    }
    return M;
}

double SomeWayApproaches::HalfRight(int j) const { return RightTurnsFree(G(j).Exclusive) ? 0.0 : At(R, j) / 2; }

bool SomeWayApproaches::KeepMajorLeftQueueFree(Context& ctx, int k, double p0, double& P) {
    // The shared-lane correction applies only to a single lane without a left-turn lane. A refused
    // S5 or S6 returns false before p0L or P changes.
    if (At(lanes, k) == 1 && !LeftTurnLane(G(k).Exclusive)) {
        const ParameterStore& p = ctx.params;
        if (!RequirePositive(ctx, ParameterKeyId::S5, "the shared-lane queue of the major street") || !RequirePositive(ctx, ParameterKeyId::S6, "the shared-lane queue of the major street")) return false;
        p0 = SharedLaneLeftQueueFree(p0, At(T, k), At(R, k), p.S5, p.S6);
    }
    At(p0L, k) = p0;
    P *= p0;
    return true;
}

int SomeWayApproaches::OpposingMinor(int k, double& through, double& right) {
    // Only minor approaches are considered. When o is 0, through and right keep the caller's
    // values.
    const int o = OpposedBy(r, n, k, &minor);
    if (o > 0) {
        through = At(p0T, o);
        right = At(p0R, o);
    }
    return o;
}

void AddMajorLeftDelay(LaneGroupRecord& g, double T, double L, double R, double scd, double leftDelay, double f) {
    // For example, L 50 of a total of 500, with scd 2, leftDelay 18 and f 1, adds 0.1 * 20 = 2.
    if (L > 0) g.Delay += L / (T + L + R) * (scd + leftDelay) * f;
}

MinorLanePair SplitMinorLanes(double T, double L, double R, double cT, double cR, bool leftInOwnLane) {
    MinorLanePair m{};
    m.s = RightLaneThroughShare(T, L, R, cT, cR, leftInOwnLane);
    // The right-hand lane takes R plus the share s of the through traffic, and the left-hand lane
    // takes L plus the rest of it.
    m.A = R + m.s * T;
    m.B = L + (1 - m.s) * T;
    m.cA = SharedLaneCapacity({{m.s * T, cT, 0.5}, {R, cR}});
    return m;
}

double LeftHandLaneCapacity(const MinorLanePair& lanes, double T, double L, double cT, double cL) {
    return SharedLaneCapacity({{(1 - lanes.s) * T, cT, 0.5}, {L, lanes.B > 0 ? cT : cL}});
}

double SharedLaneLeftQueueFree(double p0, double T, double R, double S5, double S6) {
    const double load = T / S5 + R / S6;
    if (load >= 1) return p0 < 1 ? 0 : 1;
    // For example, p0 0.8 with load 0.5 gives 1 - 0.2 / 0.5 = 0.6.
    return std::clamp(1 - (1 - p0) / (1 - load), 0.0, 1.0);
}

}  // namespace kez
