// The 2000-10 signalized method for one node and hour. Every call starts from the
// scratch record and cleared work records, so an hour's delay never depends on the
// hours analysed before it.
#include "intersections/signals/signal_2000.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/signals/signal_formulas.h"
#include "intersections/signals/signal_lane_groups.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/tables/od_rows.h"

namespace kez {

namespace {

// Maps NaN and infinities to 0 so no failed division reaches a flow, green or delay.
double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) { return b != 0 ? Finite(a / b) : 0.0; }

// Runs one node-hour of the 2000 method. On top of the shared lane-group machinery it adds
// heavy-vehicle factors, lane utilization, double right lanes and three timing modes: given
// greens, a split of the cycle, and actuated phase durations.
class Signal2000 : public SignalLaneGroups94 {
public:
    Signal2000(DelayCall& call, int hour, bool freeFlow) : SignalLaneGroups94(call, hour), freeFlow_(freeFlow) {}

    void Run();

private:
    bool Stopped() const { return ctx_.Stopped(); }

    void Prepare();
    char ChooseTimingMode();
    bool Time() override;
    void GivenGreens();
    bool SplitGreen();
    bool ActuatedPhaseDurations();
    void MarkCriticalByGreen();
    void PermittedLeft(int g) override;
    bool SaturationFlows() override;
    void ProtectedLefts();
    void SplitOff(int g) override;
    bool Delays();
    double ProtectedPermittedDelay(int g);

    double RightTurnFactor(int g) const {
        const double total = L(g) + R_[I(g)] + T_[I(g)];
        return total > 0 ? 1 - p_.RightDeduct * R_[I(g)] / total : 1.0;
    }
    // The cap doubles for a double right lane. With zero green the quotient is 0, so nothing is
    // added. For example, R 300, C 100 and g 40 give 750 before the cap.
    double ExclusiveRightFlow(int g) {
        const char c = W(g).LaneCode;
        if (c != 'I' && c != 'R' && c != 'U' && c != 'V' && c != 'W') return 0;
        const double cap = (dblR_[I(g)] ? 2 : 1) * p_.BaseSaturation94;
        return std::min(Quot(R_[I(g)] * C_, W(g).GreenTime), cap);
    }
    // 1 lane gives 1, 2 lanes give LaneUtil2, and 3 or more lanes give LaneUtil3.
    double LaneUtil(int n) const { return n <= 1 ? 1.0 : (n == 2 ? p_.LaneUtil2 : p_.LaneUtil3); }

