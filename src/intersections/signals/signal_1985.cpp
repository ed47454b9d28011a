// The 1985 signalized method for one node and hour: lane groups, a permitted-left
// test, split-off left groups, splits of the given cycle and the stopped delay with
// progression and stop adjustments. Every call starts from the scratch record and
// cleared work records.
#include <algorithm>
#include <cmath>
#include <string>

#include "intersections/delay_call.h"
#include "intersections/signals/signal_2000.h"
#include "intersections/signals/signal_formulas.h"
#include "intersections/signals/signal_lane_groups.h"
#include "model/context.h"

namespace kez {

namespace {

// Turns a NaN or infinite result into 0, so a bad delay or saturation flow enters the sums as 0.
double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

class Signal1985 : public SignalLaneGroups {
public:
    Signal1985(DelayCall& call, int hour) : SignalLaneGroups(call, hour) {}
    void Run();

private:
    void NoSaturationFlow(int g);

    void Rough();
    bool Split();
    void OpposedGreen(int g);
    void PermittedLeft(int g);
    void SplitOff(int c) override;
    // Right turns reduce the flow: with RightDeduct 0.15, a right volume of 200 out of 800 gives
    // 0.9625. A group with no flow gives 1.
    double RightFactor(int g) const {
        const double total = L(g) + TR_[I(g)];
        return total > 0 ? 1 - p_.RightDeduct * R_[I(g)] / total : 1.0;
    }
    // Only the listed codes carry a right flow: the right volume as a rate over its green, capped
    // at BaseSaturation. R=120, C=90 and g=30 give 360.
    double RightFlow(int g) {
        const char c = W(g).LaneCode;
        if (c != 'I' && c != 'R' && c != 'U' && c != 'V' && c != 'W') return 0;
        const double g0 = W(g).GreenTime;
        return g0 > 0 ? std::min(p_.BaseSaturation, R_[I(g)] * C_ / g0) : p_.BaseSaturation;
    }

