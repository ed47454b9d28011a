// Upstream-signal platoon blocking.
#include "intersections/platoon_blocking.h"

#include <algorithm>
#include <cmath>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "model/context.h"
#include "model/parameter_checks.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// A conflicting flow the gaps cannot carry when nothing is unblocked.
constexpr double kNoGapFlow = 10000;
// Random arrivals, the arrival type of left turns into the link (and of an
// approach without a valid type).
constexpr char kRandomArrivals = '3';

// One stream leaving the upstream signal. BlockedTime reads an arrival type outside '1'..'6' as
// random arrivals.
struct Platoon {
    double Q = 0;  // volume
    double g = 0;  // green, seconds
    double s = 0;  // saturation flow
    char arrivalType = kRandomArrivals;
};

// The link from the upstream signal to the subject approach. UpstreamSignalBlocking fills every
// field and clamps lanes to 1..3.
struct LinkGeometry {
    double C = 0;      // upstream cycle length, seconds
    double alpha = 0;  // dispersion factor
    double tt = 0;     // travel time, seconds
    int lanes = 1;
};

// The time within the upstream cycle that the platoon's dispersed flow stays above
// the per-lane threshold at the subject approach, seconds.
double BlockedTime(const ParameterStore& p, const Platoon& pl, const LinkGeometry& link, double x) {
    // Without a green there is no platoon, so nothing is blocked.
    if (!(pl.g > 0)) return 0;
    const char type = pl.arrivalType >= '1' && pl.arrivalType <= '6' ? pl.arrivalType : kRandomArrivals;
    const double Rp = p.ArrivalTypeRow2[static_cast<std::size_t>(type - '0')];
    const double C = link.C;
    const double P = Rp * pl.g / C;
    // Clearance of the red arrivals and of the green arrivals joining them; a queue
    // that does not clear within the green holds the whole green.
    const double N0 = pl.Q * C * P;
    double G = 0;
    if (pl.s > 0) {
        const double gq1 = pl.Q * C * (1 - P) / pl.s;
        // Example: Q=600, C=90, P=1/3, s=1800, g=30 give N0=18000 and gq1=20. Since s*g=54000
        // exceeds N0, G=20+18000*20/36000=30.
        G = pl.s * pl.g <= N0 ? pl.g : gq1 + N0 * gq1 / (pl.s * pl.g - N0);
    }
    const double beta = 1 / (1 + link.alpha);
    // F smooths the platoon over the travel time. With alpha=0.35 and tt=20, beta is 0.741 and
    // F=1/(1+5.19), about 0.16.
    const double F = 1 / (1 + link.alpha * beta * link.tt);
    // J scales the platoon to the conflicting flow x, never above 1; x=0 keeps it whole.
    const double J = x == 0 ? 1 : std::min(1.0, pl.Q / x);
    const double K = pl.s * J * (1 - SafePower(1 - F, G));
    const double L = 1000.0 * link.lanes;
    const double N = pl.Q * Rp * J;
    // Nothing is blocked when the dispersed peak K never exceeds the 1000-per-lane threshold L,
    // when the platoon's tail N already reaches L, or when F is 1 or more and leaves log(1-F)
    // without a value.
    if (K <= L || L <= N || F >= 1) return 0;
    // G plus the seconds the dispersed flow needs to fall from K to the threshold. Both conditions
    // keep the logarithm's argument positive.
    if (K > N && pl.s * J > L) return G - std::log((1 - L / (pl.s * J)) * (K - N) / (L - N)) / std::log(1 - F);
    return C;
}

double Saturation(DelayCall& call, int approach) {
    return call.Scratch().App[static_cast<std::size_t>(approach)].Saturation;
}

}  // namespace