    // Forwarded to AddSpeedChangeDelays.
    const bool freeFlow_;
    // Timing passes for the final iteration; given greens need only one.
    int iterations_ = 1;
    double s1_ = 0;
    // U means given greens, F means a split of the cycle and A means actuated, as chosen by
    // ChooseTimingMode.
    char mode_ = 'U';
    // Heavy-vehicle factor per group, multiplied into every saturation flow.
    std::vector<double> fHV_;
    // Per group: 0 marks the critical group of its ThroughCode phase, 1 marks another member and 2
    // means not yet assigned.
    std::vector<int> critical_;
    std::vector<char> dblR_;
};

void Signal2000::Run() {
    if (!CheckSignalKeys(call_)) return;
    // Every hour starts from cleared work records; the driver's left-turn targets stay.
    const int slots = StartRecords();
    SizeGroupArrays(slots);
    // These extra arrays use the same I(g) indexing and one spare slot as the base-class arrays.
    fHV_.assign(I(slots) + 1, 0.0);
    critical_.assign(I(slots) + 1, 0);
    dblR_.assign(I(slots) + 1, 0);
    fm_ = 0;

    // 1. Checks and derived values.
    if (!OpposingFlowLimit(p_.BaseSaturation94)) return;
    s1_ = p_.BaseSaturation / 3600;
    h_ = 1 / s1_;
    C_ = r_.CycleLength;
    // The delay cycle is the node's unless the actuated timing finds its own.
    if (!(r_.ComputedCycleLength > 0)) r_.ComputedCycleLength = C_;
    if (C_ <= 6) {
        Fail(146);
        return;
    }
    Prepare();
    // 6. Lost time.
    count_ = NA_;
    if (!ThroughLostTime()) return;
    // 7. First timing.
    k_ = 0;
    // ChooseTimingMode may rewrite the node cycle with the cycle of the given greens, so C_ is
    // read again afterwards.
    mode_ = ChooseTimingMode();
    C_ = r_.CycleLength;
    iterations_ = mode_ == 'U' ? 1 : p_.IntersectionIterations;
    RoughSaturationFlows();
    if (!Time()) return;
    for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
    // 8. De facto left lanes.
    if (p_.DefactoLaneCheck == 'Y' && DefactoLeftLanes()) {
        RoughSaturationFlows();
        if (!Time()) return;
        for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
    }
    // 9.
    for (int g = 1; g <= NA_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    // Given greens do not depend on flows, so only the split and actuated modes re-time with the
    // permitted flows.
    if (mode_ != 'U') {
        k_ = 0;
        if (!Time()) return;
    }
    ProtectedLefts();
    // 13. Splitting.
    SplitOffLeftGroups();
    // 14-15.
    LeftPhaseLostTime();
    // Lane utilization is applied to the base flows once, before the final rough flows; for
    // example, 2 lanes with LaneUtil2 0.95 cut 3600 to 3420.
    for (int g = 1; g <= NA_; ++g) s0_[I(g)] *= LaneUtil(W(g).LaneCount);
    RoughSaturationFlows();
    // 17. Timing iterations.
    if (!IterateTiming(iterations_)) return;
    r_.NumberLaneGroups = count_;
    if (!Delays()) return;
    // Left-turn penalties are included only when that parameter is Y.
    AccumulateDelays(p_.LeftTurnPenalties == 'Y');
}

// Steps 2 to 5: heavy vehicles, lane codes, opposing groups, volumes and lanes.
void Signal2000::Prepare() {
    const double baseHV = ctx_.model.network.BaseHVProportion;
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupRecord& a = A(g);
        const double moving = a.Left + a.Right + a.Through;
        const double tot = a.TotalBase + moving;
        // Weights the group's HV proportion over its turning volume against the network base over
        // TotalBase; for example, 400 at 0.1 and 100 at 0.02 give 42 / 500 = 0.084.
        const double share = tot > 0 ? (a.HVProportion * moving + baseHV * a.TotalBase) / tot : 0.0;
        fHV_[I(g)] = HeavyVehicleFactor(share, p_.SignalHVPCE);
        const auto G = I(g);
        // Shared-lane codes become S. The double/triple-left and double-right codes become E, V or
        // W and set the matching flags. Other codes stay as they are.
        switch (a.Exclusive) {
        case '1': case '2': case '3': case 'O': case 'o': a.Exclusive = 'S'; break;
        case 'G': a.Exclusive = 'V'; dblR_[G] = 1; break;
        case 'H': a.Exclusive = 'W'; dblR_[G] = 1; break;
        case 'D': a.Exclusive = 'E'; dblL_[G] = 1; break;
        case 'J': a.Exclusive = 'W'; dblL_[G] = 1; dblR_[G] = 1; break;
        case 'Z': a.Exclusive = 'W'; dblL_[G] = 1; break;
        case 'F': a.Exclusive = 'E'; triL_[G] = 1; break;
        case 'K': a.Exclusive = 'W'; triL_[G] = 1; break;
        case 'N': a.Exclusive = 'W'; triL_[G] = 1; dblR_[G] = 1; break;
        default: break;
        }
    }
    FindOpposingGroups();
    VolumesAndLanes();
}

bool Signal2000::Time() {
    switch (mode_) {
    case 'A': return ActuatedPhaseDurations();
    case 'F': return SplitGreen();
    default: GivenGreens(); return true;
    }
}

// The permitted-left procedure for group g.
void Signal2000::PermittedLeft(int g) {
    const auto G = I(g);
    LaneGroupWorkRecord& w = W(g);
    const int N = w.LaneCount;
    // With no green or no lane, the flow is the base flow times LeftSatAdjust, followed by the
    // factors at the end.
    if (w.GreenTime <= 0 || N < 1) {
        sp_ = s0_[G] * p_.LeftSatAdjust;
    } else {
        const bool protectedLeft = w.ProtectedLeft == 'Y';
        const int parent = w.ParentGroup;
        double tL = p_.LostTimeThrough, G0 = w.GreenTime, K = 0, Gf = G0;
        // A protected-plus-permitted left runs its permitted period over the parent's green plus
        // through lost time, with no start-up loss, and adds the parent's permitted capacity K to
        // its left volume.
        if (protectedLeft && parent > 0) {
            tL = 0;
            G0 = W(parent).GreenTime + p_.LostTimeThrough;
            Gf = G0;
            K = W(parent).PermittedLeftCapacity;
        }
        const int o = opp1_[G];
        int kase = 4;
        double vo = 0, gf = 0, gq = 0, gu = G0, PLp = PL_[G], EL1 = 1, EL2 = 1;
        const bool exclusive = w.LaneCode == 'E' || w.LaneCode == 'H' || w.LaneCode == 'I' || w.LaneCode == 'T' ||
                               w.LaneCode == 'U';
        defacto_[G] = 0;
        int No = 1;
        if (o > 0) {
            const auto O = I(o);
            if (!protectedLeft && w.LeftGroup > 0 && W(w.LeftGroup).ProtectedLeft == 'Y' && LaneLessLeftOf(o))
                Gf = G0 + W(w.LeftGroup).GreenTime;
            // 0 means both sides are multi-lane, 3 means only this side is, 2 means only the
            // opposing side is, and 1 means both are single-lane; 4 stays for an unopposed group.
            kase = multi_[G] ? (multi_[O] ? 0 : 3) : (multi_[O] ? 2 : 1);
            vo = T_[O] + L(o) + (rightsShare_[O] ? R_[O] : 0.0);
            const double LTC = (K + L(g)) * C_ / 3600;
            No = std::max(1, W(o).LaneCount);
            const double volc = vo * C_ / (No * 3600.0);
            const double Rpo = p_.ArrivalTypeRow2[I(ArrivalTypeIndex(A(o).Progression))];
            // Exclusive left lanes (code E) get no first-left green.
            if (w.LaneCode != 'E') gf = FirstLeftGreen(p_, Gf, tL, LTC, kase == 0 || kase == 3);
            const double go = OpposingGreen(g, o);
            const double qro = std::max(0.0, 1 - Rpo * go / C_);
            gq = OpposingQueueGreen(p_, kase == 0 || kase == 2, volc, qro, go, tL, G0);
            // The unsaturated green starts after the later of the queue clearance and the
            // first-left green.
            gu = gq >= gf ? G0 - gq : G0 - gf;
            if (kase == 0 || kase == 3) {
                if (PL_[G] == 1) {
                    PLp = 1;
                } else {
                    EL1 = LeftTurnEquivalent2000(p_, vo, exclusive, No);
                    // For example, a left share of 0.2 with 2 lanes, G0 40, gu 20, EL1 2, gf 5 and
                    // GreenExtra 0 gives 0.2 * (1 + 40 / 15) = 0.733.
                    PLp = PL_[G] * (1 + (N - 1) * Quot(G0, Quot(gu, EL1) + gf + p_.GreenExtra));
                }
                if (PLp >= 1) {
                    PLp = 1;
                    defacto_[G] = 1;
                }
            }
            if (kase == 1 || kase == 3) {
                const double tot = L(o) + R_[O] + T_[O];
                EL2 = SneakerEquivalent(gq, gf, h_, tot > 0 ? L(o) / tot : 0.0);
            }
            // EL1 is worked out for every opposed group, not only the multi-lane case above.
            EL1 = LeftTurnEquivalent2000(p_, vo, exclusive, No);
            if (kase == 1 || kase == 3) PLp = PL_[G];
            fm_ = LeftLaneFactor(kase == 0 || kase == 2, gf, gq, gu, G0, PLp, EL1, EL2, h_, dblL_[G] != 0,
                                 triL_[G] != 0);
        }
        gq_ = gq;
        gu_ = gu;
        sp_ = SaturationWithLefts(kase, g, N, ExclusiveRightFlow(g));
    }
    // Double and triple lefts take LaneUtil2L. sp_ keeps the heavy-vehicle factor but not lane
    // utilization; for example, 1600 * 0.95 = 1520, stored as 1444 on two lanes at 0.95.
    if (dblL_[G] || triL_[G]) sp_ *= p_.LaneUtil2L;
    sp_ *= fHV_[G];
    if (!(w.LaneCode == 'E' && w.ProtectedLeft == 'Y')) w.SaturationFlow = sp_ * LaneUtil(N);
}

// Steps 10 to 12.
void Signal2000::ProtectedLefts() {
    std::vector<char> marked;
    if (MarkProtectedLefts(marked)) {
        for (int g = 1; g <= NA_; ++g)
            if (marked[I(g)]) W(g).ProtectedLeft = 'Y';
    }
    // In actuated mode, a valid left green marks the group protected when e_ is positive. More
    // than 3 opposing lanes, a double or triple left, or a speed above 45 forces full protection:
    // no permitted capacity, and all left volume goes to e_. Without a valid left green, every
    // left is permitted.
    if (mode_ == 'A') {
        for (int g = 1; g <= NA_; ++g) {
            LaneGroupWorkRecord& w = W(g);
            const LaneGroupRecord& a = A(g);
            const int o = opp1_[I(g)];
            if (a.GreenL > 0 && a.GreenLMax >= a.GreenL) {
                if (e_[I(g)] > 0) w.ProtectedLeft = 'Y';
                if ((o > 0 && W(o).LaneCount > 3) || dblL_[I(g)] || triL_[I(g)] || a.Speed > 45) {
                    w.ProtectedLeft = 'Y';
                    w.PermittedLeftCapacity = 0;
                    e_[I(g)] = w.LeftVolume;
                }
            } else {
                w.PermittedLeftCapacity = w.LeftVolume;
                e_[I(g)] = 0;
            }
        }
    }
    // Protection is mirrored onto the opposing group after all the tests.
    for (int g = 1; g <= NA_; ++g) {
        const int o = opp1_[I(g)];
        if (W(g).ProtectedLeft == 'Y' && o > 0) W(o).ProtectedLeft = 'Y';
    }
}

// Without an opposing group a protected left takes every left of the approach. The
// left group keeps what the actuated timing and the blocking of the approach read.
void Signal2000::SplitOff(int g) {
    // n is the number of the new left group; copying dblR_ and fHV_ keeps its flows on the
    // approach's factors.
    const int n = SplitOffLeft(g, std::numeric_limits<double>::infinity());
    const LaneGroupRecord& a = A(g);
    LaneGroupRecord& b = A(n);
    b.ALeft = a.ALeft;
    b.UpStreamNode = a.UpStreamNode;
    b.FunctClass = a.FunctClass;
    b.GreenL = a.GreenL;
    b.GreenLMax = a.GreenLMax;
    b.Speed = a.Speed;
    dblR_[I(n)] = dblR_[I(g)];
    fHV_[I(n)] = fHV_[I(g)];
}

bool Signal2000::SaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        const char c = w.LaneCode;
        // For example, a double left with LaneUtil2L 0.97 counts as 1.94 lanes.
        const double mL = dblL_[G] ? 2 * p_.LaneUtil2L : (triL_[G] ? 3 * p_.LaneUtil2L : 1.0);
        if (opp1_[G] == 0) {
            // With IgnoreOneWayLanes set to Y, an unopposed group takes only the base flow and
            // heavy-vehicle factor, whatever its code.
            if (p_.IgnoreOneWayLanes == 'Y') w.SaturationFlow = s0_[G] * fHV_[G];
            else if (c == 'E') w.SaturationFlow = s0_[G] * p_.LeftSatAdjust * mL * fHV_[G];
            else if (c == 'H' || c == 'S' || c == 'T') w.SaturationFlow = s0_[G] * RightTurnFactor(g) * fHV_[G];
            else if (c == 'I' || c == 'R' || c == 'U' || c == 'V')
                w.SaturationFlow = (s0_[G] + ExclusiveRightFlow(g)) * fHV_[G];
        } else if (c == 'E' && w.ProtectedLeft == 'Y') {
            w.SaturationFlow = s0_[G] * p_.LeftSatAdjust * mL * fHV_[G];
        } else if (c == 'E' || c == 'R' || c == 'V') {
            PermittedLeft(g);
        } else if (c == 'S') {
            PermittedLeft(g);
            w.SaturationFlow *= RightTurnFactor(g);
        } else if (c == 'H' || c == 'T') {
            w.SaturationFlow = s0_[G] * RightTurnFactor(g) * fHV_[G];
        } else if (c == 'I' || c == 'U') {
            w.SaturationFlow = (s0_[G] + ExclusiveRightFlow(g)) * fHV_[G];
        }
        if (Stopped()) return false;
    }
    return true;
}

