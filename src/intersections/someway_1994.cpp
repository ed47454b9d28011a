// Some-way stop intersections by the 1994 method.
#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/gap_acceptance.h"
#include "intersections/someway_methods.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

namespace {

// Context text for the stops that RequirePositive raises.
constexpr const char* kStopDelay = "the stop-controlled delay";

bool CheckKeys1994(Context& ctx) {
    // The checks run in order and stop at the first key refused.
    return CheckLaneVolumeKey(ctx) && RequirePositive(ctx, ParameterKeyId::MinorRightFollow, kStopDelay) &&
           RequirePositive(ctx, ParameterKeyId::MajorLeftFollow, kStopDelay) &&
           RequirePositive(ctx, ParameterKeyId::MinorThroughFollow, kStopDelay) &&
           RequirePositive(ctx, ParameterKeyId::MinorLeftFollow, kStopDelay) &&
           RequirePositive(ctx, ParameterKeyId::UnSigPeriod, kStopDelay);
}

}  // namespace

void AnalyseSomeWay1994(DelayCall& call, int hour) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    double F = 0;
    // The analysis ends with no delay added when either check fails.
    if (!StopCapacityFloor(call, F) || !CheckKeys1994(ctx)) return;
    const double f = call.HourFraction(hour);
    const double pce = p.StopPCE;
    const double period = p.UnSigPeriod;
    SomeWayApproaches a(call, f);
    const IntersectionRecord& r = a.r;
    const int n = a.n;
    const auto G = [&a](int k) -> LaneGroupRecord& { return a.G(k); };
    const auto at = [](auto& v, int k) -> auto& { return At(v, k); };

    // 1. The speed-change part of the minor delays.
    for (int k = 1; k <= n; ++k) at(call.LaneGroupDelay, k) = at(a.minor, k) ? at(call.SpeedChangeDelay, k) : 0;
    // 2. Critical gaps; a multilane major street lengthens all but the minor right gap.
    const int M = a.MajorLanes();
    // Adds 0.5 to every critical gap except the minor right one.
    const double multilane = M > 1 ? 0.5 : 0;
    const double tcT = p.MinorThroughGap94 + multilane;
    const double tcR = p.MinorRightGap94;
    const double tcLmaj = p.MajorLeftGap94 + multilane;
    const double tcLmin = p.MinorLeftGap + multilane;

    // 4. Minor right turns.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        // j is kept in a.left, because steps 7 and 8 halve only that approach's right turns.
        const int j = at(a.left, k) = ApproachOnLeft(r, n, k);
        // Through per lane of the approach on the left, plus half its right turns.
        const double vc = j > 0 ? at(a.T, j) / at(a.lanes, j) + a.HalfRight(j) : 0;
        at(call.MinorRightCapacity, k) = PotentialCapacity(vc, tcR, p.MinorRightFollow, F);
        // Queue-free probability, clamped at 0. Example: R 100, pce 1.1 and capacity 550 give 1 -
        // 0.2 = 0.8.
        at(a.p0R, k) = std::max(0.0, 1 - at(a.R, k) * pce / at(call.MinorRightCapacity, k));
    }
    // 5, 6. Major left turns and the product of their queue-free probabilities.
    double P = 1;
    for (int k = 1; k <= n; ++k) {
        if (at(a.minor, k)) continue;
        const int j = OpposedBy(r, n, k);
        const double vc = j > 0 ? at(a.T, j) + at(a.R, j) : 0;
        const double c = at(call.MajorLeftCapacity, k) = PotentialCapacity(vc, tcLmaj, p.MajorLeftFollow, F);
        // KeepMajorLeftQueueFree receives P by reference. A false return ends the analysis here.
        if (!a.KeepMajorLeftQueueFree(ctx, k, std::max(0.0, 1 - at(a.L, k) * pce / c), P)) return;
    }
    // 7. Minor through: every major volume, half the right turns of the approach on the left.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        double vc = 0;
        for (int j = 1; j <= n; ++j) {
            if (at(a.minor, j)) continue;
            // The approach on the left contributes half its right turns; other major approaches
            // contribute all of theirs.
            vc += at(a.T, j) + at(a.L, j) + (j == at(a.left, k) ? a.HalfRight(j) : at(a.R, j));
        }
        // Scaled by the major lefts' probability P and floored at F.
        const double c = std::max(F, P * PotentialCapacity(vc, tcT, p.MinorThroughFollow, F));
        at(call.MinorThroughCapacity, k) = c;
        at(a.p0T, k) = std::max(0.0, 1 - at(a.T, k) * pce / c);
    }
    // 8. Minor left: the far right turns only on a two-lane major street, half the
    // opposing minor through and right traffic, and its queue-free probabilities.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        double vc = 0;
        for (int j = 1; j <= n; ++j) {
            if (at(a.minor, j)) continue;
            // Far right turns count only on a two-lane major street (M < 2). The approach on the
            // left always contributes its half.
            const double right = j == at(a.left, k) ? a.HalfRight(j) : (M < 2 ? at(a.R, j) : 0);
            vc += at(a.T, j) + at(a.L, j) + right;
        }
        double through = 1;
        double right = 1;
        // OpposingMinor returns 0 when there is no opposing minor approach, leaving through and
        // right at 1.
        const int o = a.OpposingMinor(k, through, right);
        if (o > 0) vc += at(a.T, o) / 2 + (M < 2 ? at(a.R, o) / 2 : 0);
        // The rank-4 adjustment applies to the combined through and major-left probability before
        // the right factor scales it.
        at(call.MinorLeftCapacity, k) =
            std::max(F, AdjustRank4Impedance(through * P) * right * PotentialCapacity(vc, tcLmin, p.MinorLeftFollow, F));
    }
    // 9. Delays.
    for (int k = 1; k <= n; ++k) {
        LaneGroupRecord& g = G(k);
        const double R = at(a.R, k);
        const double T = at(a.T, k);
        const double L = at(a.L, k);
        if (!at(a.minor, k)) {
            AddMajorLeftDelay(g, T, L, R, at(call.SpeedChangeDelay, k),
                              ControlDelay(pce * L, at(call.MajorLeftCapacity, k), period), f);
            continue;
        }
        const double cT = at(call.MinorThroughCapacity, k);
        const double cL = at(call.MinorLeftCapacity, k);
        const double cR = at(call.MinorRightCapacity, k);
        // Every control delay applies pce to the volume and uses the unsignalized period.
        const auto CD = [&](double v, double c) { return ControlDelay(pce * v, c, period); };
        double& delay = at(call.LaneGroupDelay, k);
        // Codes outside these cases add nothing beyond the speed-change delay.
        switch (g.Exclusive) {
            case '1':
            case 'o':
            case 'y': {
                const double c = SharedLaneCapacity({{T, cT}, {L, cL}, {R, cR}});
                delay += CD(T + L + R, c);
                break;
            }
            case '2':
            case '3':
            case 'O':
            case 'Y': {
                const MinorLanePair m = SplitMinorLanes(T, L, R, cT, cR, false);
                // The left-hand lane's capacity comes from LeftHandLaneCapacity rather than cT
                // alone.
                delay += WeightedDelay({{CD(m.A, m.cA), m.A}, {CD(m.B, LeftHandLaneCapacity(m, T, L, cT, cL)), m.B}});
                break;
            }
            case 'R': {
                const double c = SharedLaneCapacity({{T, cT}, {L, cL}});
                delay += WeightedDelay({{CD(R, cR), R}, {CD(T + L, c), T + L, 2}});
                break;
            }
            default:
                break;
        }
        // The lane group's delay, speed change included, is weighted by the hour fraction.
        g.Delay += delay * f;
    }
}

}  // namespace kez
