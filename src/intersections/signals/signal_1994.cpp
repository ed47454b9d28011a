// The 1994 signalized method for one node and hour: lane groups on the 1994 base
// saturation, the permitted-left procedure with tabulated through-car equivalents,
// protection only for multi-lane groups with a left lane, lane-less left groups of
// shared approaches, splits of the given cycle, and the delay with progression
// factor, calibrated incremental delay and a queue polygon for protected-plus-
// permitted lefts. Every call starts from the scratch record and cleared work records.
#include <algorithm>
#include <array>
#include <cmath>

#include "intersections/delay_call.h"
#include "intersections/signals/signal_2000.h"
#include "intersections/signals/signal_formulas.h"
#include "intersections/signals/signal_lane_groups.h"
#include "model/context.h"
#include "model/tables/od_rows.h"

namespace kez {

namespace {

// Maps NaN and both infinities to 0, so a failed division or power never carries into a flow or
// delay; for example, Finite(1.0 / 0.0) is 0.
double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) { return b != 0 ? Finite(a / b) : 0.0; }

// Runs one node-hour of the 1994 method on the shared lane-group machinery, overriding the timing,
// permitted-left, split-off and saturation-flow hooks that the base class calls during its timing
// iteration.
class Signal1994 : public SignalLaneGroups94 {
public:
    Signal1994(DelayCall& call, int hour) : SignalLaneGroups94(call, hour) {}
    void Run();

private:
    // Picks the entry of a seven-element arrival-type row for group g's progression code. Row 2
    // feeds the opposing queue ratio and row 3 feeds the incremental-delay calibration.
    double Row(const std::array<double, 7>& row, int g) { return row[I(ArrivalTypeIndex(A(g).Progression))]; }

    void Prepare();
    // Timing here always splits the given cycle by flow ratio; this class has no given-green or
    // actuated mode.
    bool Time() override { return Split(); }
    bool Split();
    void PermittedLeft(int g) override;
    void ProtectedLefts();
    // Splits the left group off with a second argument of 0 and copies no further lane-group
    // fields onto the new group.
    void SplitOff(int c) override { SplitOffLeft(c, 0.0); }
    bool SaturationFlows() override;
    double ProtectedPermittedDelay(int g);
    void Delays();

