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
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/tables/od_rows.h"

namespace kez {

namespace {

constexpr std::uint16_t kNodeIs = 10;

double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) { return b != 0 ? Finite(a / b) : 0.0; }

bool Multi(char c) { return c == 'E' || c == 'R' || c == 'V' || c == 'W'; }

class Signal1994 {
public:
    Signal1994(DelayCall& call, int hour)
        : call_(call), ctx_(call.ctx), p_(call.ctx.params), r_(call.Scratch()), f_(call.HourFraction(hour)) {}
    void Run();

private:
    using Size = std::size_t;
    static Size I(int g) { return static_cast<Size>(g); }
    LaneGroupRecord& A(int g) { return r_.App[I(g)]; }
    LaneGroupWorkRecord& W(int g) { return (*w_)[I(g)]; }
    double L(int g) const { return (*w_)[I(g)].LeftVolume; }
    double Volume(int g) const { return L(g) + R_[I(g)] + T_[I(g)]; }
    void Fail(std::uint16_t m) { ShowFatalErrorById(ctx_, m, kNodeIs, call_.CurrentNode); }
    bool LaneLessLeftOf(int o) {
        const int m = W(o).LeftGroup;
        return m > 0 && W(m).LaneCount == 0;
    }
    double Row(const std::array<double, 7>& row, int g) { return row[I(ArrivalTypeIndex(A(g).Progression))]; }

    void Prepare();
    void Rough();
    bool Split();
    void PermittedLeft(int g);
    void ProtectedLefts();
    void SplitOff(int c);
    bool SaturationFlows();
    double ProtectedPermittedDelay(int g);
    void Delays();
    void Accumulate();

    double RightFactor(int g) const {
        const double total = L(g) + R_[I(g)] + T_[I(g)];
        return total > 0 ? 1 - p_.RightDeduct * R_[I(g)] / total : 1.0;
    }
    double RightFlow(int g) {
        const char c = W(g).LaneCode;
        if (c != 'I' && c != 'R' && c != 'U' && c != 'V' && c != 'W') return 0;
        const double g0 = W(g).GreenTime;
        return g0 > 0 ? std::min(p_.BaseSaturation94, R_[I(g)] * C_ / g0) : p_.BaseSaturation94;
    }