// ---- Timing ----

char Signal2000::ChooseTimingMode() {
    char mode = 'U';
    // Actuated timing needs positive unit extensions and yellow total, a red total of at least 0,
    // and, checked below, every approach's left and through greens positive and within their
    // maxima.
    bool actuated = r_.UnitExtension > 0 && r_.UnitExtensionL > 0 && r_.YellowTot > 0 && r_.RedTot >= 0;
    for (int g = 1; g <= NA_; ++g) {
        const LaneGroupRecord& a = A(g);
        const int o = opp1_[I(g)];
        const char c = a.Exclusive;
        // The split mode is forced by a negative left green, no through green, a left green on a
        // code other than E or W, or a left green without an opposing approach.
        bool split = a.GreenL < 0 || a.GreenTR <= 0 || (a.GreenL > 0 && c != 'E' && c != 'W') || (a.GreenL > 0 && o == 0);
        if (o > 0) {
            const LaneGroupRecord& b = A(o);
            // A leading left without an opposing left: this approach's through green
            // must cover the opposing through green and its own left green.
            split = split || (a.GreenL > 0 && b.GreenL > 0 && a.GreenL != b.GreenL) ||
                    (a.GreenL > 0 && b.GreenL == 0 && b.GreenTR + a.GreenL > a.GreenTR) ||
                    (a.GreenL == b.GreenL && a.GreenTR != b.GreenTR);
        }
        if (split) mode = 'F';
        actuated = actuated && a.GreenL > 0 && a.GreenL <= a.GreenLMax && a.GreenTR > 0 && a.GreenTR <= a.GreenTRMax;
    }
    if (actuated) return 'A';
    if (mode == 'F') return mode;
    std::vector<double> tr, left;
    std::vector<int> opposing;
    for (int g = 1; g <= NA_; ++g) {
        tr.push_back(A(g).GreenTR);
        left.push_back(A(g).GreenL);
        // Passed 0-based, with -1 meaning no opposing approach.
        opposing.push_back(opp1_[I(g)] - 1);
    }
    const double cycle = GivenGreensCycle(tr, left, opposing, p_.LostTimeThrough, p_.LostTimeLeft);
    // A zero sum of greens falls back to splitting the cycle.
    if (cycle == 0) return 'F';
    r_.CycleLength = cycle;
    return 'U';
}

