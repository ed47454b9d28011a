// The closed formulas of the signalized methods.
#include "intersections/signals/signal_formulas.h"

#include <algorithm>
#include <cmath>

#include "intersections/delay_call.h"
#include "model/model_state.h"
#include "model/tables/od_rows.h"
#include "params/parameter_store.h"

namespace kez {

namespace {

// e^x, 0 when it cannot be computed.
double SafeExp(double x) {
    // An exponent too large for a double gives infinity here, and the isfinite test turns it into
    // 0, as it does a not-a-number argument.
    const double y = std::exp(x);
    return std::isfinite(y) ? y : 0.0;
}

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) {
    // Besides a zero divisor, a tiny divisor that overflows the quotient to infinity, or any
    // not-a-number input, also yields 0.
    const double q = b != 0 ? a / b : 0.0;
    return std::isfinite(q) ? q : 0.0;
}

}  // namespace

int ArrivalTypeIndex(char progression) {
    // For example '5' gives 5, while '0', ' ' or '7' fall back to 3, so index 0 of the
    // arrival-type rows is never produced.
    return progression >= '1' && progression <= '6' ? progression - '0' : 3;
}

double LeftTurnEquivalent(const ParameterStore& p, double v, int a, int b, int opposingLanes) {
    // n indexes the lane dimension directly, so only rows 1..3 are read: 0 or negative lanes take
    // row 1, and four or more take row 3.
    const int n = std::clamp(opposingLanes, 1, 3);
    const auto& E = p.LeftTurnEquivalents[static_cast<std::size_t>(a != 0)][static_cast<std::size_t>(b != 0)]
                                         [static_cast<std::size_t>(n)];
    const auto& x = p.OpposingFlowPoints;
    // The segment index comes from v / 200: v = 500 gives i = 2, which interpolates between points
    // 2 and 3. Negative v gives 0, and v of 1200 or more returns the last tabulated value E[6].
    const int i = v < 1200 ? std::max(0, static_cast<int>(v / 200)) : 6;
    if (i >= 6) return E[6];
    const auto u = static_cast<std::size_t>(i);
    const double span = x[u + 1] - x[u];
    // The negated test also catches a not-a-number span; equal neighbouring points return the
    // lower point's value unchanged.
    if (!(span != 0)) return E[u];
    return E[u] + (E[u + 1] - E[u]) * (v - x[u]) / span;
}

double LeftTurnEquivalent2000(const ParameterStore& p, double vo, bool exclusive, int opposingLanes) {
    const double tf = exclusive ? p.FollowUpE : p.FollowUpS;
    // Without a follow-up time the gap formula has no meaning, so the equivalent is returned as
    // IdealSat97 itself.
    if (tf == 0) return p.IdealSat97;
    const int No = std::max(1, opposingLanes);
    const double util = No <= 1 ? 1.0 : (No == 2 ? p.LaneUtil2 : p.LaneUtil3);
    // v is the flow of one opposing lane, scaled up by the lane-utilization factor. For example,
    // 900 veh/h over two lanes at 0.9 gives 500. A flow of 1 or less, or a non-positive factor,
    // uses 1 veh/h so the exponentials stay defined.
    const double v = vo > 1 && util > 0 ? vo / No / util : 1.0;
    const double divisor = 1 - std::exp(-v * tf / 3600);
    // slt is the gap-acceptance saturation flow of the permitted left, v e^(-v tc/3600) / (1 -
    // e^(-v tf/3600)).
    const double slt = divisor > 0 ? v * std::exp(-v * p.CriticalGap / 3600) / divisor : 0.0;
    if (!(slt > 0)) return p.IdealSat97;
    // A shared lane subtracts 1 from the ratio, unlike an exclusive left lane.
    return exclusive ? p.IdealSat97 / slt : p.IdealSat97 / slt - 1;
}

// For example, share 0.1 at pce 2 gives 1 / 1.1 ≈ 0.909. There is no guard on the divisor here.
double HeavyVehicleFactor(double share, double pce) { return 1 / (1 + share * (pce - 1)); }

double ProgressionFactor(const ParameterStore& p, char progression, double lambda) {
    const auto a = static_cast<std::size_t>(ArrivalTypeIndex(progression));
    // lambda at or above 1, or not a number, returns 1 before 1 - lambda can be zero or negative.
    if (!(lambda < 1)) return 1;
    const double P = std::min(1.0, p.ArrivalTypeRow2[a] * lambda);
    double PF = std::max(0.0, (1 - P) * p.ArrivalTypeRow1[a] / (1 - lambda));
    // Only types 3 to 6 are capped at 1; types 1 and 2 may exceed it.
    if (a >= 3) PF = std::min(PF, 1.0);
    return PF;
}