    // Deducts RightDeduct times the right-turn share of left+right+through volume. For example,
    // RightDeduct 0.15 with 100 rights out of 500 gives 1 - 0.15 * 0.2 = 0.97. A group with no
    // volume keeps 1.
    double RightFactor(int g) const {
        const double total = L(g) + R_[I(g)] + T_[I(g)];
        return total > 0 ? 1 - p_.RightDeduct * R_[I(g)] / total : 1.0;
    }
    // Only lane codes I, R, U, V and W add an exclusive right flow: the right volume scaled to the
    // green, R*C/g, capped at BaseSaturation94. For example, R 200, C 90, g 30 gives 600. With no
    // green the cap itself is returned.
    double RightFlow(int g) {
        const char c = W(g).LaneCode;
        if (c != 'I' && c != 'R' && c != 'U' && c != 'V' && c != 'W') return 0;
        const double g0 = W(g).GreenTime;
        return g0 > 0 ? std::min(p_.BaseSaturation94, R_[I(g)] * C_ / g0) : p_.BaseSaturation94;
    }
};

// The order matters: the permitted-left pass needs greens from Split, and Split needs the rough
// flows. Protection is decided on the permitted-procedure flows, and only then are left groups
// split off and the timing iterated.
void Signal1994::Run() {
    if (!CheckSignalKeys(call_)) return;
    // StartRecords clears the work records and returns the slot count that sizes every per-group
    // array.
    SizeGroupArrays(StartRecords());
    // 1. Checks and derived values; no upper limit on the cycle here.
    if (!OpposingFlowLimit(p_.BaseSaturation94)) return;
    // Saturation headway in seconds; for example, a base of 1800 vph gives 2 s.
    h_ = 3600 / p_.BaseSaturation;
    C_ = r_.CycleLength;
    // A cycle of 6 s or less fails with message 146 before any green is split.
    if (C_ <= 6) return Fail(146);
    Prepare();
    // Until left groups are split off, the group count equals the approach count.
    count_ = NA_;
    // 3. Lost time.
    if (!ThroughLostTime()) return;
    // 4. First estimates.
    RoughSaturationFlows();
    k_ = 0;
    if (!Split()) return;
    for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
    if (ctx_.Stopped()) return;
    // 5. De facto left lanes.
    if (p_.DefactoLaneCheck == 'Y' && DefactoLeftLanes()) {
        RoughSaturationFlows();
        k_ = 0;
        if (!Split()) return;
        for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
        if (ctx_.Stopped()) return;
    }
    // 6. Protected lefts.
    for (int g = 1; g <= NA_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    k_ = 0;
    if (!Split()) return;
    ProtectedLefts();
    // 11. Left groups.
    SplitOffLeftGroups();
    // 12. Timing and saturation flows, with a single rough pass before the loop.
    LeftPhaseLostTime();
    RoughSaturationFlows();
    if (!IterateTiming(p_.IntersectionIterations)) return;
    // The reported count includes the split-off left groups.
    r_.NumberLaneGroups = count_;
    Delays();
    AccumulateDelays(false);
}

// Step 2: lane codes, opposing groups, hourly volumes and lanes.
void Signal1994::Prepare() {
    // Recodes each approach's lane code through SharedCodeOf85, which also receives the double-
    // and triple-left flag arrays.
    for (int g = 1; g <= NA_; ++g) A(g).Exclusive = SharedCodeOf85(A(g).Exclusive, dblL_[I(g)], triL_[I(g)]);
    FindOpposingGroups();
    VolumesAndLanes();
}

// Step 8.
bool Signal1994::Split() {
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        // A zero or negative split flow stops the whole analysis through
        // FailWithoutSaturationFlow.
        if (sr_[I(g)] <= 0) {
            FailWithoutSaturationFlow(g);
            return false;
        }
        w.FlowRatio = Volume(g) / sr_[I(g)];
        double y = w.FlowRatio;
        // Approach groups and unprotected split groups are clamped to [GreenYMin, GreenYMax]; for
        // example, with GreenYMin 0.05 a ratio of 0.01 becomes 0.05. Protected split-off lefts
        // keep their raw ratio.
        if (!(g > NA_ && w.ProtectedLeft == 'Y')) y = std::min(std::max(y, p_.GreenYMin), p_.GreenYMax);
        y_[I(g)] = y;
    }
    ScaleBesideLaneLessLefts();
    SplitGreens();
    return !ctx_.Stopped();
}

// Step 9: the permitted-left procedure for group g.
void Signal1994::PermittedLeft(int g) {
    const auto G = I(g);
    LaneGroupWorkRecord& w = W(g);
    const int N = w.LaneCount;
    // With no green or no lane, the flow is simply the base flow times LeftSatAdjust.
    if (w.GreenTime <= 0 || N < 1) {
        sp_ = s0_[G] * p_.LeftSatAdjust;
    } else {
        const bool yes = w.ProtectedLeft == 'Y';
        const int parent = w.ParentGroup;
        double tL = p_.LostTimeThrough, G0 = w.GreenTime, K = 0;
        // For a protected-plus-permitted left, the permitted period is the parent's green plus
        // through lost time, with no start-up loss, and the parent's permitted-left capacity K
        // joins the left volume.
        if (yes && parent > 0) {
            tL = 0;
            G0 = W(parent).GreenTime + p_.LostTimeThrough;
            K = W(parent).PermittedLeftCapacity;
        }
        double Gf = G0;
        const int o = opp1_[G];
        int kase = 4;
        double gq = 0, gu = G0;
        defacto_[G] = 0;
        if (o == 0) {
            fm_ = 1;  // an unopposed left runs as freely as the through traffic
        } else {
            const auto O = I(o);
            // When this approach's left group is protected and the opposing left is lane-less, the
            // first-left green spans both greens.
            if (!yes && w.LeftGroup > 0 && W(w.LeftGroup).ProtectedLeft == 'Y' && LaneLessLeftOf(o))
                Gf = G0 + W(w.LeftGroup).GreenTime;
            // 0 means both sides are multi-lane, 3 means only this side is, 2 means only the
            // opposing side is, and 1 means both are single-lane; 4 stays for an unopposed group.
            kase = multi_[G] ? (multi_[O] ? 0 : 3) : (multi_[O] ? 2 : 1);
            const double vo = L(o) + (rightsShare_[O] ? R_[O] : 0.0) + T_[O];
            const double LTC = (L(g) + K) * C_ / 3600;
            const int No = std::max(1, W(o).LaneCount);
            // Opposing vehicles per lane per cycle; for example, vo 900, C 100 and 2 lanes give
            // 12.5.
            const double volc = vo * C_ / (3600.0 * No);
            const double Rpo = Row(p_.ArrivalTypeRow2, o);
            const double gf = w.LaneCode != 'E' ? FirstLeftGreen(p_, Gf, tL, LTC, multi_[G] != 0) : 0.0;
            const double go = OpposingGreen(g, o);
            const double qro = std::max(0.0, 1 - Rpo * go / C_);
            gq = OpposingQueueGreen(p_, kase == 0 || kase == 2, volc, qro, go, tL, G0);
            // The unsaturated green begins after whichever of the first-left green and the
            // opposing queue clearance ends later.
            gu = gq < gf ? G0 - gf : G0 - gq;
            double PLp = PL_[G];
            if (kase == 0 || kase == 3) {
                const double fs = std::max(0.0, p_.MaximumFs - p_.MaximumFs / p_.MaxOppose * vo);
                // A left share of exactly 1 is left as it is. Otherwise it grows with the lane
                // count relative to the usable green, and a result of 1 or more marks the group as
                // a de facto left lane.
                if (PL_[G] != 1)
                    PLp = PL_[G] * (1 + (N - 1) * Quot(G0, fs * gu + p_.BaseSaturation / 400));
                if (PLp >= 1) {
                    PLp = 1;
                    defacto_[G] = 1;
                }
            }
            double EL2 = 1;
            // For a single-lane opposing approach, the sneaker equivalent uses the opposing left
            // share, and the unadjusted left share is used.
            if (kase == 1 || kase == 3) {
                const double tot = L(o) + T_[O] + R_[O];
                EL2 = SneakerEquivalent(gq, gf, h_, tot > 0 ? L(o) / tot : 0.0);
                PLp = PL_[G];
            }
            bool anyProtected = false;
            // EL1 depends on whether any group at the node, including split-off lefts, is
            // protected.
            for (int j = 1; j <= count_; ++j) anyProtected = anyProtected || W(j).ProtectedLeft == 'Y';
            const char c = w.LaneCode;
            const bool exclusive = c == 'E' || c == 'H' || c == 'I' || c == 'T' || c == 'U';
            const double EL1 = LeftTurnEquivalent(p_, vo, anyProtected ? 1 : 0, exclusive ? 1 : 0, No);
            fm_ = LeftLaneFactor(kase == 0 || kase == 2, gf, gq, gu, G0, PLp, EL1, EL2, h_, dblL_[G] != 0,
                                 triL_[G] != 0);
        }
        gq_ = gq;
        gu_ = gu;
        sp_ = SaturationWithLefts(kase, g, N, RightFlow(g));
    }
    // sp_ is kept even when the record is not written, because ProtectedPermittedDelay reads it.
    sp_ = Finite(sp_);
    // A protected exclusive left keeps the flow set by SaturationFlows.
    if (!(w.LaneCode == 'E' && w.ProtectedLeft == 'Y')) w.SaturationFlow = sp_;
}

// Step 6.2-6.4: only multi-lane groups with a left lane are tested, and the marks
// take effect after every group was tested.
void Signal1994::ProtectedLefts() {
    std::vector<char> marked;
    // Nothing changes when MarkProtectedLefts returns false. Each marked group also passes
    // protection to its opposing group.
    if (!MarkProtectedLefts(marked)) return;
    for (int g = 1; g <= NA_; ++g)
        if (marked[I(g)]) W(g).ProtectedLeft = 'Y';
    for (int g = 1; g <= NA_; ++g)
        if (marked[I(g)] && opp1_[I(g)] > 0) W(opp1_[I(g)]).ProtectedLeft = 'Y';
}

// Step 12's table.
bool Signal1994::SaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        const char c = w.LaneCode;
        if (opp1_[G] == 0) {
            // Unopposed groups take the base flow unadjusted, whatever their code. Codes not
            // listed keep their previous flow.
            w.SaturationFlow = s0_[G];
        } else if (c == 'E' && w.ProtectedLeft == 'Y') {
            // Double-left is tested first, so a group flagged both ways counts 2 lanes.
            w.SaturationFlow = s0_[G] * p_.LeftSatAdjust * (dblL_[G] ? 2 : (triL_[G] ? 3 : 1));
        } else if (c == 'E' || c == 'R' || c == 'V') {
            PermittedLeft(g);
        } else if (c == 'S') {
            PermittedLeft(g);
            w.SaturationFlow *= RightFactor(g);
        } else if (c == 'H' || c == 'T') {
            w.SaturationFlow = s0_[G] * RightFactor(g);
        } else if (c == 'I' || c == 'U') {
            w.SaturationFlow = s0_[G] + RightFlow(g);
        }
        if (ctx_.Stopped()) return false;
    }
    return true;
}