void Signal2000::GivenGreens() {
    // Split-off left groups start at 0 green and take their approach's given left green; any
    // exclusive one with green becomes protected.
    for (int g = NA_ + 1; g <= count_; ++g) W(g).GreenTime = 0;
    for (int g = 1; g <= NA_; ++g) {
        W(g).GreenTime = A(g).GreenTR;
        if (W(g).LeftGroup > 0) W(W(g).LeftGroup).GreenTime = A(g).GreenL;
    }
    for (int g = NA_ + 1; g <= count_; ++g)
        if (W(g).LaneCode == 'E' && W(g).GreenTime > 0) W(g).ProtectedLeft = 'Y';
    for (int g = 1; g <= count_; ++g) green_[I(g)] = W(g).GreenTime;
}

bool Signal2000::SplitGreen() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        if (sr_[G] <= 0) {
            FailWithoutSaturationFlow(g);
            return false;
        }
        w.FlowRatio = Volume(g) / sr_[G];
        y_[G] = w.FlowRatio;
        if (g <= NA_ || w.ProtectedLeft != 'Y') {
            const char fc = A(g).FunctClass;
            double minimum = -1;
            // The lower clamp depends on FunctClass; other classes keep -1, which means no floor.
            // Protected split-off lefts are not clamped.
            if ((fc >= 'A' && fc <= 'F') || fc == 'M' || (fc >= 'O' && fc <= 'R')) minimum = p_.GreenYMin;
            else if (fc == 'c') minimum = p_.GreenYMinC;
            else if (fc == 'l') minimum = p_.GreenYMinL;
            else if (fc == 'm') minimum = p_.GreenYMinM;
            if (w.FlowRatio < minimum) y_[G] = minimum;
            if (w.FlowRatio > p_.GreenYMax) y_[G] = p_.GreenYMax;
        }
        critical_[G] = 2;
    }
    // Once k_ exceeds 1, the ratio of an approach whose protected left runs beside a lane-less
    // opposing left is scaled by its share of the combined green; for example, 30 / (30 + 10 + 4)
    // = 0.68.
    if (k_ > 1) {
        for (int g = 1; g <= NA_; ++g) {
            const int l = W(g).LeftGroup;
            const int o = opp1_[I(g)];
            if (l > 0 && W(l).ProtectedLeft == 'Y' && o > 0 && LaneLessLeftOf(o)) {
                y_[I(g)] *= Quot(W(g).GreenTime, W(g).GreenTime + W(l).GreenTime + p_.LostTimeLeft);
            }
        }
    }
    std::vector<SplitGroup> groups;
    for (int g = 1; g <= count_; ++g)
        groups.push_back({A(g).ThroughCode, y_[I(g)], g > NA_ && W(g).ProtectedLeft == 'Y'});
    const std::vector<double> greens = SplitCycle(groups, C_, lost_, p_.GreenExtension);
    // SplitCycle returns greens in group order, starting at index 0.
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = greens[I(g - 1)];
    for (int g = 1; g <= count_; ++g) green_[I(g)] = W(g).GreenTime;
    return true;
}