double UniformDelay(double cycle, double lambda, double X) {
    // X above 1 counts as 1. For example, C = 100, lambda 0.4 and X 1.2 give a divisor of 0.6 and
    // d1 = 0.5 × 100 × 0.36 / 0.6 = 30 s.
    const double divisor = 1 - lambda * std::min(X, 1.0);
    if (!(divisor > 0)) return 0;
    return 0.5 * cycle * (1 - lambda) * (1 - lambda) / divisor;
}

double IncrementalDelayCalibration(const ParameterStore& p, double X, double UE) {
    X = std::clamp(X, 0.5, 1.0);
    if (UE == 0) return p.KPretimed;
    const auto& u = p.KMinUnitExtensions;
    const auto& v = p.KMinValues;
    double kmin = 0;
    // The unit-extension tables are read at indexes 1..8. UE at or below the first point, or at or
    // above the last, takes the end value.
    if (UE <= u[1]) {
        kmin = v[1];
    } else if (UE >= u[8]) {
        kmin = v[8];
    } else {
        std::size_t j = 1;
        while (j < 7 && !(UE < u[j + 1])) ++j;
        const double span = u[j + 1] - u[j];
        kmin = span > 0 ? v[j] + (v[j + 1] - v[j]) * (UE - u[j]) / span : v[j];
    }
    // k rises linearly from kmin at X = 0.5 to 0.5 at X = 1, then is capped at KPretimed. For
    // example, kmin 0.04 at X 0.75 gives 0.92 × 0.25 + 0.04 = 0.27.
    return std::min((1 - 2 * kmin) * (X - 0.5) + kmin, p.KPretimed);
}

double UpstreamFilteringFromX(const ParameterStore& p, double Xu) {
    // Saturated upstream movements skip the power and take the full multiplier.
    if (Xu >= 1) return 1 + p.OverflowIMultiplier;
    return 1 + p.OverflowIMultiplier * SafePower(Xu, p.OverflowIPower);
}

double IncrementalDelay(double T, double X, double k, double I, double c, double stoppedFactor) {
    // A non-positive period, capacity or stopped factor returns 0 before any division.
    if (!(T > 0) || !(c > 0) || !(stoppedFactor > 0)) return 0;
    // For example, T 0.25, X 1, k 0.5, I 1, c 1000 and stoppedFactor 1 give 225 × sqrt(0.016) ≈
    // 28.5 s.
    const double d = 900 * T * (X - 1 + std::sqrt((X - 1) * (X - 1) + 8 * k * I * X / (T * c))) / stoppedFactor;
    return std::isfinite(d) ? d : 0.0;
}

ActuatedArrivals ActuatedArrivalValues(double q, double Delta, double b) {
    ActuatedArrivals r;
    r.a = -b * Delta * q;
    r.phi = SafeExp(r.a);
    const double divisor = 1 - Delta * q;
    // Arrivals at or above one per headway Delta leave a non-positive divisor and give lambda 0.
    r.lambda = divisor > 0 ? std::max(0.0, r.phi * q / divisor) : 0.0;
    return r;
}

double MaximumAllowableHeadway(double UE, double detector, double jam, double mphToFps, double speed) {
    const double fps = mphToFps * speed;
    // A zero or negative speed leaves only the unit extension.
    return UE + (fps > 0 ? (detector + jam) / fps : 0.0);
}

double ExtensionProbability(double Phi, double Lambda, double MAH, double Delta) {
    return 1 - Phi * SafeExp(-Lambda * (MAH - Delta));
}

std::vector<double> SplitCycle(const std::vector<SplitGroup>& groups, double cycle, double lost, double extension) {
    const std::size_t n = groups.size();
    std::vector<double> green(n, 0.0);
    // The markers are 2 for a group not yet visited, 1 for a non-critical member of a phase slot,
    // and 0 for the slot's critical group.
    std::vector<int> critical(n, 2);
    for (std::size_t g = 0; g < n; ++g) {
        // Each slot (same throughCode) is scanned once, from its first group; later members are
        // already marked and skipped.
        if (critical[g] != 2) continue;
        std::size_t best = g;
        for (std::size_t j = g; j < n; ++j) {
            if (groups[j].throughCode != groups[g].throughCode) continue;
            critical[j] = 1;
            if (groups[j].y >= groups[best].y) best = j;
        }
        critical[best] = 0;
    }
    double Y = 0;
    int nc = 0;
    for (std::size_t g = 0; g < n; ++g) {
        if (critical[g] != 0) continue;
        Y += groups[g].y;
        ++nc;
    }
    auto give = [&](std::size_t g, double x) {
        for (std::size_t j = 0; j < n; ++j)
            if (groups[j].throughCode == groups[g].throughCode) green[j] = x;
    };
    // Y sums the critical groups' y; protected lefts are served first, then the rest share the
    // remainder.
    if (Y > 0) {
        double given = 0, Yr = Y;
        for (std::size_t g = 0; g < n; ++g) {
            if (critical[g] != 0 || !groups[g].protectedLeft) continue;
            // For example, y 0.1, C 100, extension 3, Y 0.5 and lost 10 give min(13, 18) = 13 s.
            const double x = std::min(groups[g].y * cycle + extension, groups[g].y / Y * (cycle - lost));
            give(g, x);
            // Yr and given carry forward what the protected lefts took, so the other critical
            // groups split only the green that is left.
            Yr -= groups[g].y;
            given += x;
        }
        for (std::size_t g = 0; g < n; ++g) {
            if (critical[g] != 0 || groups[g].protectedLeft) continue;
            give(g, Yr > 0 ? groups[g].y / Yr * (cycle - lost - given) : 0.0);
        }
    } else if (nc > 0) {
        // With no flow, every entry gets the same share, which matches giving each slot's critical
        // green to all its members.
        std::fill(green.begin(), green.end(), (cycle - lost) / nc);
    }
    return green;
}