    DelayCall& call_;
    Context& ctx_;
    const ParameterStore& p_;
    IntersectionRecord& r_;
    std::vector<LaneGroupWorkRecord>* w_ = nullptr;
    const double f_;
    int NA_ = 0, count_ = 0, k_ = 0;
    double C_ = 0, vmax_ = 0, h_ = 0, lost_ = 0;
    std::vector<double> s0_, sr_, T_, R_, PL_, e_, gd_, y_;
    std::vector<int> opp1_, opp2_;
    std::vector<char> dblL_, triL_, multi_, leftsShare_, rightsShare_, leftLane_, defacto_, phase_;
    double fm_ = 1, sp_ = 0, gq_ = 0, gu_ = 0;
};

void Signal1994::Run() {
    if (!CheckSignalKeys(call_)) return;
    NA_ = r_.NumberApproaches;
    const int slots = 2 * NA_;
    if (static_cast<int>(r_.App.size()) < slots + 1) r_.App.resize(I(slots) + 1);
    auto& block = call_.WorkBlock(call_.CurrentNode);
    if (static_cast<int>(block.size()) < slots + 1) block.resize(I(slots) + 1);
    w_ = &block;
    call_.SizeScratchArrays(slots);
    for (int g = 1; g <= slots; ++g) {
        std::vector<int> targets = std::move(W(g).LeftTargets);
        const int uTurn = W(g).UTurnLink;
        W(g) = LaneGroupWorkRecord{};
        W(g).LeftTargets = std::move(targets);
        W(g).UTurnLink = uTurn;
    }
    for (auto* v : {&s0_, &sr_, &T_, &R_, &PL_, &e_, &gd_, &y_}) v->assign(I(slots) + 1, 0.0);
    for (auto* v : {&opp1_, &opp2_}) v->assign(I(slots) + 1, 0);
    for (auto* v : {&dblL_, &triL_, &multi_, &leftsShare_, &rightsShare_, &leftLane_, &defacto_})
        v->assign(I(slots) + 1, 0);
    phase_.assign(20, 0);
    // 1. Checks and derived values; no upper limit on the cycle here.
    if (p_.MaxPCE <= 0) return ShowFatalErrorById(ctx_, 150, 0, 0);
    vmax_ = p_.MaxOppose - p_.BaseSaturation94 / p_.MaxPCE;
    if (vmax_ <= 0) return ShowFatalErrorById(ctx_, 151, 0, 0);
    h_ = 3600 / p_.BaseSaturation;
    C_ = r_.CycleLength;
    if (C_ <= 6) return Fail(146);
    Prepare();
    count_ = NA_;
    // 3. Lost time.
    for (int g = 1; g <= NA_; ++g)
        if (A(g).ThroughCode >= 1 && A(g).ThroughCode <= 19) phase_[I(A(g).ThroughCode)] = 1;
    int through = 0;
    for (int s = 1; s <= 9; ++s) through += phase_[I(s)];
    lost_ = p_.LostTimeThrough * through;
    if (C_ < (p_.LostTimeThrough + p_.LostTimeLeft) * through + 6) return Fail(147);
    // 4. First estimates.
    Rough();
    k_ = 0;
    if (!Split()) return;
    for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
    if (ctx_.Stopped()) return;
    // 5. De facto left lanes.
    if (p_.DefactoLaneCheck == 'Y') {
        bool changed = false;
        for (int g = 1; g <= NA_; ++g) {
            if (!defacto_[I(g)] || W(g).LaneCount <= 1) continue;
            char& c = W(g).LaneCode;
            if (c == 'S') c = 'E';
            else if (c == 'R' || c == 'V') c = 'W';
            else continue;
            leftsShare_[I(g)] = 0;
            changed = true;
        }
        if (changed) {
            Rough();
            k_ = 0;
            if (!Split()) return;
            for (int g = 1; g <= NA_; ++g) PermittedLeft(g);
            if (ctx_.Stopped()) return;
        }
    }
    // 6. Protected lefts.
    for (int g = 1; g <= NA_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    k_ = 0;
    if (!Split()) return;
    ProtectedLefts();
    // 11. Left groups.
    for (int c = 1; c <= NA_; ++c) {
        const char code = W(c).LaneCode;
        if (code == 'E' || code == 'H' || code == 'I' || code == 'W' ||
            (W(c).ProtectedLeft == 'Y' && (code == 'R' || code == 'S' || code == 'V')))
            SplitOff(c);
    }
    // 12. Timing and saturation flows, with a single rough pass before the loop.
    for (int g = 1; g <= count_; ++g)
        if (A(g).ThroughCode >= 1 && A(g).ThroughCode <= 19) phase_[I(A(g).ThroughCode)] = 1;
    for (int s = 11; s <= 19; ++s)
        if (phase_[I(s)]) lost_ += p_.LostTimeLeft;
    Rough();
    for (k_ = 1; k_ <= p_.IntersectionIterations; ++k_) {
        if (!Split() || !SaturationFlows()) return;
        for (int g = 1; g <= count_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    }
    k_ = 0;
    r_.NumberLaneGroups = count_;
    Delays();
    Accumulate();
}

// Step 2: lane codes, opposing groups, hourly volumes and lanes.
void Signal1994::Prepare() {
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupRecord& a = A(g);
        const auto G = I(g);
        switch (a.Exclusive) {
        case '1': case '2': case '3': case 'O': case 'o': case 'G': a.Exclusive = 'S'; break;
        case 'H': a.Exclusive = 'E'; break;
        case 'D': case 'J': a.Exclusive = 'E'; dblL_[G] = 1; break;
        case 'Z': a.Exclusive = 'W'; dblL_[G] = 1; break;
        case 'F': case 'N': a.Exclusive = 'E'; triL_[G] = 1; break;
        case 'K': a.Exclusive = 'W'; triL_[G] = 1; break;
        default: break;
        }
    }
    for (int g = 1; g <= NA_; ++g) {
        for (int j = 0; j < 2; ++j) {
            int found = 0;
            for (int k = 1; k <= NA_ && found == 0; ++k)
                if (A(k).Approach == A(g).Opposing[static_cast<Size>(j)]) found = k;
            (j == 0 ? opp1_ : opp2_)[I(g)] = found;
        }
    }
    for (int g = 1; g <= NA_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        w.LeftVolume = A(g).Left * f_;
        T_[G] = A(g).Through * f_;
        R_[G] = A(g).Right * f_;
        s0_[G] = A(g).Saturation;
        w.LaneCode = A(g).Exclusive;
        w.ProtectedLeft = 'N';
        const int N = std::max(1, static_cast<int>(std::nearbyint(A(g).Saturation / p_.BaseSaturation94)));
        w.LaneCount = N;
        const char c = w.LaneCode;
        multi_[G] = N > 1 || Multi(c);
        leftsShare_[G] = c != 'E' && c != 'W';
        rightsShare_[G] = c != 'R' && c != 'V' && c != 'W';
        if (c == 'E' || c == 'W') {
            s0_[G] = s0_[G] * (N + 1) / N;
            w.LaneCount = N + 1;
        }
    }
}

// Step 7.
void Signal1994::Rough() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        const double v = L(g) + (rightsShare_[G] ? R_[G] : 0.0) + T_[G];
        PL_[G] = v != 0 ? L(g) / v : 0.0;
        const int o = opp1_[G];
        if (W(g).ProtectedLeft == 'Y') {
            sr_[G] = s0_[G] * p_.LeftSatAdjust;
        } else if (o == 0) {
            sr_[G] = s0_[G];
        } else {
            const auto O = I(o);
            const double vo =
                std::min(vmax_, (leftsShare_[O] ? L(o) : 0.0) + (rightsShare_[O] ? R_[O] : 0.0) + T_[O]);
            sr_[G] = s0_[G] / (1 + PL_[G] * (p_.BaseSaturation94 - p_.MaxOppose + vo) / (p_.MaxOppose - vo));
        }
    }
}

