// Some-way stop intersections by the 1985 method.
#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/gap_acceptance.h"
#include "intersections/someway_methods.h"
#include "model/context.h"

namespace kez {

namespace {

// The right-turn gap adjustment of an arrival type.
double ProgressionGapAdjustment(char code) {
    // Arrival types 1 and 2 lengthen the critical gap, 4 to 6 shorten it, and any other code
    // leaves it unchanged.
    switch (code) {
        case '1':
            return 1.0;
        case '2':
            return 0.5;
        case '4':
            return -0.5;
        case '5':
        case '6':
            return -1.0;
        default:
            return 0;
    }
}

}  // namespace

void AnalyseSomeWay1985(DelayCall& call, int hour) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    double F = 0;
    // F is the capacity floor. Either check failing ends the analysis with no delay added.
    if (!StopCapacityFloor(call, F) || !CheckLaneVolumeKey(ctx)) return;
    const double f = call.HourFraction(hour);
    const double pce = p.StopPCE;
    SomeWayApproaches a(call, f);
    const IntersectionRecord& r = a.r;
    const int n = a.n;
    const auto G = [&a](int k) -> LaneGroupRecord& { return a.G(k); };
    const auto at = [](auto& v, int k) -> auto& { return At(v, k); };
    std::vector<double> halfR(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<double> impedance(static_cast<std::size_t>(n) + 1, 0.0);

    // 1, 2. Lanes (M over every approach) and the harmonic mean speed of the major
    // approaches, which lengthens the gaps.
    int M = 1;
    double inverseSpeeds = 0;
    int majors = 0;
    for (int k = 1; k <= n; ++k) {
        M = std::max(M, at(a.lanes, k));
        // Minor approaches start from their speed-change delay; major approaches start from zero.
        at(call.LaneGroupDelay, k) = at(a.minor, k) ? at(call.SpeedChangeDelay, k) : 0;
        if (!at(a.minor, k)) {
            // A zero approach speed falls back to the network's system speed.
            const double speed = G(k).Speed != 0 ? G(k).Speed : ctx.model.network.SystemSpeed;
            inverseSpeeds += 1 / speed;
            ++majors;
        }
    }
    // Harmonic mean of major speeds. Example: 40 and 60 give 48, so speedShare is (48 - 30) / 25 =
    // 0.72.
    const double u = majors / inverseSpeeds;
    const double speedShare = u >= 55 ? 1.0 : (u > 30 ? (u - 30) / 25 : 0.0);
    const double multilane = M > 1 ? 0.5 : 0;
    const double tcR = p.MinorRightGap + speedShare;
    const double tcT = p.MinorThroughGap + 1.5 * speedShare + multilane;
    const double tcL = p.MajorLeftGap + 0.5 * speedShare + multilane;

    // 3. Passenger-car volumes of the hour (major through and right turns as counted).
    for (int k = 1; k <= n; ++k) {
        // Minor right and through turns and every left turn become passenger cars. Major through
        // and right volumes stay as counted.
        if (at(a.minor, k)) at(a.R, k) *= pce, at(a.T, k) *= pce;
        at(a.L, k) *= pce;
    }
    // 4. Minor right turns.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        const int j = ApproachOnLeft(r, n, k);
        double base = 0;
        if (j > 0) {
            // With NDivideRight 'Y', the conflicting through volume is per lane of the approach on
            // the left.
            base = p.NDivideRight == 'Y' ? at(a.T, j) / at(a.lanes, j) : at(a.T, j);
            // Half of that approach's right turns conflict too. The same half is taken off the
            // minor through conflict in step 6.
            at(halfR, k) = at(a.R, j) / 2;
        }
        at(call.MinorRightCapacity, k) =
            PotentialCapacity1985(base + at(halfR, k), tcR + ProgressionGapAdjustment(G(k).Progression), F);
    }
    // 5. Major left turns and their impedances.
    for (int k = 1; k <= n; ++k) {
        if (at(a.minor, k)) continue;
        const int j = OpposedBy(r, n, k);
        // An unopposed major left conflicts with no volume.
        const double vc = j > 0 ? at(a.T, j) + at(a.R, j) : 0;
        at(call.MajorLeftCapacity, k) = PotentialCapacity1985(vc, tcL, F);
        at(impedance, k) = Impedance1985(at(a.L, k), at(call.MajorLeftCapacity, k));
    }
    // 6. Minor through, which the minor left turns share.
    double majorVolume = 0;
    double impedances = 1;
    for (int j = 1; j <= n; ++j) {
        if (at(a.minor, j)) continue;
        majorVolume += at(a.T, j) + at(a.R, j) + at(a.L, j);
        // The minor through capacity is scaled by the product of every major left impedance.
        impedances *= at(impedance, j);
    }
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        // Floored at F.
        at(call.MinorThroughCapacity, k) =
            std::max(F, PotentialCapacity1985(majorVolume - at(halfR, k), tcT, F) * impedances);
    }
    // 7. Delays.
    for (int k = 1; k <= n; ++k) {
        LaneGroupRecord& g = G(k);
        const double R = at(a.R, k);
        const double T = at(a.T, k);
        const double L = at(a.L, k);
        if (!at(a.minor, k)) {
            // Major approaches add their left delay through AddMajorLeftDelay and skip the minor
            // lane cases.
            AddMajorLeftDelay(g, T, L, R, at(call.SpeedChangeDelay, k), StopDelay1985(L, at(call.MajorLeftCapacity, k)), f);
            continue;
        }
        const double cT = at(call.MinorThroughCapacity, k);
        const double cR = at(call.MinorRightCapacity, k);
        double& delay = at(call.LaneGroupDelay, k);
        // Codes outside these cases add nothing beyond the speed-change delay.
        switch (g.Exclusive) {
            case '1':
            case 'y':
                delay += StopDelay1985(R + T + L, SharedLaneCapacity({{T + L, cT, 2}, {R, cR}}));
                break;
            case '2':
            case '3':
            case 'O':
            case 'Y':
            case 'o': {
                const MinorLanePair m = SplitMinorLanes(T, L, R, cT, cR, false);
                delay += WeightedDelay({{StopDelay1985(m.A, m.cA), m.A}, {StopDelay1985(m.B, cT), m.B}});
                break;
            }
            case 'R':
                delay += WeightedDelay({{StopDelay1985(R, cR), R}, {StopDelay1985(T + L, cT), T + L, 2}});
                break;
            default:
                break;
        }
        // The lane group's delay, speed change included, is weighted by the hour fraction.
        g.Delay += delay * f;
    }
}

}  // namespace kez