// The uniform delay of a protected-plus-permitted left group from its queue polygon,
// plus the calibrated incremental delay.
double Signal1994::ProtectedPermittedDelay(int g) {
    LaneGroupWorkRecord& w = W(g);
    const int parent = w.ParentGroup;
    const double K = W(parent).PermittedLeftCapacity;
    // The left volume served includes the parent's permitted capacity K.
    const double V = w.LeftVolume + K;
    if (V <= 0) {
        w.VolumeToCapacity = 0;
        return 0;
    }
    // Refreshes sp_, the permitted flow over the parent's green, before the two degrees of
    // saturation are taken.
    PermittedLeft(g);
    const double gg = w.GreenTime, s = w.SaturationFlow;
    const double Xp = Quot(K * C_, W(parent).GreenTime * sp_);
    const double Xg = Quot(w.LeftVolume * C_, gg * s);
    // Volume-weighted degree of saturation; for example, Xp 0.8 on K 100 and Xg 1.1 on 50 lefts
    // give (80 + 55) / 150 = 0.9.
    const double X = (Xp * K + Xg * w.LeftVolume) / V;
    w.VolumeToCapacity = X;
    // Above saturation, X is raised to MoreXPower before the incremental term.
    const double Xe = X > 1 ? SafePower(X, p_.MoreXPower) : X;
    const double d1 = LeftPolygonDelay(g, V, X, C_);
    const double T = p_.OverFlowPeriod, m4 = Row(p_.ArrivalTypeRow3, g) / 4;
    // Calibrated incremental delay over the overflow period T, divided by StoppedFactor like the
    // uniform part.
    const double d2 = 900 * T * Xe * Xe *
                      ((Xe - 1) + std::sqrt(std::max(0.0, (Xe - 1) * (Xe - 1) + Quot(m4 * Xe, T * V / Xe)))) /
                      p_.StoppedFactor;
    return Finite(d1 + d2);
}