// Step 8.
bool Signal1994::Split() {
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        if (sr_[I(g)] <= 0) {
            Fail(145);
            return false;
        }
        w.FlowRatio = Volume(g) / sr_[I(g)];
        double y = w.FlowRatio;
        if (!(g > NA_ && w.ProtectedLeft == 'Y')) y = std::min(std::max(y, p_.GreenYMin), p_.GreenYMax);
        y_[I(g)] = y;
    }
    // A protected left beside a lane-less opposing left runs on in the through phase:
    // the through group's share is scaled by its part of the pair's greens.
    if (k_ > 1) {
        for (int g = 1; g <= NA_; ++g) {
            const int l = W(g).LeftGroup;
            const int o = opp1_[I(g)];
            if (l > 0 && W(l).ProtectedLeft == 'Y' && o > 0 && LaneLessLeftOf(o))
                y_[I(g)] *= Quot(W(g).GreenTime, W(g).GreenTime + W(l).GreenTime + p_.LostTimeLeft);
        }
    }
    std::vector<SplitGroup> groups;
    for (int g = 1; g <= count_; ++g) groups.push_back({A(g).ThroughCode, y_[I(g)], g > NA_ && W(g).ProtectedLeft == 'Y'});
    const std::vector<double> greens = SplitCycle(groups, C_, lost_, p_.GreenExtension);
    for (int g = 1; g <= count_; ++g) gd_[I(g)] = W(g).GreenTime = greens[I(g - 1)];
    return !ctx_.Stopped();
}