double QueuePolygonDelay(double v, double s, double su, double g, double gq, double gu, double r, double cycle,
                         double stoppedFactor) {
    // x1 compares arrivals over the permitted green with its capacity, and x2 does the same for
    // the red plus the protected green.
    const double x1 = Quot(v * (gq + gu), su * gu);
    const double x2 = Quot(v * (r + g), s * g);
    // D is the arrivals of a cycle times the stopped factor, so the queue area divided by D is
    // seconds per vehicle.
    const double D = v * cycle * stoppedFactor;
    double d = 0;
    if (x1 <= 1 && su - v > 0 && x2 < 1) {
        d = 0.5 * (v * r * r + Quot((v * r) * (v * r), s - v) + v * gq * gq + Quot((v * gq) * (v * gq), su - v)) / D;
    } else if (x1 <= 1 && su - v > 0) {
        // Q1 is the queue left when the protected green ends, v(r + g) - s g.
        const double Q1 = v * r - g * (s - v);
        const double Q2 = Q1 + v * gq;
        d = 0.5 * (v * r * r + g * (v * r + Q1) + gq * (Q1 + Q2) + Quot(Q2 * Q2, su - v)) / D;
    } else {
        // Q3 is the queue left when the permitted green ends, carried through the red as Q4.
        const double Q3 = v * gq - gu * (su - v);
        const double Q4 = Q3 + v * r;
        d = 0.5 * (v * gq * gq + gu * (v * gq + Q3) + r * (Q3 + Q4) + Quot(Q4 * Q4, s - v)) / D;
    }
    return std::isfinite(d) ? d : 0.0;
}

double FirstLeftGreen(const ParameterStore& p, double Gf, double tL, double LTC, bool multiLane) {
    const double P = multiLane ? p.LTCPowerMultiple : p.LTCPowerSingle;
    const double M = multiLane ? p.LTCMultiplierMultiple : p.LTCMultiplierSingle;
    double ex = 1;
    if (LTC > 0) {
        const double arg = M * SafePower(LTC, P);
        // The exponent is clamped to ±80 so exp neither overflows nor underflows; with no lefts a
        // cycle, ex stays 1 and gf = Gf - tL.
        ex = arg <= -80 ? 0.0 : std::exp(std::min(arg, 80.0));
    }
    return std::max(0.0, Gf * ex - tL);
}

double OpposingQueueGreen(const ParameterStore& p, bool severalOpposingLanes, double volc, double qro, double go,
                          double tL, double G0) {
    double gq = 0;
    if (volc > 0) {
        if (severalOpposingLanes)
            gq = Quot(volc * qro, p.BaseSaturation / 3600 - std::min(0.49, Quot(volc * (1 - qro), go))) - tL;
        else
            gq = p.GqMultiplier * SafePower(volc, p.VolcPower) * SafePower(qro, p.QROPower) - tL;
    }
    return std::clamp(gq, 0.0, G0);
}

double SneakerEquivalent(double gq, double gf, double h, double PLTo) {
    // n counts the opposing vehicles of the blocked green after gf at headway h. For example, PLTo
    // 0.5 and n 2 give (1 - 0.25) / 0.5 = 1.5; PLTo 0 gives 1.
    const double n = std::max(0.0, (gq - gf) / h);
    const double EL2 = PLTo > 0 ? (1 - SafePower(1 - PLTo, n)) / PLTo : 1.0;
    return std::max(EL2, 1.0);
}

