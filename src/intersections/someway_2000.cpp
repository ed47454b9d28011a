// Some-way intersections by the 2000 and 2010 methods: stop, yield and roundabout
// approaches, heavy-vehicle gaps and upstream-signal blocking.
#include <algorithm>
#include <array>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/gap_acceptance.h"
#include "intersections/platoon_blocking.h"
#include "intersections/roundabout.h"
#include "intersections/someway_methods.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

namespace {

constexpr const char* kStopDelay = "the stop-controlled delay";

// Critical gap and follow-up time of the four movements of a stop approach.
struct StopGaps {
    double minorRight, majorLeft, minorThrough, minorLeft;
    double minorRightFollow, majorLeftFollow, minorThroughFollow, minorLeftFollow;
};

// The gaps of approach k for M major-street lanes and heavy-vehicle share hv.
StopGaps StopGapsFor(const ParameterStore& p, int M, double hv) {
    // Starts from all zeros so that the follow-up times are set only by the lines after the
    // branch.
    StopGaps g{};
    double gapHV = p.StopHV2GapFact;
    double followHV = p.StopHV2FollowFact;
    // One major lane takes the *2Gap97 gaps and the StopHV1 factors; two lanes take the *4Gap97
    // gaps and three or more the *6Gap97 gaps, both keeping the StopHV2 factors.
    if (M <= 1) {
        g = {p.MinorR2Gap97, p.MajorL2Gap97, p.MinorT2Gap97, p.MinorL2Gap97, 0, 0, 0, 0};
        gapHV = p.StopHV1GapFact;
        followHV = p.StopHV1FollowFact;
    } else if (M == 2) {
        g = {p.MinorR4Gap97, p.MajorL4Gap97, p.MinorT4Gap97, p.MinorL4Gap97, 0, 0, 0, 0};
    } else {
        g = {p.MinorR6Gap97, p.MajorL6Gap97, p.MinorT6Gap97, p.MinorL6Gap97, 0, 0, 0, 0};
    }
    // Each critical gap grows by its factor times the heavy share; for example, a factor of 1.0
    // and hv 0.1 turn a gap of 6.5 into 6.6.
    for (double* gap : {&g.minorRight, &g.majorLeft, &g.minorThrough, &g.minorLeft}) *gap += gapHV * hv;
    g.minorRightFollow = p.MinorRFollow97 + followHV * hv;
    g.majorLeftFollow = p.MajorLFollow97 + followHV * hv;
    g.minorThroughFollow = p.MinorTFollow97 + followHV * hv;
    g.minorLeftFollow = p.MinorLFollow97 + followHV * hv;
    return g;
}

// Stops at the first parameter that fails, so later keys go unchecked. The yield follow-up times
// are checked only when some approach 1..n has a yield code, and the roundabout keys only when one
// has a roundabout code.
bool CheckKeys2000(Context& ctx, const IntersectionRecord& r, int n) {
    if (!CheckLaneVolumeKey(ctx) || !RequirePositive(ctx, ParameterKeyId::MinorRFollow97, kStopDelay) ||
        !RequirePositive(ctx, ParameterKeyId::MajorLFollow97, kStopDelay) ||
        !RequirePositive(ctx, ParameterKeyId::MinorTFollow97, kStopDelay) ||
        !RequirePositive(ctx, ParameterKeyId::MinorLFollow97, kStopDelay) ||
        !RequirePositive(ctx, ParameterKeyId::UnSigPeriod, kStopDelay)) {
        return false;
    }
    bool yield = false;
    bool roundabout = false;
    for (int k = 1; k <= n; ++k) {
        yield = yield || IsYieldCode(r.App[static_cast<std::size_t>(k)].Exclusive);
        roundabout = roundabout || IsRoundaboutCode(r.App[static_cast<std::size_t>(k)].Exclusive);
    }
    if (yield && (!RequirePositive(ctx, ParameterKeyId::RightFollowY, kStopDelay) ||
                  !RequirePositive(ctx, ParameterKeyId::ThroughFollowY, kStopDelay) ||
                  !RequirePositive(ctx, ParameterKeyId::LeftFollowY, kStopDelay))) {
        return false;
    }
    return !roundabout || CheckRoundaboutKeys(ctx);
}

// The share of a yield movement's vehicles that must stop: 1 - c x follow-up / 3600.
double MustStop(double capacity, double follow) { return 1 - capacity * follow / 3600; }

}  // namespace