// Step 9: the permitted-left procedure for group g.
void Signal1994::PermittedLeft(int g) {
    const auto G = I(g);
    LaneGroupWorkRecord& w = W(g);
    const int N = w.LaneCount;
    if (w.GreenTime <= 0 || N < 1) {
        sp_ = s0_[G] * p_.LeftSatAdjust;
    } else {
        const bool yes = w.ProtectedLeft == 'Y';
        const int parent = w.ParentGroup;
        double tL = p_.LostTimeThrough, G0 = w.GreenTime, K = 0;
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
            if (!yes && w.LeftGroup > 0 && W(w.LeftGroup).ProtectedLeft == 'Y' && LaneLessLeftOf(o))
                Gf = G0 + W(w.LeftGroup).GreenTime;
            kase = multi_[G] ? (multi_[O] ? 0 : 3) : (multi_[O] ? 2 : 1);
            const double vo = L(o) + (rightsShare_[O] ? R_[O] : 0.0) + T_[O];
            const double LTC = (L(g) + K) * C_ / 3600;
            const int No = std::max(1, W(o).LaneCount);
            const double volc = vo * C_ / (3600.0 * No);
            const double Rpo = Row(p_.ArrivalTypeRow2, o);
            double gf = 0;
            if (w.LaneCode != 'E') {
                const bool m = multi_[G] != 0;
                const double P = m ? p_.LTCPowerMultiple : p_.LTCPowerSingle;
                const double M = m ? p_.LTCMultiplierMultiple : p_.LTCMultiplierSingle;
                double ex = 1;
                if (LTC > 0) {
                    const double arg = M * SafePower(LTC, P);
                    ex = arg <= -80 ? 0.0 : std::exp(std::min(arg, 80.0));
                }
                gf = std::max(0.0, Gf * ex - tL);
            }
            double go = W(o).GreenTime;
            if (w.LeftGroup > 0 && W(w.LeftGroup).LaneCount == 0 && W(o).LeftGroup > 0)
                go += W(W(o).LeftGroup).GreenTime;
            const double qro = std::max(0.0, 1 - Rpo * go / C_);
            if (volc > 0) {
                if (kase == 0 || kase == 2)
                    gq = Quot(volc * qro, p_.BaseSaturation / 3600 - std::min(0.49, Quot(volc * (1 - qro), go))) - tL;
                else
                    gq = p_.GqMultiplier * SafePower(volc, p_.VolcPower) * SafePower(qro, p_.QROPower) - tL;
            }
            gq = std::clamp(gq, 0.0, G0);
            gu = gq < gf ? G0 - gf : G0 - gq;
            double PLp = PL_[G];
            if (kase == 0 || kase == 3) {
                const double fs = std::max(0.0, p_.MaximumFs - p_.MaximumFs / p_.MaxOppose * vo);
                if (PL_[G] != 1)
                    PLp = PL_[G] * (1 + (N - 1) * Quot(G0, fs * gu + p_.BaseSaturation / 400));
                if (PLp >= 1) {
                    PLp = 1;
                    defacto_[G] = 1;
                }
            }
            double EL2 = 1;
            if (kase == 1 || kase == 3) {
                const double n = std::max(0.0, (gq - gf) / h_);
                const double tot = L(o) + T_[O] + R_[O];
                const double PLTo = tot > 0 ? L(o) / tot : 0.0;
                EL2 = PLTo > 0 ? (1 - SafePower(1 - PLTo, n)) / PLTo : 1.0;
                EL2 = std::max(EL2, 1.0);
                PLp = PL_[G];
            }
            bool anyProtected = false;
            for (int j = 1; j <= count_; ++j) anyProtected = anyProtected || W(j).ProtectedLeft == 'Y';
            const char c = w.LaneCode;
            const bool exclusive = c == 'E' || c == 'H' || c == 'I' || c == 'T' || c == 'U';
            const double EL1 = LeftTurnEquivalent(p_, vo, anyProtected ? 1 : 0, exclusive ? 1 : 0, No);
            const double fmin = h_ * (1 + PLp) / G0;
            double fm = kase == 0 || kase == 2
                            ? (gf + gu / (1 + PLp * (EL1 - 1))) / G0
                            : (gf + std::max(0.0, gq - gf) / (1 + PLp * (EL2 - 1)) + gu / (1 + PLp * (EL1 - 1))) / G0;
            if (fm > 1 || PLp == 0) fm = 1;
            fm = std::max(fm, fmin);
            if (dblL_[G]) fm *= 2;
            if (triL_[G]) fm *= 3;
            fm_ = Finite(fm);
        }
        gq_ = gq;
        gu_ = gu;
        const double xR = RightFlow(g);
        if (kase == 1 || kase == 2) sp_ = s0_[G] * fm_ + xR;
        else if (kase == 0 || kase == 3) sp_ = s0_[G] * (fm_ + p_.FmLaneAdjust * (N - 1)) / N + xR;
        else sp_ = s0_[G] + xR;
    }
    sp_ = Finite(sp_);
    if (!(w.LaneCode == 'E' && w.ProtectedLeft == 'Y')) w.SaturationFlow = sp_;
}