    // Per group: s0_ is the base saturation, sr_ the flow that Split uses, TR_ right plus through,
    // R_ right, PL_ the left share, vo_ the opposing flow, and e_ the left volume above the
    // permitted capacity.
    std::vector<double> s0_, sr_, TR_, R_, PL_, vo_, e_;
    // opp_ holds the opposing group (0 for none); oppFlow_ says whether a group's lefts count as
    // opposing flow.
    std::vector<int> opp_;
    // SharedCodeOf85 sets dbl_ and tri_. givenCode_ keeps the codes as they came, for
    // FailWithoutSaturationFlow.
    std::vector<char> oppFlow_, dbl_, tri_, givenCode_;
    // The unsaturated green left by the last OpposedGreen call; read it right after that call.
    double gu_ = 0;
};

void Signal1985::Run() {
    if (!CheckSignalKeys(call_)) return;
    if (!OpposingFlowLimit(p_.BaseSaturation)) return;
    h_ = 3600 / p_.BaseSaturation;
    C_ = r_.CycleLength;
    // Cycles of 6 s or less, or above 1000 s, fail with their own codes.
    if (C_ <= 6) return Fail(146);
    if (C_ > 1000) return Fail(691);
    const int slots = StartRecords();
    for (auto* v : {&s0_, &sr_, &TR_, &R_, &PL_, &vo_, &e_}) v->assign(I(slots) + 1, 0.0);
    opp_.assign(I(slots) + 1, 0);
    for (auto* v : {&oppFlow_, &dbl_, &tri_, &givenCode_}) v->assign(I(slots) + 1, 0);
    // 2. Lane groups.
    for (int g = 1; g <= NA_; ++g) {
        // The given code is saved before SharedCodeOf85 rewrites it and sets the double and triple
        // flags.
        givenCode_[I(g)] = A(g).Exclusive;
        A(g).Exclusive = SharedCodeOf85(A(g).Exclusive, dbl_[I(g)], tri_[I(g)]);
    }
    for (int g = 1; g <= NA_; ++g) {
        // The opposing group is the first approach whose link is this group's first opposing link.
        for (int k = 1; k <= NA_ && opp_[I(g)] == 0; ++k)
            if (A(k).Approach == A(g).Opposing[0]) opp_[I(g)] = k;
        LaneGroupWorkRecord& w = W(g);
        w.LeftVolume = A(g).Left * f_;
        TR_[I(g)] = (A(g).Right + A(g).Through) * f_;
        R_[I(g)] = A(g).Right * f_;
        s0_[I(g)] = A(g).Saturation;
        w.LaneCode = A(g).Exclusive;
        w.ProtectedLeft = 'N';
        // nearbyint rounds in the current mode, half-even by default, so 2.5 lanes give 2.
        const int N = std::max(1, static_cast<int>(std::nearbyint(A(g).Saturation / p_.BaseSaturation)));
        w.LaneCount = N;
        // Only a group of several lanes, with a code other than E or W, lets its lefts oppose.
        oppFlow_[I(g)] = w.LaneCode != 'E' && w.LaneCode != 'W' && N > 1;
        // These codes gain a lane: an s0 of 3600 with N=2 becomes 5400 over 3 lanes.
        if (w.LaneCode == 'E' || w.LaneCode == 'W') {
            s0_[I(g)] = s0_[I(g)] * (N + 1) / N;
            w.LaneCount = N + 1;
        }
    }
    count_ = NA_;
    // 3. Lost time.
    if (!ThroughLostTime()) return;
    // 4. Permitted-left test.
    bool sneaker = false;
    // 7200/C is two lefts per cycle. With C=90, the test runs only when some left volume exceeds
    // 80.
    for (int g = 1; g <= NA_; ++g) sneaker = sneaker || L(g) > 7200 / C_;
    if (sneaker) {
        // A first split on rough flows, then permitted-left flows, then a split on those flows.
        Rough();
        if (!Split()) return;
        for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
        for (int g = 1; g <= count_; ++g) sr_[I(g)] = W(g).SaturationFlow;
        if (!Split()) return;
        for (int g = 1; g <= NA_; ++g) {
            LaneGroupWorkRecord& w = W(g);
            OpposedGreen(g);
            // Two lefts per cycle plus the gaps of the unsaturated green: MaxOppose 1400, opposing
            // flow 800, gu 30 and C 90 give 80+200=280.
            w.PermittedLeftCapacity = 7200 / C_ + std::max(0.0, (p_.MaxOppose - vo_[I(g)]) * gu_ / C_);
            e_[I(g)] = 0;
            // Lefts beyond the capacity need protection. The excess is kept in e_ for the
            // split-off left group, and shared multilane codes are recoded.
            if (w.LeftVolume > w.PermittedLeftCapacity) {
                w.ProtectedLeft = 'Y';
                e_[I(g)] = w.LeftVolume - w.PermittedLeftCapacity;
                if (w.LaneCount > 1 && w.LaneCode == 'S') w.LaneCode = 'H';
                else if (w.LaneCount > 1 && (w.LaneCode == 'R' || w.LaneCode == 'V')) w.LaneCode = 'I';
            } else {
                w.PermittedLeftCapacity = w.LeftVolume;
            }
        }
        for (int g = 1; g <= NA_; ++g)
            if (W(g).ProtectedLeft == 'Y' && opp_[I(g)] > 0) W(opp_[I(g)]).ProtectedLeft = 'Y';
    }
    // 5. Left groups.
    SplitOffLeftGroups();
    // 6. Timing and saturation flows.
    LeftPhaseLostTime();
    Rough();
    // Each pass splits the cycle on sr_, recomputes the rough flows, and then replaces them with
    // code-specific saturation flows for the next split.
    for (int k = 1; k <= p_.IntersectionIterations; ++k) {
        if (!Split()) return;
        Rough();
        for (int g = 1; g <= count_; ++g) {
            LaneGroupWorkRecord& w = W(g);
            const char c = w.LaneCode;
            if (opp_[I(g)] == 0) {
                w.SaturationFlow = s0_[I(g)];
            } else if (c == 'E' && w.ProtectedLeft == 'Y') {
                // A protected left with code E: double lanes take DoubleLeft*2, triple lanes
                // DoubleLeft*3, and others LeftSatAdjust.
                w.SaturationFlow = s0_[I(g)] * (dbl_[I(g)] ? p_.DoubleLeft * 2
                                                           : (tri_[I(g)] ? p_.DoubleLeft * 3 : p_.LeftSatAdjust));
            } else if (c == 'E' || c == 'I' || c == 'R' || c == 'V') {
                PermittedLeft(g);
            } else if (c == 'H' || c == 'S') {
                PermittedLeft(g);
                w.SaturationFlow *= RightFactor(g);
            } else if (c == 'T') {
                w.SaturationFlow = s0_[I(g)] * RightFactor(g);
            } else if (c == 'U') {
                w.SaturationFlow = s0_[I(g)] + RightFlow(g);
            }
        }
        for (int g = 1; g <= count_; ++g) {
            // A code without a saturation flow of its own (a yield code at a signal)
            // keeps none; stop here, the last pass included, rather than time it.
            if (W(g).SaturationFlow <= 0) {
                NoSaturationFlow(g);
                return;
            }
            sr_[I(g)] = W(g).SaturationFlow;
        }
    }
    r_.NumberLaneGroups = count_;
    // 11. Delay.
    auto& d = call_.LaneGroupDelay;
    const double T = p_.OverFlowPeriod, SF = p_.StoppedFactor, M = p_.MaxStopsX;
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        const double gg = w.GreenTime;
        const double s = w.SaturationFlow;
        // A group without green keeps X at MaxStopsX and a delay of half the cycle.
        double X = M, delay = C_ / 2;
        if (gg > 0) {
            const double lambda = gg / C_;
            X = s > 0 ? (L(g) + TR_[I(g)]) / (s * lambda) : 0.0;
            // The formula uses X capped at 1, and F is the part above 1, which adds the
            // oversaturation term below.
            const double Xp = std::min(X, 1.0), F = std::max(0.0, X - 1);
            // Uniform plus incremental delay, divided by StoppedFactor to give stopped delay.
            delay = (UniformDelay(C_, lambda, Xp) +
                     (s > 0 ? 900 * T * Xp * Xp * ((Xp - 1) + std::sqrt((Xp - 1) * (Xp - 1) + 4 * Xp / (T * s * lambda)))
                            : 0.0)) /
                    SF;
            if (F > 0 && s > 0) delay += F * (gg / 2 + 3600 * std::sqrt(T * lambda / s) + 900 * T) / SF;
        }
        w.VolumeToCapacity = X;
        const char type = static_cast<char>('0' + ArrivalTypeIndex(A(g).Progression));
        const double red = C_ > gg ? (C_ - gg) / C_ : 0.0;
        double PF1 = 1, PF2 = 1;
        switch (type) {
        // Example with C=90 and g=30: type 1 gives PF1 1.5; type 2 gives PF1 1.25 and PF2
        // (2/3+1)/2, about 0.83. Any type other than 1 to 4 zeroes both.
        case '1': PF1 = C_ > gg ? C_ / (C_ - gg) : 1.0; PF2 = 1; break;
        case '2': PF1 = C_ > gg ? (C_ / (C_ - gg) + 1) / 2 : 1.0; PF2 = (red + 1) / 2; break;
        case '3': PF1 = 1; PF2 = red; break;
        case '4': PF1 = 0.5; PF2 = 0.5 * red; break;
        default: PF1 = 0; PF2 = 0; break;
        }
        const double PL = PL_[I(g)];
        // The left share keeps a factor of 1: PL 0.2 and PF1 1.5 give 1.4.
        const double PF = PL + PF1 * (1 - PL);
        // The adjustment fades as X nears MaxStopsX: with M 1.2 and X 0.6, half of it applies, and
        // none applies at or above M.
        if (X < M) delay *= 1 + (PF - 1) * (M - X) / M;
        const double PS = PL + PF2 * (1 - PL);
        const double Xs = std::min(X, M);
        // The speed-change delay is scaled the same way by the stop factor, with X capped at M.
        delay += call_.SpeedChangeDelay[I(g)] * (1 + (PS - 1) * (M - Xs) / M);
        d[I(g)] = Finite(delay);
    }
    // 12. Accumulation.
    for (int c = 1; c <= NA_; ++c) {
        // Only original approaches accumulate; a split-off left group's delay enters through its
        // parent.
        const int n = W(c).LeftGroup;
        if (n == 0) {
            A(c).Delay += d[I(c)] * f_;
            continue;
        }
        const double u = W(c).LaneCode == 'T' || W(c).LaneCode == 'U' ? W(c).PermittedLeftCapacity : 0.0;
        const double Wt = TR_[I(c)] + L(c) + L(n) + u;
        // A volume-weighted average: the parent's through, right and left volumes, plus its
        // permitted-left capacity for T or U, against the left group's volume. With no volume, the
        // weights are 2 for the parent and 1 for the left group, over 3. The result adds, scaled
        // by f_, to the delay the approach already holds.
        A(c).Delay += Wt > 0 ? f_ * ((TR_[I(c)] + L(c) + u) * d[I(c)] + L(n) * d[I(n)]) / Wt
                             : f_ * (2 * d[I(c)] + d[I(n)]) / 3;
    }
}

void Signal1985::NoSaturationFlow(int g) { FailWithoutSaturationFlow(g, &givenCode_); }

void Signal1985::Rough() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        const double total = L(g) + TR_[G];
        // PL_ is the left share of the group's flow, or 0 when the group has no flow.
        PL_[G] = total != 0 ? L(g) / total : 0.0;
        const int o = opp_[G];
        if (W(g).ProtectedLeft == 'Y') {
            sr_[G] = s0_[G] * p_.LeftSatAdjust;
        } else if (o == 0) {
            sr_[G] = s0_[G];
        } else {
            // The opposing flow is capped at vmax_. Example: s0 1800, PL 0.2, base 1800, MaxOppose
            // 1400 and vo 700 give a divisor of 1+0.2*1100/700, about 1.314, so about 1370.
            const double vo = std::min(vmax_, (oppFlow_[I(o)] ? L(o) : 0.0) + TR_[I(o)]);
            sr_[G] = s0_[G] / (1 + PL_[G] * (p_.BaseSaturation - p_.MaxOppose + vo) / (p_.MaxOppose - vo));
        }
    }
}