void Signal2000::MarkCriticalByGreen() {
    for (int g = 1; g <= count_; ++g) critical_[I(g)] = 2;
    for (int g = 1; g <= count_; ++g) {
        // Each ThroughCode phase is handled once, because its members lose the mark 2. The longest
        // green becomes critical, and a later member wins a tie.
        if (critical_[I(g)] != 2) continue;
        int best = g;
        for (int j = g; j <= count_; ++j) {
            if (A(j).ThroughCode != A(g).ThroughCode) continue;
            critical_[I(j)] = 1;
            if (W(j).GreenTime >= W(best).GreenTime) best = j;
        }
        critical_[I(best)] = 0;
    }
}

bool Signal2000::ActuatedPhaseDurations() {
    // This works in three stages: arrival values and maximum allowable headways, then extension
    // probabilities against the opposing group, then ActuateCycleIter passes that recompute the
    // cycle and every green.
    const auto n = I(count_) + 1;
    std::vector<double> q(n), Delta(n), a(n), lambda(n), MAH(n), lambdaL(n), MAHL(n), p(n);
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        if (sr_[G] <= 0) {
            FailWithoutSaturationFlow(g);
            return false;
        }
        const bool split = g > NA_;
        // Split-off lefts count only their left volume, in vehicles per second.
        q[G] = (split ? L(g) : Volume(g)) / 3600;
        Delta[G] = w.LaneCount <= 1 ? p_.Delta1 : p_.Delta2;
        const double b = w.LaneCount < 2 ? p_.Bunching1 : (w.LaneCount == 2 ? p_.Bunching2 : p_.Bunching3);
        const ActuatedArrivals arr = ActuatedArrivalValues(q[G], Delta[G], b);
        a[G] = arr.a;
        lambda[G] = arr.lambda;
        const bool leftLane = !split && w.ProtectedLeft == 'N' && (w.LaneCode == 'E' || w.LaneCode == 'W');
        // A permitted left inside an approach group gets its own arrival rate, which is 0 once
        // Delta*qL reaches 1.
        if (leftLane) {
            const double qL = L(g) / 3600;
            lambdaL[G] = Delta[G] * qL < 1 ? ActuatedArrivalValues(qL, p_.Delta1, p_.Bunching1).phi * qL /
                                                 (1 - Delta[G] * qL)
                                           : 0.0;
        }
        const double UE = split && w.ProtectedLeft == 'Y' ? r_.UnitExtensionL : r_.UnitExtension;
        const double speed = A(g).Speed != 0 ? A(g).Speed : ctx_.model.network.SystemSpeed;
        MAH[G] = MaximumAllowableHeadway(UE, split ? p_.DetectorLengthL : p_.DetectorLengthT, p_.JamSpacing,
                                         p_.MPHtoFPS, speed);
        MAHL[G] = leftLane ? MAH[G] + 3600 / p_.BaseSaturation - 2.5 : 0.0;
        if (split) {
            // A protected split left lengthens its headway by its extra saturation headway; for
            // example, LeftSatAdjust 0.95 at 1800 vph adds 0.105 s. A permitted left adds 3600/sr
            // minus 2.5.
            MAH[G] += w.ProtectedLeft == 'Y' ? (1 / p_.LeftSatAdjust - 1) / (p_.BaseSaturation / 3600)
                                             : 3600 / sr_[G] - 2.5;
        }
    }
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        // Approach groups pair with opp1_ and split-off lefts with opp2_.
        const int o = g <= NA_ ? opp1_[G] : opp2_[G];
        const auto O = I(o);
        const double Lambda = lambda[G] + (o > 0 ? lambda[O] : 0.0);
        const double B = lambda[G] * Delta[G] + (o > 0 ? lambda[O] * Delta[O] : 0.0);
        const double Asum = a[G] + (o > 0 ? a[O] : 0.0);
        const double Phi = Finite(std::exp(Asum));
        const double DeltaE = Lambda > 0 ? B / Lambda : Delta[G];
        double MAHc = MAH[G];
        if (o > 0 && Lambda > 0) {
            const LaneGroupWorkRecord& w = W(g);
            if (g > NA_ || w.ProtectedLeft == 'Y') {
                MAHc = (lambda[G] * MAH[G] + lambda[O] * MAH[O]) / Lambda;
            } else if (w.LaneCode == 'E' || w.LaneCode == 'W') {
                MAHc = Quot(lambda[G] * MAH[G] + lambda[O] * MAH[O] + lambdaL[G] * MAHL[G] + lambdaL[O] * MAHL[O],
                            lambda[G] + lambda[O] + lambdaL[G] + lambdaL[O]);
            }
        }
        p[G] = ExtensionProbability(Phi, Lambda, MAHc, DeltaE);
    }
    // Every green starts at its given minimum.
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = g <= NA_ ? A(g).GreenTR : A(g).GreenL;
    double CA = 0;
    for (int it = 0; it < p_.ActuateCycleIter; ++it) {
        MarkCriticalByGreen();
        // The cycle is the yellow and red totals plus the greens of the critical groups.
        CA = r_.YellowTot + r_.RedTot;
        for (int g = 1; g <= count_; ++g)
            if (critical_[I(g)] == 0) CA += W(g).GreenTime;
        for (int g = 1; g <= count_; ++g) {
            const auto G = I(g);
            LaneGroupWorkRecord& w = W(g);
            const double gmax = g <= NA_ ? A(g).GreenTRMax : A(g).GreenLMax;
            const double gmin = g <= NA_ ? A(g).GreenTR : A(g).GreenL;
            const double P =
                CA > 0 ? std::min(1.0, p_.ArrivalTypeRow2[I(ArrivalTypeIndex(A(g).Progression))] * w.GreenTime / CA)
                       : 0.5;
            double gs = 0;
            if (w.GreenTime > 0) {
                const double margin = sr_[G] / 3600 - q[G] * CA * P / w.GreenTime;
                // When the margin is 0 or negative the queue never clears, so the service time
                // becomes the maximum green.
                gs = margin > 0 ? q[G] * CA * (1 - P) / margin : gmax;
            }
            const double nExt = q[G] * (gmax - gs - p_.LostTimeL1);
            double ge = 0;
            // Expected extension time; for example, p 0.5, 4 extensions and q 0.1 give 0.25 *
            // 0.9375 / 0.05 = 4.69 s.
            if (nExt > 0 && p[G] > 0 && p[G] < 1) ge = p[G] * p[G] * (1 - std::pow(p[G], nExt)) / (q[G] * (1 - p[G]));
            // The result is kept between the given minimum and maximum.
            w.GreenTime = std::max(std::min(Finite(gs + ge + p_.LostTimeL1), gmax), gmin);
        }
    }
    // This is the cycle from the greens that entered the last pass.
    r_.ComputedCycleLength = CA;
    for (int g = 1; g <= count_; ++g) {
        const int o = opp1_[I(g)];
        // A non-critical group takes its opposing group's green.
        if (critical_[I(g)] != 0 && o > 0) W(g).GreenTime = W(o).GreenTime;
    }
    auto give = [&](int g) {
        for (int j = 1; j <= count_; ++j)
            if (A(j).ThroughCode == A(g).ThroughCode) W(j).GreenTime = W(g).GreenTime;
    };
    // The protected-left phases are copied first, so on a shared ThroughCode the green from the
    // second pass is the one that stays.
    for (int g = NA_ + 1; g <= count_; ++g)
        if (critical_[I(g)] == 0 && W(g).ProtectedLeft == 'Y') give(g);
    for (int g = 1; g <= count_; ++g)
        if (critical_[I(g)] == 0 && (g <= NA_ || W(g).ProtectedLeft != 'Y')) give(g);
    for (int g = 1; g <= count_; ++g) green_[I(g)] = W(g).GreenTime;
    return true;
}