double LeftLaneFactor(bool severalOpposingLanes, double gf, double gq, double gu, double G0, double PL, double EL1,
                      double EL2, double h, bool doubleLeft, bool tripleLeft) {
    const double fmin = h * (1 + PL) / G0;
    double fm = severalOpposingLanes
                    ? (gf + gu / (1 + PL * (EL1 - 1))) / G0
                    : (gf + std::max(0.0, gq - gf) / (1 + PL * (EL2 - 1)) + gu / (1 + PL * (EL1 - 1))) / G0;
    // Without lefts the factor is 1, before the floor and the lane multipliers are applied.
    if (fm > 1 || PL == 0) fm = 1;
    fm = std::max(fm, fmin);
    if (doubleLeft) fm *= 2;
    if (tripleLeft) fm *= 3;
    return std::isfinite(fm) ? fm : 0.0;
}

void StartLeftGroup(const LaneGroupRecord& parent, LaneGroupRecord& left) {
    left = LaneGroupRecord{};
    left.Approach = parent.Approach + kSplitGroupOffset;
    left.ThroughCode = parent.ThroughCode;
}

void TakeOpposedShare(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double eo) {
    // For example, 300 parent lefts with eo 200 leave 200 in the new group and 100 in the parent.
    if (parent.LeftVolume > eo) {
        left.LeftVolume = eo;
        parent.LeftVolume -= eo;
    } else {
        left.LeftVolume = parent.LeftVolume;
        parent.LeftVolume = 0;
    }
}

void TakeAllLefts(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double& parentProtected) {
    left.LeftVolume = parent.LeftVolume;
    parent.LeftVolume = parent.PermittedLeftCapacity = 0;
    parentProtected = 0;
}

char CodeWithoutLefts(char code) {
    if (code == 'S') return 'H';
    if (code == 'R' || code == 'V') return 'I';
    return code;
}

void SplitLeftLane(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double& parentSaturation,
                   double& leftSaturation, double& parentProtected, double eo, bool ownLane) {
    if (!ownLane) {
        left.LeftVolume = 0;
        parent.PermittedLeftCapacity = 0;
        parentProtected = 0;
        left.LaneCount = 0;
        leftSaturation = parentSaturation;
        return;
    }
    const char code = parent.LaneCode;
    // A protected left on codes 'E', 'H', 'I' or 'W' moves the protected count parentProtected
    // rather than the parent's LeftVolume.
    if (parent.ProtectedLeft == 'Y' && (code == 'E' || code == 'H' || code == 'I' || code == 'W')) {
        left.LeftVolume = parentProtected;
        parent.LeftVolume = 0;
    } else if (parent.ProtectedLeft == 'Y') {
        TakeOpposedShare(parent, left, eo);
    } else {
        TakeAllLefts(parent, left, parentProtected);
    }
    parent.LaneCode = CodeWithoutLefts(code);
    left.LaneCount = 1;
    // The lane's share is an even split: 3600 veh/h over two lanes gives 1800 to the new group and
    // leaves 1800 on one parent lane. parent.LaneCount must be nonzero here.
    leftSaturation = parentSaturation / parent.LaneCount;
    parent.LaneCount -= 1;
    parentSaturation -= leftSaturation;
}

void LinkSplitOpposing(std::vector<LaneGroupRecord>& groups, std::vector<int>& opposing1,
                       std::vector<int>& opposing2, int parent, int n) {
    const auto c = static_cast<std::size_t>(parent), m = static_cast<std::size_t>(n);
    // The new group starts with no opposing group; indexes of 0 or below are treated as none.
    opposing1[m] = opposing2[m] = 0;
    for (std::size_t j = 0; j < 2; ++j) {
        std::vector<int>& opposing = j == 0 ? opposing1 : opposing2;
        const int o = opposing[c];
        if (o <= 0) continue;
        opposing[m] = o;
        groups[m].Opposing[j] = groups[c].Opposing[j];
        // The opposing group's second link is overwritten to n on both passes, replacing any
        // earlier second opposing group.
        opposing2[static_cast<std::size_t>(o)] = n;
        groups[static_cast<std::size_t>(o)].Opposing[1] = groups[m].Approach;
    }
}

void FinishLeftSplit(LaneGroupRecord& parent, LaneGroupRecord& left, LaneGroupWorkRecord& parentWork,
                     LaneGroupWorkRecord& leftWork, bool protectedLeft, bool opposed) {
    leftWork.ProtectedLeft = protectedLeft ? 'Y' : 'N';
    // Shifting the phase slot by 10 puts the protected left in its own slot, so SplitCycle times
    // it apart from the parent.
    if (protectedLeft && opposed) left.ThroughCode = parent.ThroughCode + 10;
    leftWork.LaneCode = 'E';
    if (parentWork.LaneCode == 'E') parentWork.LaneCode = 'T';
    else if (parentWork.LaneCode == 'W') parentWork.LaneCode = 'U';
    parentWork.ProtectedLeft = 'N';
    // A protected left takes arrival type '3', random arrivals.
    left.Progression = protectedLeft ? '3' : parent.Progression;
}

}  // namespace kez