// Step 6.2-6.4: only multi-lane groups with a left lane are tested, and the marks
// take effect after every group was tested.
void Signal1994::ProtectedLefts() {
    bool sneaker = false;
    for (int g = 1; g <= NA_; ++g) {
        sneaker = sneaker || L(g) > 7200 / C_;
        leftLane_[I(g)] = defacto_[I(g)] || W(g).LaneCode == 'E' || W(g).LaneCode == 'W';
    }
    if (!sneaker) return;
    std::vector<char> marked(I(NA_) + 1, 0);
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        if (w.LaneCount <= 1 || !leftLane_[I(g)]) continue;
        PermittedLeft(g);
        w.PermittedLeftCapacity = s0_[I(g)] * fm_ * w.GreenTime / (C_ * w.LaneCount);
        e_[I(g)] = 0;
        if (w.LeftVolume > w.PermittedLeftCapacity && opp1_[I(g)] > 0) {
            marked[I(g)] = 1;
            e_[I(g)] = w.LeftVolume - w.PermittedLeftCapacity;
            if (w.LaneCode == 'S') w.LaneCode = 'H';
            else if (w.LaneCode == 'R' || w.LaneCode == 'V') w.LaneCode = 'I';
        } else {
            w.PermittedLeftCapacity = w.LeftVolume;
        }
    }
    for (int g = 1; g <= NA_; ++g)
        if (marked[I(g)]) W(g).ProtectedLeft = 'Y';
    for (int g = 1; g <= NA_; ++g)
        if (marked[I(g)] && opp1_[I(g)] > 0) W(opp1_[I(g)]).ProtectedLeft = 'Y';
}

// Step 11: a left group of its own lane, or a lane-less one where the lefts share
// the through lanes.
void Signal1994::SplitOff(int c) {
    const int n = ++count_;
    const auto Cc = I(c), Nn = I(n);
    LaneGroupRecord& a = A(c);
    LaneGroupRecord& b = A(n);
    StartLeftGroup(a, b);
    LaneGroupWorkRecord& wc = W(c);
    LaneGroupWorkRecord& wn = W(n);
    wc.LeftGroup = n;
    wn.LeftGroup = 0;
    wn.ParentGroup = c;
    wc.ParentGroup = 0;
    T_[Nn] = R_[Nn] = 0;
    dblL_[Nn] = dblL_[Cc];
    triL_[Nn] = triL_[Cc];
    multi_[Nn] = multi_[Cc];
    leftsShare_[Nn] = leftsShare_[Cc];
    call_.SpeedChangeDelay[Nn] = call_.SpeedChangeDelay[Cc];
    const bool yes = wc.ProtectedLeft == 'Y';
    const int o = opp1_[Cc];
    SplitLeftLane(wc, wn, s0_[Cc], s0_[Nn], e_[Cc], o > 0 ? e_[I(o)] : 0.0, wc.LaneCount > 1 && leftLane_[Cc]);
    LinkSplitOpposing(r_.App, opp1_, opp2_, c, n);
    FinishLeftSplit(a, b, wc, wn, yes, o > 0);
}