// ---- Delay ----

// The queue-accumulation delay of a protected-plus-permitted left group.
double Signal2000::ProtectedPermittedDelay(int g) {
    LaneGroupWorkRecord& w = W(g);
    const int parent = w.ParentGroup;
    const double vL = w.LeftVolume + W(parent).PermittedLeftCapacity;
    if (vL <= 0) {
        w.VolumeToCapacity = 0;
        return 0;
    }
    // This uses the delay cycle, which the actuated timing may have replaced.
    const double Cp = r_.ComputedCycleLength;
    PermittedLeft(g);
    const double cp = W(parent).GreenTime * sp_ / Cp;
    const double cl = w.GreenTime * w.SaturationFlow / Cp;
    // Capacity is summed over both periods; with no capacity X is taken as 1. Only the polygon
    // delay is returned.
    const double X = cp + cl > 0 ? vL / (cp + cl) : 1.0;
    w.VolumeToCapacity = X;
    return LeftPolygonDelay(g, vL, X, Cp);
}

bool Signal2000::Delays() {
    // These delays use ComputedCycleLength, not C_.
    const double Cp = r_.ComputedCycleLength;
    auto& delay = call_.LaneGroupDelay;
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        delay[G] = 0;
        if (w.GreenTime <= 0) {
            w.VolumeToCapacity = p_.MaxStopsX;
            continue;
        }
        if (w.LaneCount == 0) {
            w.VolumeToCapacity = 0;  // a lane-less group carries no flow of its own
            continue;
        }
        if (w.LaneCode == 'E' && w.ProtectedLeft == 'Y' && w.ParentGroup > 0) {
            delay[G] = ProtectedPermittedDelay(g);
            continue;
        }
        const int l = w.LeftGroup;
        const int o = opp1_[G];
        if (l > 0 && o > 0 && LaneLessLeftOf(o)) {
            // Given greens already hold the approach green in green_, so only the other modes add
            // the left group's green; the left lost time is added only when that left has green.
            if (mode_ == 'A' || mode_ == 'F') green_[G] = w.GreenTime + W(l).GreenTime;
            if (W(l).GreenTime > 0) green_[G] += p_.LostTimeLeft;
            green_[I(W(o).LeftGroup)] = 0;
            w.FlowRatio = 0;
        }
        const double lambda = green_[G] / Cp;
        const double c = w.SaturationFlow * lambda;
        const double v = Volume(g);
        double X = 0;
        if (c > 0) {
            X = v / c;
        } else if (v > 0) {
            // A positive volume with no capacity fails with message 598 and stops the analysis.
            Fail(598);
            return false;
        }
        w.VolumeToCapacity = X;
        // Only the uniform delay with progression factor is used here, with no incremental term.
        delay[G] = Finite(ProgressionFactor(p_, A(g).Progression, lambda) * UniformDelay(Cp, lambda, X) /
                          p_.StoppedFactor);
    }
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        w.GreenTime = green_[I(g)];
        // Outside the split mode, FlowRatio becomes X*g/C; for example, X 0.8, g 45 and C 90 give
        // 0.4.
        if (mode_ != 'F' && w.GreenTime > 0) w.FlowRatio = w.VolumeToCapacity * w.GreenTime / Cp;
    }
    AddSpeedChangeDelays(Cp, freeFlow_);
    return true;
}

}  // namespace