// Steps 13 and 14.
void Signal1994::Delays() {
    auto& d = call_.LaneGroupDelay;
    const double T = p_.OverFlowPeriod, SF = p_.StoppedFactor;
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        d[G] = 0;
        // A group with no green gets MaxStopsX as its degree of saturation and no delay.
        if (w.GreenTime <= 0) {
            w.VolumeToCapacity = p_.MaxStopsX;
            continue;
        }
        if (w.LaneCount == 0) {
            w.VolumeToCapacity = 0;  // a lane-less group carries no flow of its own
            continue;
        }
        if (w.LaneCode == 'E' && w.ProtectedLeft == 'Y' && w.ParentGroup > 0) {
            d[G] = ProtectedPermittedDelay(g);
            continue;
        }
        const int l = w.LeftGroup;
        const int o = opp1_[G];
        // This approach's through green absorbs its left group's green plus left lost time, and
        // the opposing approach's left group gets a green_ of 0.
        if (l > 0 && o > 0 && LaneLessLeftOf(o)) {
            green_[G] = w.GreenTime + W(l).GreenTime + p_.LostTimeLeft;
            green_[I(W(o).LeftGroup)] = 0;
        }
        const double lambda = green_[G] / C_;
        const double s = w.SaturationFlow;
        // For example, v 600, s 1800 and lambda 0.5 give X 0.667.
        const double X = Quot(Volume(g), s * lambda);
        w.VolumeToCapacity = X;
        const double f = X > 1 ? SafePower(X, p_.MoreXPower) : X;
        const double m4 = Row(p_.ArrivalTypeRow3, g) / 4;
        const double d2 = 900 * T * f * f *
                          ((f - 1) + std::sqrt(std::max(0.0, (f - 1) * (f - 1) + Quot(m4 * f, T * s * lambda))));
        d[G] = Finite(ProgressionFactor(p_, A(g).Progression, lambda) * UniformDelay(C_, lambda, X) / SF + d2 / SF);
    }
    // The records end with the extended and zeroed greens before the speed-change delays are
    // added.
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = green_[I(g)];
    AddSpeedChangeDelays(C_, false);
}


}  // namespace

// The third argument is not used by this method.
void AnalyseSignalized1994(DelayCall& call, int hour, bool) { Signal1994(call, hour).Run(); }

}  // namespace kez