double UpstreamSignalBlocking(DelayCall& call, int a, double x, int hour) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    const LaneGroupRecord& approach = call.Scratch().App[static_cast<std::size_t>(a)];
    const auto& records = ctx.model.Intersections;
    const int upNode = approach.UpStreamNode;
    // An upstream node of 0, a negative one, or one past the records has no signal to block from.
    if (upNode <= 0 || static_cast<std::size_t>(upNode) >= records.size()) return 0;
    const IntersectionRecord* up = records[static_cast<std::size_t>(upNode)].get();
    if (up == nullptr || !(up->CycleLength > 0) || up->NumberApproaches < 2) return 0;
    if (!RequirePositive(ctx, ParameterKeyId::BaseSaturation, "the lane count of the upstream signal")) return 0;

    LinkGeometry link;
    link.C = up->CycleLength;
    // The lane count is the rounded saturation ratio. 3600/1800 gives 2, and 5000/2000=2.5 rounds
    // half-even to 2.
    link.lanes = static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(approach.Saturation / p.BaseSaturation), 1, 3));
    // The cross-section code picks the row of DispersionFactors: '2' is row 2, 'R' is row 1, any
    // other code is row 0. The lane count picks the column.
    const int cross = approach.CrossSection == '2' ? 2 : (approach.CrossSection == 'R' ? 1 : 0);
    link.alpha = p.DispersionFactors[static_cast<std::size_t>(cross)][static_cast<std::size_t>(link.lanes)];
    link.tt = approach.LLength * 3600 / (approach.Speed * p.ActualSpeedMultiplier);

    static const std::vector<LaneGroupWorkRecord> kNoWork;
    const auto& work = call.HasWorkBlock(upNode) ? call.WorkBlock(upNode) : kNoWork;
    // An upstream node without a work block, or a group past its list, yields a
    // default-constructed record.
    const auto workOf = [&work](int i) {
        return static_cast<std::size_t>(i) < work.size() ? work[static_cast<std::size_t>(i)] : LaneGroupWorkRecord{};
    };
    const auto group = [up](int i) -> const LaneGroupRecord& { return up->App[static_cast<std::size_t>(i)]; };

    int through = approach.ThroughCode;
    for (int i = 1; i <= up->NumberApproaches; ++i) {
        // The through code is that of the upstream approach that carries the link, when one
        // matches. With several matches, the last one wins.
        if (group(i).Approach == approach.UpStreamLink) through = group(i).ThroughCode;
    }
    // The through platoon towards the intersection.
    Platoon platoon1;
    for (int i = 1; i <= up->NumberApproaches; ++i) {
        // The platoon is the upstream approach with the same through code, excluding the link's
        // own. With several, the last one counts, its volume scaled by the hour fraction.
        if (group(i).ThroughCode != through || group(i).Approach == approach.UpStreamLink) continue;
        const LaneGroupWorkRecord w = workOf(i);
        platoon1 = {group(i).Through * call.HourFraction(hour), w.GreenTime, w.SaturationFlow, group(i).Progression};
    }
    // The left turns into the link.
    Platoon platoon2;
    // Lane groups past NumberApproaches are split-off lefts. Those turning into the link add their
    // left volumes; the green and saturation flow of the last one are kept, and the arrival type
    // stays random.
    for (int i = up->NumberApproaches + 1; i <= up->NumberLaneGroups; ++i) {
        if (group(i).ALeft != approach.UpStreamLink) continue;
        const LaneGroupWorkRecord w = workOf(i);
        platoon2.Q += w.LeftVolume;
        platoon2.g = w.GreenTime;
        platoon2.s = w.SaturationFlow;
    }
    // The blocked times add before the share is clamped: 40 s and 30 s in a 60 s cycle give 1.
    const double t = BlockedTime(p, platoon1, link, x) + BlockedTime(p, platoon2, link, x);
    return std::clamp(t / link.C, 0.0, 1.0);
}

BlockedFlow OneStreamBlocking(DelayCall& call, int j, double vc, int hour) {
    if (j < 1) return {1, vc};
    const double px = std::min(1.0, 1 - UpstreamSignalBlocking(call, j, vc, hour));
    const double blocked = Saturation(call, j) * (1 - px);
    // Conflicting flow beyond what the approach passes in blocked time squeezes into the unblocked
    // time. Saturation 1800 and share 0.25 give px 0.75 and 450 blocked, so vc 900 becomes 600. A
    // px of 0 gives kNoGapFlow.
    if (vc > blocked) return {px, px > 0 ? (vc - blocked) / px : kNoGapFlow};
    return {px, vc};
}

BlockedFlow TwoStreamBlocking(DelayCall& call, const std::array<BlockingStream, 3>& streams, double vc, int hour) {
    std::array<double, 3> shares{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (streams[i].approach > 0) shares[i] = UpstreamSignalBlocking(call, streams[i].approach, streams[i].flow, hour);
    }
    int j1 = streams[0].approach;
    int j2 = streams[1].approach;
    double p1 = shares[0];
    double p2 = shares[1];
    // The third stream replaces the second only when its share is strictly larger.
    if (shares[2] > p2) {
        p2 = shares[2];
        j2 = streams[2].approach;
    }
    // Shares 0.4 and 0.2 give d=0.5 and px=0.5. A d above 1 leaves no unblocked time.
    const double d = std::max(p1, p2) + std::min(p1, p2) / 2;
    const double px = d > 1 ? 0 : 1 - d;
    double S = 0;
    if (j1 > 0) S += Saturation(call, j1);
    if (j2 > 0) S += Saturation(call, j2);
    const double e = S * (1 - px);
    if (vc > e) return {px, px > 0 ? (vc - e) / px : kNoGapFlow};
    // Unlike OneStreamBlocking, px goes back to 1 when vc fits in the blocked time.
    return {1, vc};
}

}  // namespace kez