void AnalyseSomeWay2000(DelayCall& call, int hour, bool freeFlow, bool edition2010) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    const IntersectionRecord& r = call.Scratch();
    double F = 0;
    // F is the floor every capacity below is raised to. Returning here happens before the working
    // values are built, so this call neither sizes nor clears the capacity arrays.
    if (!StopCapacityFloor(call, F) || !CheckKeys2000(ctx, r, r.NumberApproaches)) return;
    const double f = call.HourFraction(hour);
    const double period = p.UnSigPeriod;
    const double baseHV = ctx.model.network.BaseHVProportion;
    // A free-flow call sees no traffic.
    SomeWayApproaches a(call, freeFlow ? 0 : f);
    const int n = a.n;
    const auto G = [&a](int k) -> LaneGroupRecord& { return a.G(k); };
    const auto at = [](auto& v, int k) -> auto& { return At(v, k); };
    const auto code = [&G](int k) { return G(k).Exclusive; };
    const auto size = static_cast<std::size_t>(n) + 1;
    // Indexed 1..n like the record's approaches; element 0 is unused.
    std::vector<double> hv(size, 0.0), dR(size, 0.0), dLT(size, 0.0);
    std::vector<StopGaps> gaps(size);

    // 1. Heavy shares of the period volumes, the speed-change part of the stop
    // approaches' delays, the minor approaches.
    const int M = a.MajorLanes();
    int minors = 0;
    for (int k = 1; k <= n; ++k) {
        const LaneGroupRecord& g = G(k);
        const double volume = g.Left + g.Right + g.Through;
        const double total = g.TotalBase + volume;
        // Blends the approach's own heavy share over its turning volume with the network base
        // share over TotalBase. For example, volume 300 at 0.1 and TotalBase 100 at 0.05 give (30
        // + 5) / 400 = 0.0875. A zero total gives 0 rather than dividing by zero.
        at(hv, k) = total != 0 ? (g.HVProportion * volume + baseHV * g.TotalBase) / total : 0;
        const double stopping = IsStopCode(g.Exclusive) ? at(call.SpeedChangeDelay, k) : 0;
        // Step 9 adds control delay on top of these starting values, and the left/through-right
        // split takes its start from dR and dLT.
        at(call.LaneGroupDelay, k) = at(dR, k) = at(dLT, k) = stopping;
        if (at(a.minor, k)) ++minors;
    }
    // 2. Stop gaps by major-street lanes; a T-intersection shortens the minor left gap.
    for (int k = 1; k <= n; ++k) {
        at(gaps, k) = StopGapsFor(p, M, at(hv, k));
        // Applies to every approach's gaps, but only minor approaches read minorLeft.
        if (minors == 1) at(gaps, k).minorLeft -= p.OneSignLeftAdjust;
    }
    // 3. Yield gaps.
    const double yieldThroughGap = M == 1 ? p.ThroughGapY : p.ThroughGapY4;
    const double yieldLeftGap = M == 1 ? p.LeftGapY : p.LeftGapY4;
    const auto halfRight = [&a](int j) { return a.HalfRight(j); };

    // 5. Minor right turns and roundabout entries.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k)) continue;
        // Stored in a.left for steps 7 and 8. When j is 0 there is no approach on the left and vc
        // stays 0.
        const int j = at(a.left, k) = ApproachOnLeft(r, n, k);
        const char c = code(k);
        double vc = 0;
        if (j > 0) {
            // The left approach's through volume per lane.
            const double perLane = at(a.T, j) / at(a.lanes, j);
            if (IsYieldCode(c)) {
                vc = perLane;
            } else if (c == 'O') {
                vc = at(a.T, j);
            } else if (c == 'o') {
                // A single circulating lane carries all of the through volume; two or more lanes
                // carry the CirculatingSplit share.
                vc = at(a.lanes, j) < 2 ? at(a.T, j) : at(a.T, j) * p.CirculatingSplit;
            } else {
                // A stop entry also conflicts with half the right turns, or none where those turns
                // are free.
                vc = perLane + halfRight(j);
            }
        }
        // Gives the conflicting flow b.vc and the factor b.px, both adjusted for the
        // upstream-signal blocking of approach j's stream.
        const BlockedFlow b = OneStreamBlocking(call, j, vc, hour);
        double& cR = at(call.MinorRightCapacity, k);
        if (IsRoundaboutCode(c)) {
            // The circulating lanes are held to 1..2, so a three-lane approach counts as 2, and 1
            // is used when there is no approach on the left.
            const int circulating = j > 0 ? std::clamp(at(a.lanes, j), 1, 2) : 1;
            const RoundaboutEntry e = RoundaboutEntryCapacities(p, c, circulating, b.vc, F);
            cR = e.right;
            // Steps 7 and 8 skip roundabout entries, so this through capacity stands and the left
            // capacity stays at the constructor's 0.
            at(call.MinorThroughCapacity, k) = e.through;
        } else if (IsYieldCode(c)) {
            cR = PotentialCapacity(b.vc, p.RightGapY, p.RightFollowY, F) * b.px;
        } else {
            cR = PotentialCapacity(b.vc, at(gaps, k).minorRight, at(gaps, k).minorRightFollow, F) * b.px;
        }
        cR = std::max(F, cR);
        // For example, R 100 against cR 400 gives 0.75. Right turns above capacity give 0, not a
        // negative value.
        at(a.p0R, k) = std::max(0.0, 1 - at(a.R, k) / cR);
    }
    // 6. Major left turns.
    double P = 1;
    for (int k = 1; k <= n; ++k) {
        if (at(a.minor, k)) continue;
        const int j = OpposedBy(r, n, k);
        // The opposing approach's through and right turns conflict with the major left turn.
        const double vc = j > 0 ? at(a.T, j) + at(a.R, j) : 0;
        const BlockedFlow b = OneStreamBlocking(call, j, vc, hour);
        const double c = std::max(F, PotentialCapacity(b.vc, at(gaps, k).majorLeft, at(gaps, k).majorLeftFollow, F) * b.px);
        at(call.MajorLeftCapacity, k) = c;
        // A refused S5 or S6 ends the method here: no delay of this hour is added to any lane
        // group.
        if (!a.KeepMajorLeftQueueFree(ctx, k, std::max(0.0, 1 - at(a.L, k) / c), P)) return;
    }
    // 7. Minor through: the major left turns count twice; each major approach joins
    // the first blocking stream whose rule it meets.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k) || IsRoundaboutCode(code(k))) continue;
        double vc = 0;
        // Each major approach fills at most the first slot whose rule it meets. A later approach
        // meeting the same rule overwrites that slot, and slots never met stay value-initialized.
        std::array<BlockingStream, 3> streams{};
        for (int j = 1; j <= n; ++j) {
            if (at(a.minor, j)) continue;
            const double T = at(a.T, j);
            const double R = at(a.R, j);
            const double L2 = 2 * at(a.L, j);
            // For each major approach this adds its through volume, twice its left turns, and
            // either half its right turns (for the approach on k's left) or all of them.
            vc += T + L2 + (j == at(a.left, k) ? halfRight(j) : R);
            if (G(j).ImmRight == G(k).Approach) {
                streams[0] = {j, T + L2 + halfRight(j)};
            } else if (G(j).ALeft == G(k).Approach) {
                streams[1] = {j, T + R + L2};
            } else if (G(j).ThroughCode != G(k).ThroughCode) {
                streams[2] = {j, T + R + L2};
            }
        }
        const BlockedFlow b = TwoStreamBlocking(call, streams, vc, hour);
        const bool yield = IsYieldCode(code(k));
        const double potential = yield ? PotentialCapacity(b.vc, yieldThroughGap, p.ThroughFollowY, F)
                                       : PotentialCapacity(b.vc, at(gaps, k).minorThrough,
                                                           at(gaps, k).minorThroughFollow, F);
        // P discounts the potential capacity by the chance that no major left turn is queued.
        const double c = std::max(F, P * potential * b.px);
        at(call.MinorThroughCapacity, k) = c;
        at(a.p0T, k) = std::max(0.0, 1 - at(a.T, k) / c);
    }
    // 8. Minor left (not for roundabout entries): the major left turns count twice,
    // the far right turns only on a two-lane major street, half the opposing minor
    // through and right traffic.
    for (int k = 1; k <= n; ++k) {
        if (!at(a.minor, k) || IsRoundaboutCode(code(k))) continue;
        // Only with one lane per major approach do the far right turns conflict.
        const double farRight = M < 2 ? 1.0 : 0.0;
        double vc = 0;
        std::array<BlockingStream, 3> streams{};
        for (int j = 1; j <= n; ++j) {
            if (at(a.minor, j)) continue;
            const double T = at(a.T, j);
            const double L2 = 2 * at(a.L, j);
            const double halfR = at(a.R, j) / 2;
            const int lanes = at(a.lanes, j);
            if (j == at(a.left, k)) {
                vc += L2 + T + halfRight(j);
            } else {
                // The 2010 method divides the far through volume by at most 2 lanes; for example,
                // 1200 on three lanes counts 400 in 2000 and 600 in 2010.
                vc += L2 + farRight * halfR + T / (edition2010 ? std::min(lanes, 2) : lanes);
            }
            if (G(j).ImmRight == G(k).Approach) {
                streams[0] = {j, T + L2 + halfRight(j)};
            } else if (G(j).ALeft == G(k).Approach) {
                // Here the through volume is divided by the full lane count in both editions.
                streams[1] = {j, T / lanes + L2 + farRight * halfR};
            } else if (G(j).ThroughCode != G(k).ThroughCode) {
                streams[2] = {j, T + L2 + farRight * halfR};
            }
        }
        // These stay at 1 when there is no opposing minor approach, so they then impose nothing.
        double through = 1;
        double right = 1;
        const int o = a.OpposingMinor(k, through, right);
        if (o > 0) vc += at(a.T, o) / 2 + farRight * at(a.R, o) / 2;
        const BlockedFlow b = TwoStreamBlocking(call, streams, vc, hour);
        const double potential = IsYieldCode(code(k))
                                     ? PotentialCapacity(b.vc, yieldLeftGap, p.LeftFollowY, F)
                                     : PotentialCapacity(b.vc, at(gaps, k).minorLeft, at(gaps, k).minorLeftFollow, F);
        // The opposing minor through probability joins P before the rank-4 adjustment, and the
        // opposing right probability multiplies in after it.
        at(call.MinorLeftCapacity, k) =
            std::max(F, AdjustRank4Impedance(through * P) * right * potential * b.px);
    }
    // Checked only after all capacities are set, so a stopped run adds no delay for this hour.
    if (ctx.Stopped()) return;

    // 9. Delays.
    for (int k = 1; k <= n; ++k) {
        LaneGroupRecord& g = G(k);
        const double R = at(a.R, k);
        const double T = at(a.T, k);
        const double L = at(a.L, k);
        const double scd = at(call.SpeedChangeDelay, k);
        if (!at(a.minor, k)) {
            // A major approach's delay comes only from its left turns and is added straight into
            // g.Delay; its LaneGroupDelay keeps step 1's value.
            AddMajorLeftDelay(g, T, L, R, scd, ControlDelay(L, at(call.MajorLeftCapacity, k), period), f);
            continue;
        }
        const double cT = at(call.MinorThroughCapacity, k);
        const double cL = at(call.MinorLeftCapacity, k);
        const double cR = at(call.MinorRightCapacity, k);
        const auto CD = [period](double v, double c) { return ControlDelay(v, c, period); };
        double& delay = at(call.LaneGroupDelay, k);
        bool leftLane = false;  // the left turns run in a lane of their own
        switch (g.Exclusive) {
            case '1':
            case 'y': {
                const double V = T + L + R;
                // One lane carries all three movements against their combined shared-lane
                // capacity.
                delay += CD(V, SharedLaneCapacity({{T, cT}, {L, cL}, {R, cR}}));
                // A yield approach adds its speed-change delay only for the share of each movement
                // that must stop, averaged over the lane's volume.
                if (g.Exclusive == 'y' && V > 0) {
                    delay += scd *
                             (T * MustStop(cT, p.ThroughFollowY) + L * MustStop(cL, p.LeftFollowY) +
                              R * MustStop(cR, p.RightFollowY)) /
                             V;
                }
                break;
            }
            case 'R': {
                const double dRt = CD(R, cR);
                const double dTL = CD(T + L, SharedLaneCapacity({{T, cT}, {L, cL}}));
                delay += WeightedDelay({{dRt, R}, {dTL, T + L, 2}});
                at(dR, k) += dRt;
                at(dLT, k) += dTL;
                // The T + L lane counts as a left-turn lane only when it has no through traffic.
                leftLane = T == 0;
                break;
            }
            case '2':
            case 'Y': {
                const MinorLanePair m = SplitMinorLanes(T, L, R, cT, cR, false);
                const double s = m.s, A = m.A, B = m.B;
                double dA = CD(A, m.cA);
                double dB = CD(B, LeftHandLaneCapacity(m, T, L, cT, cL));
                if (g.Exclusive == 'Y') {
                    if (A > 0) dA += scd * (s * T * MustStop(cT, p.ThroughFollowY) + R * MustStop(cR, p.RightFollowY)) / A;
                    if (B > 0) {
                        dB += scd * ((1 - s) * T * MustStop(cT, p.ThroughFollowY) + L * MustStop(cL, p.LeftFollowY)) / B;
                    }
                }
                delay += WeightedDelay({{dA, A}, {dB, B}});
                at(dR, k) += dA;
                at(dLT, k) += dB;
                // The left-hand lane holds left turns alone when all of the through traffic (s ==
                // 1) or none of it exists outside the right-hand lane.
                leftLane = s == 1 || T == 0;
                break;
            }
            case '3': {
                const MinorLanePair m = SplitMinorLanes(T, L, R, cT, cR, true);
                const double A = m.A;
                const double C = (1 - m.s) * T;
                const double dA = CD(A, m.cA);
                // The left lane carries the left turns alone, against a capacity that
                // also counts the middle lane's through traffic.
                const double cB = L > 0 ? L / (C / cT + L / cT) : SharedLaneCapacity({{0, cT, 0.5}, {0, cL}});
                const double dB = CD(L, cB);
                const double dC = CD(C, cT);
                delay += WeightedDelay({{dA, A}, {dC, C}, {dB, L}});
                at(dLT, k) += dB;
                // dR takes the volume-weighted average of the right-hand and middle lanes.
                if (A + C > 0) at(dR, k) += (dA * A + dC * C) / (A + C);
                leftLane = true;
                break;
            }
            case 'O':
            case 'o':
                // leftLane stays false here, so roundabout entries never split their delay into
                // DelayL and DelayTR.
                delay += RoundaboutEntryDelay(p, g.Exclusive, R, cR, cT, scd, period);
                break;
            default:
                break;
        }
        // LaneGroupDelay keeps the unscaled delay; only the lane group's totals are scaled by the
        // hour fraction.
        g.Delay += delay * f;
        if (p.LeftTurnPenalties == 'Y' && leftLane) {
            g.DelayL += at(dLT, k) * f;
            g.DelayTR += at(dR, k) * f;
        }
    }
}

}  // namespace kez
