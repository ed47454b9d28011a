// All-way stop intersections.
#include "intersections/all_way_stop.h"

#include <algorithm>
#include <cmath>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

namespace {

// The working values of one approach.
struct AllWayApproach {
    // Lane count from the approach's lane code, set by SplitLanes; it decides which of q, x and
    // the occupancy probabilities are used.
    int lanes = 1;
    // Entries 1..lanes are used and entry 0 stays 0, so the lane index matches the code's 1-based
    // numbering.
    std::array<double, 4> q{};  // lane volumes 1..3, veh/h
    // The hour's left, through, right and total volumes, already scaled by the hour share and any
    // passenger-car equivalent.
    double L = 0, T = 0, R = 0, V = 0;
    int opposing = 0;
    double hv = 0;
    // Each lane's service time times its volume, capped at 1 in Occupancy.
    std::array<double, 4> x{};  // lane utilisation
    double LO = 0, RO = 0;      // left- and right-turn occupancy
    // Chances that exactly one, two or three lanes are occupied, with the lanes treated as
    // independent.
    double P1 = 0, P2 = 0, P3 = 0;
    // W is the wait added by other occupied lanes, h the service time without conflict, Pc the
    // chance some conflicting approach is occupied, and m the time added when one is.
    double W = 0, h = 0, Pc = 0, m = 0;
    double S = 0;  // service time, hours per vehicle
    double conflictAddition = 0;
    // Chance that at least one lane is occupied: for two lanes P1 + P2 = 1 - (1 - x1)(1 - x2), and
    // for three lanes P2 is defined so that the sum is 1 minus all three being empty.
    double occupied() const { return P1 + P2 + P3; }
};

// Lanes and lane volumes by the approach's code.
void SplitLanes(AllWayApproach& a, char code) {
    const double L = a.L, T = a.T, R = a.R, V = a.V;
    // Two lanes: a left volume above half the total takes lane 1 alone, else a right volume above
    // half takes lane 2 alone, else the volume is split evenly; for example L 300, T 100, R 100
    // gives lanes 300 and 200.
    switch (code) {
        case '2':
        case 'O':
        case 'Y':
            a.lanes = 2;
            if (L > V / 2) {
                a.q = {0, L, T + R, 0};
            } else if (R > V / 2) {
                a.q = {0, L + T, R, 0};
            } else {
                a.q = {0, V / 2, V / 2, 0};
            }
            break;
        case '3': {
            a.lanes = 3;
            // The through-right lanes share their traffic at least evenly.
            const double d = R < (T + R) / 2 ? (T + R) / 2 - R : 0;
            a.q = {0, L, T - d, R + d};
            break;
        }
        // Left and through share lane 1 and right has lane 2.
        case 'R':
            a.lanes = 2;
            a.q = {0, L + T, R, 0};
            break;
        default:  // '1', 'o', 'y'
            a.lanes = 1;
            a.q = {0, V, 0, 0};
            break;
    }
}

// Picks the conflict addition by the lane code, grouping the codes as SplitLanes does.
double ConflictAddition(const AllWayWaitHours& w, char code) {
    switch (code) {
        case '2':
        case 'O':
        case 'Y':
            return w.CAddUnit2;
        case '3':
            return w.CAddUnit3;
        case 'R':
            return w.CAddUnitE;
        default:
            return w.CAddUnitS;
    }
}

void Occupancy(AllWayApproach& a) {
    const int n = a.lanes;
    // Utilisation uses the service time of the previous sweep, or UnitWait on the first pass.
    for (int k = 1; k <= n; ++k) a.x[static_cast<std::size_t>(k)] = std::min(1.0, a.S * a.q[static_cast<std::size_t>(k)]);
    const double x1 = a.x[1], x2 = a.x[2], x3 = a.x[3];
    const auto last = static_cast<std::size_t>(n);
    // Left occupancy is the left-turn part of lane 1's utilisation and right occupancy the
    // right-turn part of the last lane's; an x above 0 implies a non-zero lane volume, so the
    // division has a non-zero divisor.
    a.LO = x1 > 0 ? a.L / a.q[1] * x1 : 0;
    a.RO = a.x[last] > 0 ? a.x[last] * a.R / a.q[last] : 0;
    if (n == 1) {
        a.P1 = x1;
        a.P2 = a.P3 = 0;
    } else if (n == 2) {
        a.P1 = x1 * (1 - x2) + x2 * (1 - x1);
        a.P2 = x1 * x2;
        a.P3 = 0;
    } else {
        a.P1 = x1 * (1 - x2) * (1 - x3) + x2 * (1 - x1) * (1 - x3) + x3 * (1 - x1) * (1 - x2);
        a.P3 = x1 * x2 * x3;
        a.P2 = 1 - (a.P1 + a.P3 + (1 - x1) * (1 - x2) * (1 - x3));
    }
}

}  // namespace