// Step 12's table.
bool Signal1994::SaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        const char c = w.LaneCode;
        if (opp1_[G] == 0) {
            w.SaturationFlow = s0_[G];
        } else if (c == 'E' && w.ProtectedLeft == 'Y') {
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
    const double V = w.LeftVolume + K;
    if (V <= 0) {
        w.VolumeToCapacity = 0;
        return 0;
    }
    PermittedLeft(g);
    double gq = gq_, gu = gu_;
    const double gg = w.GreenTime, s = w.SaturationFlow;
    const double Xp = Quot(K * C_, W(parent).GreenTime * sp_);
    const double Xg = Quot(w.LeftVolume * C_, gg * s);
    const double X = (Xp * K + Xg * w.LeftVolume) / V;
    w.VolumeToCapacity = X;
    const double Xe = X > 1 ? SafePower(X, p_.MoreXPower) : X;
    const double v = V / (std::max(X, 1.0) * 3600);
    if (gu < 4) {
        gq = gq + gu - 4;
        gu = 4;
    }
    const double su = sp_ * (gq + gu) / (3600 * gu);
    const double d1 = QueuePolygonDelay(v, s / 3600, su, gg, gq, gu, C_ - gg - gq - gu, C_, p_.StoppedFactor);
    const double T = p_.OverFlowPeriod, m4 = Row(p_.ArrivalTypeRow3, g) / 4;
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
        if (l > 0 && o > 0 && LaneLessLeftOf(o)) {
            gd_[G] = w.GreenTime + W(l).GreenTime + p_.LostTimeLeft;
            gd_[I(W(o).LeftGroup)] = 0;
        }
        const double lambda = gd_[G] / C_;
        const double s = w.SaturationFlow;
        const double X = Quot(Volume(g), s * lambda);
        w.VolumeToCapacity = X;
        const double f = X > 1 ? SafePower(X, p_.MoreXPower) : X;
        const double m4 = Row(p_.ArrivalTypeRow3, g) / 4;
        const double d2 = 900 * T * f * f *
                          ((f - 1) + std::sqrt(std::max(0.0, (f - 1) * (f - 1) + Quot(m4 * f, T * s * lambda))));
        d[G] = Finite(ProgressionFactor(p_, A(g).Progression, lambda) * UniformDelay(C_, lambda, X) / SF + d2 / SF);
    }
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        w.GreenTime = gd_[G];
        if (w.GreenTime <= 0) {
            d[G] = 0;
            continue;
        }
        const double u = std::min(1.0, Row(p_.ArrivalTypeRow4, g));
        const double lambda = w.GreenTime / C_;
        const double Xs = std::min(w.VolumeToCapacity, 1.0);
        const double PS = Quot(1 - u * lambda, 1 - u * Xs * lambda);
        d[G] = Finite(d[G] + call_.SpeedChangeDelay[G] * (PL_[G] + (1 - PL_[G]) * PS));
    }
}

// Step 15.
void Signal1994::Accumulate() {
    const auto& d = call_.LaneGroupDelay;
    for (int c = 1; c <= NA_; ++c) {
        const int n = W(c).LeftGroup;
        if (n == 0) {
            A(c).Delay += f_ * d[I(c)];
            continue;
        }
        const double own = Volume(c);
        const double Wt = own + L(n);
        A(c).Delay += Wt > 0 ? f_ * (own * d[I(c)] + L(n) * d[I(n)]) / Wt : f_ * (2 * d[I(c)] + d[I(n)]) / 3;
    }
}

}  // namespace

void AnalyseSignalized1994(DelayCall& call, int hour, bool) { Signal1994(call, hour).Run(); }

}  // namespace kez