double GivenGreensCycle(const std::vector<double>& greenTR, const std::vector<double>& greenL,
                        const std::vector<int>& opposing, double lostThrough, double lostLeft) {
    // The first pass adds one left green and one left loss for each opposing pair that both have
    // left greens. The second adds the through green and both losses for a left with no opposing
    // left, which also covers its opposing approach. The third adds each remaining opposing pair's
    // through green once.
    const std::size_t n = greenTR.size();
    std::vector<char> leftDone(n, 0), throughDone(n, 0);
    double S = 0, TL = 0;
    // Maps a missing opposing approach to n, which fails every o < n test.
    auto opp = [&](std::size_t g) { return opposing[g] >= 0 ? static_cast<std::size_t>(opposing[g]) : n; };
    for (std::size_t g = 0; g < n; ++g) {
        const std::size_t o = opp(g);
        if (o < n && !leftDone[g] && greenL[g] > 0 && greenL[o] > 0) {
            S += greenL[g];
            TL += lostLeft;
            leftDone[g] = leftDone[o] = 1;
        }
    }
    for (std::size_t g = 0; g < n; ++g) {
        const std::size_t o = opp(g);
        if (!leftDone[g] && greenL[g] > 0) {
            S += greenTR[g];
            TL += lostThrough + lostLeft;
            leftDone[g] = throughDone[g] = 1;
            if (o < n) leftDone[o] = throughDone[o] = 1;
        }
    }
    for (std::size_t g = 0; g < n; ++g) {
        const std::size_t o = opp(g);
        if (!throughDone[g]) {
            S += greenTR[g];
            TL += lostThrough;
            throughDone[g] = 1;
            if (o < n) throughDone[o] = 1;
        }
    }
    // For example, two opposing approaches with through 30, left 10 and losses of 4 and 3 give 10
    // + 30 + 3 + 4 = 47.
    return S == 0 ? 0.0 : S + TL;
}