bool Signal1985::Split() {
    std::vector<SplitGroup> groups;
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        // A group without a positive flow stops the split.
        if (sr_[I(g)] <= 0) {
            NoSaturationFlow(g);
            return false;
        }
        w.FlowRatio = (L(g) + TR_[I(g)]) / sr_[I(g)];
        // A protected split-off left group keeps its raw flow ratio; every other group is clamped
        // to GreenYMin..GreenYMax.
        const bool keep = g > NA_ && w.ProtectedLeft == 'Y';
        double y = w.FlowRatio;
        if (!keep) y = std::min(std::max(y, p_.GreenYMin), p_.GreenYMax);
        groups.push_back({A(g).ThroughCode, y, keep});
    }
    const std::vector<double> greens = SplitCycle(groups, C_, lost_, p_.GreenExtension);
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = greens[I(g - 1)];
    return !ctx_.Stopped();
}

void Signal1985::OpposedGreen(int g) {
    const double gg = W(g).GreenTime;
    const int o = opp_[I(g)];
    vo_[I(g)] = 0;
    if (gg <= 0) {
        gu_ = 0;
        return;
    }
    if (o == 0) {
        gu_ = gg;
        return;
    }
    // The opposing flow includes the opposing lefts only when oppFlow_ allows it.
    vo_[I(g)] = (oppFlow_[I(o)] ? L(o) : 0.0) + TR_[I(o)];
    const double yo = sr_[I(o)] > 0 ? vo_[I(g)] / sr_[I(o)] : 1.0;
    // The green beyond the opposing queue's share: green 40, C 90 and yo 0.3 give (40-27)/0.7,
    // about 18.6 s. There is none when the green share does not exceed yo, or when yo reaches 1.
    gu_ = gg / C_ <= yo || yo >= 1 ? 0.0 : (gg - C_ * yo) / (1 - yo);
}