void AnalyseAllWayStop(DelayCall& call, int hour, bool freeFlow) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    const char formula = p.AllWayDelayF;
    // Checked before any record is touched, so a refused key leaves the group delays unchanged.
    if (p.AllWayIterations < 1) {
        RefuseParameter(ctx, ParameterKeyId::AllWayIterations, "the all-way stop delay is worked out in 1 or more iterations");
        return;
    }
    // The '7' formula divides by UnSigPeriod.
    if (formula == '7' && !RequirePositive(ctx, ParameterKeyId::UnSigPeriod, "the 2000 all-way stop formula")) return;
    IntersectionRecord& r = call.Scratch();
    const int n = r.NumberApproaches;
    // Sizing must come before LaneGroupDelay and the other per-group arrays are written below.
    call.SizeScratchArrays(n);
    const auto G = [&r](int i) -> LaneGroupRecord& { return r.App[static_cast<std::size_t>(i)]; };
    const AllWayWaitHours& w = call.waits;
    const double f = call.HourFraction(hour);
    const double baseHV = ctx.model.network.BaseHVProportion;
    // Free flow gives zero volumes; 'M' and '4' also weight by StopPCE, so with f 0.1, StopPCE 1.2
    // and a left volume of 1000, L becomes 120.
    const double volumeShare = (freeFlow ? 0 : f) * (formula == 'M' || formula == '4' ? p.StopPCE : 1);
    std::vector<AllWayApproach> a(static_cast<std::size_t>(n) + 1);
    std::vector<double> DL(a.size(), 0.0), DTR(a.size(), 0.0);
    const auto A = [&a](int i) -> AllWayApproach& { return a[static_cast<std::size_t>(i)]; };

    // 1, 2. Speed-change delay, heavy shares of the period volumes, the hour's lanes.
    for (int i = 1; i <= n; ++i) {
        const LaneGroupRecord& g = G(i);
        AllWayApproach& ai = A(i);
        const auto ii = static_cast<std::size_t>(i);
        // Every delay starts from the speed-change delay, and the hour's delays are added on top
        // of it.
        call.LaneGroupDelay[ii] = DL[ii] = DTR[ii] = call.SpeedChangeDelay[ii];
        const double volume = g.Left + g.Right + g.Through;
        const double total = g.TotalBase + volume;
        // Heavy share mixes the group's own share over its volume with the network base share over
        // TotalBase; for example 0.1 over 900 and 0.02 over 100 gives 92 / 1000 = 0.092.
        ai.hv = total > 0 ? (g.HVProportion * volume + baseHV * g.TotalBase) / total : 0;
        ai.S = w.UnitWait;
        ai.L = g.Left * volumeShare;
        ai.T = g.Through * volumeShare;
        ai.R = g.Right * volumeShare;
        ai.V = ai.L + ai.T + ai.R;
        SplitLanes(ai, g.Exclusive);
        ai.conflictAddition = ConflictAddition(w, g.Exclusive);
        // Only the first approach whose Approach equals Opposing[0] is taken.
        for (int k = 1; k <= n; ++k) {
            if (G(k).Approach == g.Opposing[0]) {
                ai.opposing = k;
                break;
            }
        }
    }
    const AllWayApproach none;  // the missing opposing approach
    const auto opposite = [&](int i) -> const AllWayApproach& {
        const int o = A(i).opposing;
        return o > 0 ? A(o) : none;
    };
    // The heavy-vehicle addition of the 2000 formula, entered in seconds.
    const double hvWait = formula == '7' ? p.HVAllWayFact / 3600 : 0;

    // 3. Passes of three sweeps, each sweep over every approach from the sweep before.
    for (int pass = 0; pass < p.AllWayIterations; ++pass) {
        for (int i = 1; i <= n; ++i) Occupancy(A(i));
        for (int i = 1; i <= n; ++i) {
            AllWayApproach& ai = A(i);
            const AllWayApproach& o = opposite(i);
            ai.W = (ai.P2 + ai.P3) * w.SLaneWait + o.P1 * w.OppLaneWait1 + (o.P2 + o.P3) * w.OppLaneWait2;
            // Turn terms add SLeftWait or SRightWait when only one of the two facing approaches is
            // turning that way, and OSLeftWait or OSRightWait when both are.
            ai.h = w.UnitWait + ((1 - ai.LO) * o.LO + (1 - o.LO) * ai.LO) * w.SLeftWait + ai.LO * o.LO * w.OSLeftWait +
                   ((1 - ai.RO) * o.RO + (1 - o.RO) * ai.RO) * w.SRightWait + ai.RO * o.RO * w.OSRightWait +
                   ai.W * ai.Pc + w.MoveUpBase + ai.lanes * w.MoveUpLane + ai.hv * hvWait;
        }
        for (int i = 1; i <= n; ++i) {
            AllWayApproach& ai = A(i);
            double worst = 0;
            double free = 1;
            for (int k = 1; k <= n; ++k) {
                // Approaches sharing the ThroughCode, including this approach itself, are not
                // conflicting; with none conflicting, Pc is 0 and m is only the conflict addition.
                if (G(k).ThroughCode == G(i).ThroughCode) continue;
                worst = std::max(worst, A(k).h);
                // Conflicting approaches are treated as independent: occupied chances of 0.3 and
                // 0.5 give free 0.35 and Pc 0.65.
                free *= 1 - A(k).occupied();
            }
            ai.Pc = 1 - free;
            ai.m = worst + ai.conflictAddition;
            ai.S = ai.h + ai.Pc * ai.m;
        }
    }

    // 4-6. Lane delays, the approach delay, the hour's share.
    for (int i = 1; i <= n; ++i) {
        AllWayApproach& ai = A(i);
        const auto ii = static_cast<std::size_t>(i);
        call.AllWayServiceTime[ii] = ai.S;
        std::array<double, 4> d{};
        for (int k = 1; k <= ai.lanes; ++k) {
            const double q = ai.q[static_cast<std::size_t>(k)];
            // Not capped here, unlike in Occupancy, so x can exceed 1 in the delay formulas.
            const double x = ai.S * q;
            double& dk = d[static_cast<std::size_t>(k)];
            if (formula == '4') {
                // The exponent is capped at 20 so the delay stays finite for large x.
                dk = std::exp(std::min(20.0, p.DelayCoeff * x));
            } else if (formula == '7') {
                const double Tu = p.UnSigPeriod;
                dk = 3600 * (ai.S - w.MoveUpBase - ai.lanes * w.MoveUpLane) +
                     900 * Tu * ((x - 1) + std::sqrt((x - 1) * (x - 1) + 3600 * ai.S * x / (450 * Tu)));
            } else if (formula == 'M') {
                // Service time h - W Pc without conflict, m + h + W (1 - Pc) with it.
                const double serviceA = ai.h - ai.W * ai.Pc;
                const double serviceB = ai.m + ai.h + ai.W * (1 - ai.Pc);
                const double E2 = (1 - ai.Pc) * serviceA * serviceA + ai.Pc * serviceB * serviceB;
                double lambda = q;
                double rho = x;
                double excess = 0;
                // Above x 0.9 the queue term is computed at rho 0.9 and the excess arrivals add 50
                // times E2; for example S 0.002 h and q 500 give x 1.0, lambda 450 and excess 50.
                if (x > 0.9) {
                    excess = q - 0.9 / ai.S;
                    lambda = 0.9 / ai.S;
                    rho = 0.9;
                }
                dk = 3600 * (ai.S + lambda * E2 / (2 * (1 - rho)) + 50 * excess * E2);
            }
        }
        const double V = ai.V;
        // A formula letter without a branch leaves every dk at 0, so only the speed-change delay
        // remains.
        if (ai.lanes == 1) {
            call.LaneGroupDelay[ii] += d[1];
        } else if (ai.lanes == 2) {
            // Lane delays are weighted by lane volume, or averaged plainly when the approach has
            // no volume.
            call.LaneGroupDelay[ii] += V > 0 ? (d[1] * ai.q[1] + d[2] * ai.q[2]) / V : (d[1] + d[2]) / 2;
            // Separate left and through-right delays are kept only when lane 1 carries nothing but
            // left turns, or there is no through traffic.
            if (p.LeftTurnPenalties == 'Y' && (ai.T == 0 || ai.q[1] == ai.L)) {
                DL[ii] += d[1];
                DTR[ii] += d[2];
            }
        } else {
            call.LaneGroupDelay[ii] +=
                V > 0 ? (d[1] * ai.q[1] + d[2] * ai.q[2] + d[3] * ai.q[3]) / V : (d[1] + d[2] + d[3]) / 3;
            // Lane 1 gives the left delay and lanes 2 and 3, weighted by volume, give the
            // through-right delay.
            if (p.LeftTurnPenalties == 'Y' && V > 0) {
                DL[ii] += d[1];
                const double throughRight = ai.q[2] + ai.q[3];
                if (throughRight > 0) DTR[ii] += (d[2] * ai.q[2] + d[3] * ai.q[3]) / throughRight;
            }
        }
        LaneGroupRecord& g = G(i);
        // Hour values are weighted by the hour fraction, so summing over the analysed hours gives
        // the period delay.
        g.Delay += call.LaneGroupDelay[ii] * f;
        g.DelayL += DL[ii] * f;
        g.DelayTR += DTR[ii] * f;
    }
}

}  // namespace kez