bool CheckSignalKeys(DelayCall& call) {
    using Id = ParameterKeyId;
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    // Checks run in order, and the first refusal ends the check.
    if (p.IntersectionIterations < 1) {
        return RefuseParameter(ctx, Id::IntersectionIterations, "the signal timing is worked out in 1 or more iterations");
    }
    if (p.ActuateCycleIter < 1) {
        return RefuseParameter(ctx, Id::ActuateCycleIter, "an actuated cycle is worked out in 1 or more iterations");
    }
    if (p.KPretimed < 0) return RefuseParameter(ctx, Id::KPretimed, "the incremental delay factor is 0 or more");
    if (p.OverflowIMultiplier < -1) {
        return RefuseParameter(ctx, Id::OverflowIMultiplier,
                               "the upstream filtering factor 1 + OverflowIMultiplier would fall below 0");
    }
    constexpr const char* kDelay = "the signal delay";
    // The && chain stops at the first non-positive parameter, so only that one is reported.
    return RequirePositive(ctx, Id::OverFlowPeriod, kDelay) && RequirePositive(ctx, Id::StoppedFactor, kDelay) &&
           RequirePositive(ctx, Id::MaxStopsX, kDelay) && RequirePositive(ctx, Id::BaseSaturation94, kDelay) &&
           RequirePositive(ctx, Id::IdealSat97, kDelay) && RequirePositive(ctx, Id::BaseSaturation, kDelay);
}

// freeFlow reaches only the speed-change delays.
void AnalyseSignalized2000(DelayCall& call, int hour, bool freeFlow) { Signal2000(call, hour, freeFlow).Run(); }

}  // namespace kez