void Signal1985::PermittedLeft(int g) {
    LaneGroupWorkRecord& w = W(g);
    const double gg = w.GreenTime;
    const auto G = I(g);
    if (gg <= 0) {
        w.SaturationFlow = s0_[G] * p_.LeftSatAdjust;
        return;
    }
    OpposedGreen(g);
    const int N = std::max(1, w.LaneCount);
    const double vo = vo_[G], PL = PL_[G];
    // fs falls linearly with the opposing flow and reaches 0 at MaxOppose.
    const double fs = std::max(0.0, p_.MaximumFs - p_.MaximumFs / p_.MaxOppose * vo);
    double P = 1;
    if (PL != 1) {
        const double divisor = fs * gu_ + p_.BaseSaturation / 400;
        P = std::min(1.0, divisor > 0 ? PL * (1 + (N - 1) * gg / divisor) : 1.0);
    }
    const double gq = gg - gu_;
    double gf = 0;
    if (P == 0) {
        gf = gq;
    } else if (gq != 0 && P != 1) {
        const double n = p_.BaseSaturation / 3600 * gq * std::log(1 - P);
        // For n at or below -80, exp(n) is treated as 0.
        gf = n <= -80 ? h_ * (1 - P) / P : h_ * (1 - P) * (1 - std::exp(n)) / P;
    }
    // Near MaxOppose, the left equivalent takes BaseSaturation instead of dividing by a near-zero
    // gap.
    const double EL = vo >= p_.MaxOppose - 1 ? p_.BaseSaturation : p_.BaseSaturation / (p_.MaxOppose - vo);
    double fm = (gf + gu_ / (1 + P * (EL - 1)) + h_ * (1 + P)) / gg;
    if (fm > 1 || P == 0) fm = 1;
    const double xR = RightFlow(g);
    // The lower of the shared-lane form and the left-share form, each plus the right flow; a
    // non-finite result becomes 0.
    w.SaturationFlow = Finite(std::min(s0_[G] * (fm + N - 1) / N + xR, s0_[G] / (1 + (1 - p_.LeftSatAdjust) * PL) + xR));
}

void Signal1985::SplitOff(int c) {
    // The new group takes the next slot past count_ and is linked to its parent through LeftGroup.
    const int n = ++count_;
    const auto Cc = I(c), Nn = I(n);
    LaneGroupWorkRecord& wc = W(c);
    LaneGroupWorkRecord& wn = W(n);
    LaneGroupRecord& a = A(c);
    LaneGroupRecord& b = A(n);
    StartLeftGroup(a, b);
    wc.LeftGroup = n;
    TR_[Nn] = R_[Nn] = 0;
    dbl_[Nn] = dbl_[Cc];
    tri_[Nn] = tri_[Cc];
    const bool yes = wc.ProtectedLeft == 'Y';
    const char code = wc.LaneCode;
    const int o = opp_[Cc];
    const double eo = o > 0 ? e_[I(o)] : 0.0;
    if (!yes) {
        TakeAllLefts(wc, wn, e_[Cc]);
    } else if (code == 'E' || code == 'W') {
        wn.LeftVolume = e_[Cc];
        wc.LeftVolume = 0;
    } else if ((code == 'H' || code == 'I') && e_[Cc] > eo) {
        wn.LeftVolume = e_[Cc];
        wc.LeftVolume = wc.PermittedLeftCapacity;
    } else {
        TakeOpposedShare(wc, wn, eo);
    }
    wc.LaneCode = CodeWithoutLefts(wc.LaneCode);
    wn.LaneCount = 1;
    oppFlow_[Nn] = oppFlow_[Cc];
    // The new group gets one lane's base flow. For these codes the parent gives up that lane, so
    // 5400 over 3 lanes leaves 3600 over 2.
    s0_[Nn] = s0_[Cc] / std::max(1, wc.LaneCount);
    if (code == 'E' || code == 'W' || ((code == 'H' || code == 'I') && !yes)) {
        wc.LaneCount -= 1;
        s0_[Cc] -= s0_[Nn];
    }
    call_.SpeedChangeDelay[Nn] = call_.SpeedChangeDelay[Cc];
    // The new group faces the same opposing group, and that group's second opposing link becomes
    // the new group's approach.
    if (o > 0) {
        opp_[Nn] = o;
        b.Opposing[0] = a.Opposing[0];
        A(o).Opposing[1] = b.Approach;
    }
    if (a.Opposing[1] != 0) b.Opposing[1] = a.Opposing[1];
    FinishLeftSplit(a, b, wc, wn, yes, o > 0);
}

}  // namespace

// The bool is ignored; each call runs on a fresh Signal1985.
void AnalyseSignalized1985(DelayCall& call, int hour, bool) { Signal1985(call, hour).Run(); }

}  // namespace kez
