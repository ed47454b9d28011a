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
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/tables/od_rows.h"
#include "model/parameter_checks.h"

namespace kez {

namespace {

constexpr std::uint16_t kNodeIs = 10;

double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) { return b != 0 ? Finite(a / b) : 0.0; }

bool Multi(char c) { return c == 'E' || c == 'R' || c == 'V' || c == 'W'; }

class Signal2000 {
public:
    Signal2000(DelayCall& call, int hour, bool freeFlow)
        : call_(call), ctx_(call.ctx), p_(call.ctx.params), r_(call.Scratch()), hour_(hour), freeFlow_(freeFlow),
          f_(call.HourFraction(hour)) {}

    void Run();

private:
    using Size = std::size_t;
    static Size I(int g) { return static_cast<Size>(g); }
    LaneGroupRecord& A(int g) { return r_.App[I(g)]; }
    LaneGroupWorkRecord& W(int g) { return (*w_)[I(g)]; }
    bool Stopped() const { return ctx_.Stopped(); }
    void Fail(std::uint16_t message) { ShowFatalErrorById(ctx_, message, kNodeIs, call_.CurrentNode); }

    void Prepare();
    char ChooseTimingMode();
    bool Time();
    void GivenGreens();
    bool SplitGreen();
    bool ActuatedPhaseDurations();
    void MarkCriticalByGreen();
    void RoughSaturationFlows();
    void PermittedLeftSaturation(int g);
    bool SaturationFlows();
    void ProtectedLefts();
    void Split(int g);
    bool Delays();
    double ProtectedPermittedDelay(int g);
    void Accumulate();

    double RightTurnFactor(int g) const {
        const double total = L(g) + R_[I(g)] + T_[I(g)];
        return total > 0 ? 1 - p_.RightDeduct * R_[I(g)] / total : 1.0;
    }
    double ExclusiveRightFlow(int g) {
        const char c = W(g).LaneCode;
        if (c != 'I' && c != 'R' && c != 'U' && c != 'V' && c != 'W') return 0;
        const double cap = (dblR_[I(g)] ? 2 : 1) * p_.BaseSaturation94;
        return std::min(Quot(R_[I(g)] * C_, W(g).GreenTime), cap);
    }
    double LaneUtil(int n) const { return n <= 1 ? 1.0 : (n == 2 ? p_.LaneUtil2 : p_.LaneUtil3); }
    double L(int g) const { return (*w_)[I(g)].LeftVolume; }
    double Volume(int g) const { return L(g) + R_[I(g)] + T_[I(g)]; }
    bool LaneLessLeftOf(int o) {
        const int m = W(o).LeftGroup;
        return m > 0 && W(m).LaneCount == 0;
    }

    DelayCall& call_;
    Context& ctx_;
    const ParameterStore& p_;
    IntersectionRecord& r_;
    std::vector<LaneGroupWorkRecord>* w_ = nullptr;
    const int hour_;
    const bool freeFlow_;
    const double f_;

    int NA_ = 0, count_ = 0, iterations_ = 1, k_ = 0;
    double C_ = 0, vmax_ = 0, s1_ = 0, h_ = 0, lost_ = 0;
    char mode_ = 'U';
    std::vector<double> s0_, sr_, T_, R_, PL_, fHV_, e_, gt_, y_;
    std::vector<int> opp1_, opp2_, critical_;
    std::vector<char> dblL_, triL_, dblR_, multi_, leftsShare_, rightsShare_, leftLane_, defacto_;
    std::vector<char> phase_;
    double fm_ = 0, sp_ = 0, gq_ = 0, gu_ = 0;
};

void Signal2000::Run() {
    if (!CheckSignalKeys(call_)) return;
    NA_ = r_.NumberApproaches;
    const int slots = 2 * NA_;
    if (static_cast<int>(r_.App.size()) < slots + 1) r_.App.resize(I(slots) + 1);
    if (!call_.HasWorkBlock(call_.CurrentNode)) call_.WorkBlock(call_.CurrentNode).resize(I(slots) + 1);
    w_ = &call_.WorkBlock(call_.CurrentNode);
    if (static_cast<int>(w_->size()) < slots + 1) w_->resize(I(slots) + 1);
    call_.SizeScratchArrays(slots);
    // Every hour starts from cleared work records; the driver's left-turn targets stay.
    for (int g = 1; g <= slots; ++g) {
        LaneGroupWorkRecord& w = W(g);
        std::vector<int> targets = std::move(w.LeftTargets);
        const int uTurn = w.UTurnLink;
        w = LaneGroupWorkRecord{};
        w.LeftTargets = std::move(targets);
        w.UTurnLink = uTurn;
    }
    for (auto* v : {&s0_, &sr_, &T_, &R_, &PL_, &fHV_, &e_, &gt_, &y_}) v->assign(I(slots) + 1, 0.0);
    for (auto* v : {&opp1_, &opp2_, &critical_}) v->assign(I(slots) + 1, 0);
    for (auto* v : {&dblL_, &triL_, &dblR_, &multi_, &leftsShare_, &rightsShare_, &leftLane_, &defacto_})
        v->assign(I(slots) + 1, 0);
    phase_.assign(20, 0);

    // 1. Checks and derived values.
    if (p_.MaxPCE <= 0) {
        ShowFatalErrorById(ctx_, 150, 0, 0);
        return;
    }
    vmax_ = p_.MaxOppose - p_.BaseSaturation94 / p_.MaxPCE;
    if (vmax_ <= 0) {
        ShowFatalErrorById(ctx_, 151, 0, 0);
        return;
    }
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
    int through = 0;
    for (int g = 1; g <= NA_; ++g) {
        const int tc = A(g).ThroughCode;
        if (tc >= 1 && tc <= 19) phase_[I(tc)] = 1;
    }
    for (int s = 1; s <= 9; ++s) through += phase_[I(s)];
    lost_ = p_.LostTimeThrough * through;
    if ((p_.LostTimeThrough + p_.LostTimeLeft) * through + 6 > C_) {
        Fail(147);
        return;
    }
    // 7. First timing.
    k_ = 0;
    mode_ = ChooseTimingMode();
    C_ = r_.CycleLength;
    iterations_ = mode_ == 'U' ? 1 : p_.IntersectionIterations;
    RoughSaturationFlows();
    if (!Time()) return;
    for (int g = 1; g <= NA_; ++g) PermittedLeftSaturation(g);
    // 8. De facto left lanes.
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
            RoughSaturationFlows();
            if (!Time()) return;
            for (int g = 1; g <= NA_; ++g) PermittedLeftSaturation(g);
        }
    }
    // 9.
    for (int g = 1; g <= NA_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    if (mode_ != 'U') {
        k_ = 0;
        if (!Time()) return;
    }
    ProtectedLefts();
    // 13. Splitting.
    for (int g = 1; g <= NA_; ++g) {
        const char c = W(g).LaneCode;
        if (c == 'E' || c == 'H' || c == 'I' || c == 'W' ||
            (W(g).ProtectedLeft == 'Y' && (c == 'R' || c == 'S' || c == 'V')))
            Split(g);
    }
    // 14-15.
    for (int g = 1; g <= count_; ++g) {
        const int tc = A(g).ThroughCode;
        if (tc >= 1 && tc <= 19) phase_[I(tc)] = 1;
    }
    for (int s = 11; s <= 19; ++s)
        if (phase_[I(s)]) lost_ += p_.LostTimeLeft;
    for (int g = 1; g <= NA_; ++g) s0_[I(g)] *= LaneUtil(W(g).LaneCount);
    RoughSaturationFlows();
    // 17. Timing iterations.
    for (k_ = 1; k_ <= iterations_; ++k_) {
        if (!Time() || !SaturationFlows()) return;
        for (int g = 1; g <= count_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    }
    k_ = 0;
    r_.NumberLaneGroups = count_;
    if (!Delays()) return;
    Accumulate();
}

// Steps 2 to 5: heavy vehicles, lane codes, opposing groups, volumes and lanes.
void Signal2000::Prepare() {
    const double baseHV = ctx_.model.network.BaseHVProportion;
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupRecord& a = A(g);
        const double moving = a.Left + a.Right + a.Through;
        const double tot = a.TotalBase + moving;
        const double share = tot > 0 ? (a.HVProportion * moving + baseHV * a.TotalBase) / tot : 0.0;
        fHV_[I(g)] = HeavyVehicleFactor(share, p_.SignalHVPCE);
        const auto G = I(g);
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
    for (int g = 1; g <= NA_; ++g) {
        for (int j = 0; j < 2; ++j) {
            int found = 0;
            for (int k = 1; k <= NA_ && found == 0; ++k)
                if (A(k).Approach == A(g).Opposing[static_cast<Size>(j)]) found = k;
            (j == 0 ? opp1_ : opp2_)[I(g)] = found;
        }
    }
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        w.LeftVolume = A(g).Left * f_;
        T_[I(g)] = A(g).Through * f_;
        R_[I(g)] = A(g).Right * f_;
        w.LeftGroup = 0;
        s0_[I(g)] = A(g).Saturation;
        w.LaneCode = A(g).Exclusive;
        w.ProtectedLeft = 'N';
        const int N = std::max(1, static_cast<int>(std::nearbyint(A(g).Saturation / p_.BaseSaturation94)));
        w.LaneCount = N;
        const char c = w.LaneCode;
        multi_[I(g)] = N > 1 || Multi(c);
        leftsShare_[I(g)] = c != 'E' && c != 'W';
        rightsShare_[I(g)] = c != 'R' && c != 'V' && c != 'W';
        if (c == 'E' || c == 'W') {
            s0_[I(g)] = s0_[I(g)] * (N + 1) / N;
            w.LaneCount = N + 1;
        }
    }
}

void Signal2000::RoughSaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        const double v = L(g) + (rightsShare_[G] ? R_[G] : 0.0) + T_[G];
        PL_[G] = v != 0 ? L(g) / v : 0.0;
        const int o = opp1_[G];
        if (W(g).ProtectedLeft == 'N' && o > 0) {
            const auto O = I(o);
            const double vo =
                std::min(vmax_, (leftsShare_[O] ? L(o) : 0.0) + (rightsShare_[O] ? R_[O] : 0.0) + T_[O]);
            sr_[G] = s0_[G] / (1 + PL_[G] * (p_.BaseSaturation94 - p_.MaxOppose + vo) / (p_.MaxOppose - vo));
        } else if (W(g).ProtectedLeft == 'N') {
            sr_[G] = s0_[G];
        } else {
            sr_[G] = s0_[G] * p_.LeftSatAdjust;
        }
    }
}

bool Signal2000::Time() {
    switch (mode_) {
    case 'A': return ActuatedPhaseDurations();
    case 'F': return SplitGreen();
    default: GivenGreens(); return true;
    }
}

// The permitted-left procedure for group g.
void Signal2000::PermittedLeftSaturation(int g) {
    const auto G = I(g);
    LaneGroupWorkRecord& w = W(g);
    const int N = w.LaneCount;
    if (w.GreenTime <= 0 || N < 1) {
        sp_ = s0_[G] * p_.LeftSatAdjust;
    } else {
        const bool protectedLeft = w.ProtectedLeft == 'Y';
        const int parent = w.ParentGroup;
        double tL = p_.LostTimeThrough, G0 = w.GreenTime, K = 0, Gf = G0;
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
            kase = multi_[G] ? (multi_[O] ? 0 : 3) : (multi_[O] ? 2 : 1);
            vo = T_[O] + L(o) + (rightsShare_[O] ? R_[O] : 0.0);
            const double LTC = (K + L(g)) * C_ / 3600;
            No = std::max(1, W(o).LaneCount);
            const double volc = vo * C_ / (No * 3600.0);
            const double Rpo = p_.ArrivalTypeRow2[I(ArrivalTypeIndex(A(o).Progression))];
            if (w.LaneCode != 'E') {
                const bool m = kase == 0 || kase == 3;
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
            if (w.LeftGroup > 0 && W(w.LeftGroup).LaneCount == 0 && W(o).LeftGroup > 0) go += W(W(o).LeftGroup).GreenTime;
            const double qro = std::max(0.0, 1 - Rpo * go / C_);
            if (volc > 0) {
                if (kase == 0 || kase == 2) {
                    gq = Quot(volc * qro, s1_ - std::min(0.49, Quot(volc * (1 - qro), go))) - tL;
                } else {
                    gq = p_.GqMultiplier * SafePower(volc, p_.VolcPower) * SafePower(qro, p_.QROPower) - tL;
                }
            }
            gq = std::clamp(gq, 0.0, G0);
            gu = gq >= gf ? G0 - gq : G0 - gf;
            if (kase == 0 || kase == 3) {
                if (PL_[G] == 1) {
                    PLp = 1;
                } else {
                    EL1 = LeftTurnEquivalent2000(p_, vo, exclusive, No);
                    PLp = PL_[G] * (1 + (N - 1) * Quot(G0, Quot(gu, EL1) + gf + p_.GreenExtra));
                }
                if (PLp >= 1) {
                    PLp = 1;
                    defacto_[G] = 1;
                }
            }
            if (kase == 1 || kase == 3) {
                const double n = std::max(0.0, (gq - gf) / h_);
                const double tot = L(o) + R_[O] + T_[O];
                const double PLTo = tot > 0 ? L(o) / tot : 0.0;
                EL2 = PLTo > 0 ? (1 - SafePower(1 - PLTo, n)) / PLTo : 1.0;
                EL2 = std::max(EL2, 1.0);
            }
            EL1 = LeftTurnEquivalent2000(p_, vo, exclusive, No);
            if (kase == 1 || kase == 3) PLp = PL_[G];
            const double fmin = h_ * (1 + PLp) / G0;
            double fm = 0;
            if (kase == 0 || kase == 2) {
                fm = (gf + gu / (1 + PLp * (EL1 - 1))) / G0;
            } else {
                fm = (gf + std::max(0.0, gq - gf) / (1 + PLp * (EL2 - 1)) + gu / (1 + PLp * (EL1 - 1))) / G0;
            }
            if (fm > 1 || PLp == 0) fm = 1;
            fm = std::max(fm, fmin);
            if (dblL_[G]) fm *= 2;
            if (triL_[G]) fm *= 3;
            fm_ = Finite(fm);
        }
        gq_ = gq;
        gu_ = gu;
        const double xR = ExclusiveRightFlow(g);
        if (kase == 1 || kase == 2) sp_ = s0_[G] * fm_ + xR;
        else if (kase == 0 || kase == 3) sp_ = (fm_ + p_.FmLaneAdjust * (N - 1)) * s0_[G] / N + xR;
        else sp_ = s0_[G] + xR;
    }
    if (dblL_[G] || triL_[G]) sp_ *= p_.LaneUtil2L;
    sp_ *= fHV_[G];
    if (!(w.LaneCode == 'E' && w.ProtectedLeft == 'Y')) w.SaturationFlow = sp_ * LaneUtil(N);
}

// Steps 10 to 12.
void Signal2000::ProtectedLefts() {
    const double sneakers = 7200 / C_;
    bool sneaker = false;
    for (int g = 1; g <= NA_; ++g) {
        if (L(g) > sneakers) sneaker = true;
        leftLane_[I(g)] = defacto_[I(g)] || W(g).LaneCode == 'E' || W(g).LaneCode == 'W';
    }
    if (sneaker) {
        for (int g = 1; g <= NA_; ++g) {
            LaneGroupWorkRecord& w = W(g);
            if (w.LaneCount <= 1 || !leftLane_[I(g)]) continue;
            PermittedLeftSaturation(g);
            w.PermittedLeftCapacity = s0_[I(g)] * fm_ * w.GreenTime / (C_ * w.LaneCount);
            e_[I(g)] = 0;
            if (w.LeftVolume > w.PermittedLeftCapacity && opp1_[I(g)] > 0) {
                w.ProtectedLeft = 'y';
                e_[I(g)] = w.LeftVolume - w.PermittedLeftCapacity;
                if (w.LaneCode == 'S') w.LaneCode = 'H';
                else if (w.LaneCode == 'R' || w.LaneCode == 'V') w.LaneCode = 'I';
            } else {
                w.PermittedLeftCapacity = w.LeftVolume;
            }
        }
        for (int g = 1; g <= NA_; ++g)
            if (W(g).ProtectedLeft == 'y') W(g).ProtectedLeft = 'Y';
    }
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
    for (int g = 1; g <= NA_; ++g) {
        const int o = opp1_[I(g)];
        if (W(g).ProtectedLeft == 'Y' && o > 0) W(o).ProtectedLeft = 'Y';
    }
}

void Signal2000::Split(int g) {
    const int n = ++count_;
    const auto G = I(g), Nn = I(n);
    LaneGroupRecord& a = A(g);
    LaneGroupRecord& b = A(n);
    StartLeftGroup(a, b);
    b.ALeft = a.ALeft;
    b.UpStreamNode = a.UpStreamNode;
    b.FunctClass = a.FunctClass;
    b.GreenL = a.GreenL;
    b.GreenLMax = a.GreenLMax;
    b.Speed = a.Speed;
    LaneGroupWorkRecord& wg = W(g);
    LaneGroupWorkRecord& wn = W(n);
    wg.LeftGroup = n;
    wn.LeftGroup = 0;
    wn.ParentGroup = g;
    wg.ParentGroup = 0;
    T_[Nn] = R_[Nn] = 0;
    dblL_[Nn] = dblL_[G];
    triL_[Nn] = triL_[G];
    dblR_[Nn] = dblR_[G];
    fHV_[Nn] = fHV_[G];
    multi_[Nn] = multi_[G];
    leftsShare_[Nn] = leftsShare_[G];
    rightsShare_[Nn] = 0;
    call_.SpeedChangeDelay[Nn] = call_.SpeedChangeDelay[G];
    const bool yes = wg.ProtectedLeft == 'Y';
    const int o = opp1_[G];
    // Without an opposing group a protected left takes every left of the approach.
    const double eo = o > 0 ? e_[I(o)] : std::numeric_limits<double>::infinity();
    SplitLeftLane(wg, wn, s0_[G], s0_[Nn], e_[G], eo, wg.LaneCount > 1 && leftLane_[G]);
    LinkSplitOpposing(r_.App, opp1_, opp2_, g, n);
    FinishLeftSplit(a, b, wg, wn, yes, o > 0);
}

bool Signal2000::SaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        const char c = w.LaneCode;
        const double mL = dblL_[G] ? 2 * p_.LaneUtil2L : (triL_[G] ? 3 * p_.LaneUtil2L : 1.0);
        if (opp1_[G] == 0) {
            if (p_.IgnoreOneWayLanes == 'Y') w.SaturationFlow = s0_[G] * fHV_[G];
            else if (c == 'E') w.SaturationFlow = s0_[G] * p_.LeftSatAdjust * mL * fHV_[G];
            else if (c == 'H' || c == 'S' || c == 'T') w.SaturationFlow = s0_[G] * RightTurnFactor(g) * fHV_[G];
            else if (c == 'I' || c == 'R' || c == 'U' || c == 'V')
                w.SaturationFlow = (s0_[G] + ExclusiveRightFlow(g)) * fHV_[G];
        } else if (c == 'E' && w.ProtectedLeft == 'Y') {
            w.SaturationFlow = s0_[G] * p_.LeftSatAdjust * mL * fHV_[G];
        } else if (c == 'E' || c == 'R' || c == 'V') {
            PermittedLeftSaturation(g);
        } else if (c == 'S') {
            PermittedLeftSaturation(g);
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
    bool actuated = r_.UnitExtension > 0 && r_.UnitExtensionL > 0 && r_.YellowTot > 0 && r_.RedTot >= 0;
    for (int g = 1; g <= NA_; ++g) {
        const LaneGroupRecord& a = A(g);
        const int o = opp1_[I(g)];
        const char c = a.Exclusive;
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
        opposing.push_back(opp1_[I(g)] - 1);
    }
    const double cycle = GivenGreensCycle(tr, left, opposing, p_.LostTimeThrough, p_.LostTimeLeft);
    if (cycle == 0) return 'F';
    r_.CycleLength = cycle;
    return 'U';
}

void Signal2000::GivenGreens() {
    for (int g = NA_ + 1; g <= count_; ++g) W(g).GreenTime = 0;
    for (int g = 1; g <= NA_; ++g) {
        W(g).GreenTime = A(g).GreenTR;
        if (W(g).LeftGroup > 0) W(W(g).LeftGroup).GreenTime = A(g).GreenL;
    }
    for (int g = NA_ + 1; g <= count_; ++g)
        if (W(g).LaneCode == 'E' && W(g).GreenTime > 0) W(g).ProtectedLeft = 'Y';
    for (int g = 1; g <= count_; ++g) gt_[I(g)] = W(g).GreenTime;
}

bool Signal2000::SplitGreen() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        if (sr_[G] <= 0) {
            Fail(145);
            return false;
        }
        w.FlowRatio = Volume(g) / sr_[G];
        y_[G] = w.FlowRatio;
        if (g <= NA_ || w.ProtectedLeft != 'Y') {
            const char fc = A(g).FunctClass;
            double minimum = -1;
            if ((fc >= 'A' && fc <= 'F') || fc == 'M' || (fc >= 'O' && fc <= 'R')) minimum = p_.GreenYMin;
            else if (fc == 'c') minimum = p_.GreenYMinC;
            else if (fc == 'l') minimum = p_.GreenYMinL;
            else if (fc == 'm') minimum = p_.GreenYMinM;
            if (w.FlowRatio < minimum) y_[G] = minimum;
            if (w.FlowRatio > p_.GreenYMax) y_[G] = p_.GreenYMax;
        }
        critical_[G] = 2;
    }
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
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = greens[I(g - 1)];
    for (int g = 1; g <= count_; ++g) gt_[I(g)] = W(g).GreenTime;
    return true;
}

void Signal2000::MarkCriticalByGreen() {
    for (int g = 1; g <= count_; ++g) critical_[I(g)] = 2;
    for (int g = 1; g <= count_; ++g) {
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
    const auto n = I(count_) + 1;
    std::vector<double> q(n), Delta(n), a(n), lambda(n), MAH(n), lambdaL(n), MAHL(n), p(n);
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        if (sr_[G] <= 0) {
            Fail(145);
            return false;
        }
        const bool split = g > NA_;
        q[G] = (split ? L(g) : Volume(g)) / 3600;
        Delta[G] = w.LaneCount <= 1 ? p_.Delta1 : p_.Delta2;
        const double b = w.LaneCount < 2 ? p_.Bunching1 : (w.LaneCount == 2 ? p_.Bunching2 : p_.Bunching3);
        const ActuatedArrivals arr = ActuatedArrivalValues(q[G], Delta[G], b);
        a[G] = arr.a;
        lambda[G] = arr.lambda;
        const bool leftLane = !split && w.ProtectedLeft == 'N' && (w.LaneCode == 'E' || w.LaneCode == 'W');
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
            MAH[G] += w.ProtectedLeft == 'Y' ? (1 / p_.LeftSatAdjust - 1) / (p_.BaseSaturation / 3600)
                                             : 3600 / sr_[G] - 2.5;
        }
    }
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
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
    for (int g = 1; g <= count_; ++g) W(g).GreenTime = g <= NA_ ? A(g).GreenTR : A(g).GreenL;
    double CA = 0;
    for (int it = 0; it < p_.ActuateCycleIter; ++it) {
        MarkCriticalByGreen();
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
                gs = margin > 0 ? q[G] * CA * (1 - P) / margin : gmax;
            }
            const double nExt = q[G] * (gmax - gs - p_.LostTimeL1);
            double ge = 0;
            if (nExt > 0 && p[G] > 0 && p[G] < 1) ge = p[G] * p[G] * (1 - std::pow(p[G], nExt)) / (q[G] * (1 - p[G]));
            w.GreenTime = std::max(std::min(Finite(gs + ge + p_.LostTimeL1), gmax), gmin);
        }
    }
    r_.ComputedCycleLength = CA;
    for (int g = 1; g <= count_; ++g) {
        const int o = opp1_[I(g)];
        if (critical_[I(g)] != 0 && o > 0) W(g).GreenTime = W(o).GreenTime;
    }
    auto give = [&](int g) {
        for (int j = 1; j <= count_; ++j)
            if (A(j).ThroughCode == A(g).ThroughCode) W(j).GreenTime = W(g).GreenTime;
    };
    for (int g = NA_ + 1; g <= count_; ++g)
        if (critical_[I(g)] == 0 && W(g).ProtectedLeft == 'Y') give(g);
    for (int g = 1; g <= count_; ++g)
        if (critical_[I(g)] == 0 && (g <= NA_ || W(g).ProtectedLeft != 'Y')) give(g);
    for (int g = 1; g <= count_; ++g) gt_[I(g)] = W(g).GreenTime;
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
    const double Cp = r_.ComputedCycleLength;
    PermittedLeftSaturation(g);
    double gq = gq_, gu = gu_;
    const double cp = W(parent).GreenTime * sp_ / Cp;
    const double cl = w.GreenTime * w.SaturationFlow / Cp;
    const double X = cp + cl > 0 ? vL / (cp + cl) : 1.0;
    w.VolumeToCapacity = X;
    const double v = vL / (std::max(X, 1.0) * 3600);
    const double s = w.SaturationFlow / 3600;
    const double gg = w.GreenTime;
    if (gu < 4) {
        gq = gq + gu - 4;
        gu = 4;
    }
    const double su = sp_ * (gq + gu) / (3600 * gu);
    return QueuePolygonDelay(v, s, su, gg, gq, gu, Cp - gg - gq - gu, Cp, p_.StoppedFactor);
}

bool Signal2000::Delays() {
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
            if (mode_ == 'A' || mode_ == 'F') gt_[G] = w.GreenTime + W(l).GreenTime;
            if (W(l).GreenTime > 0) gt_[G] += p_.LostTimeLeft;
            gt_[I(W(o).LeftGroup)] = 0;
            w.FlowRatio = 0;
        }
        const double lambda = gt_[G] / Cp;
        const double c = w.SaturationFlow * lambda;
        const double v = Volume(g);
        double X = 0;
        if (c > 0) {
            X = v / c;
        } else if (v > 0) {
            Fail(598);
            return false;
        }
        w.VolumeToCapacity = X;
        delay[G] = Finite(ProgressionFactor(p_, A(g).Progression, lambda) * UniformDelay(Cp, lambda, X) /
                          p_.StoppedFactor);
    }
    for (int g = 1; g <= count_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        w.GreenTime = gt_[I(g)];
        if (mode_ != 'F' && w.GreenTime > 0) w.FlowRatio = w.VolumeToCapacity * w.GreenTime / Cp;
    }
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        const LaneGroupWorkRecord& w = W(g);
        if (w.GreenTime <= 0) {
            delay[G] = 0;
            continue;
        }
        const double u = std::min(1.0, p_.ArrivalTypeRow4[I(ArrivalTypeIndex(A(g).Progression))]);
        const double lambda = w.GreenTime / Cp;
        const double Xs = freeFlow_ ? 0.0 : std::min(w.VolumeToCapacity, 1.0);
        const double PS = Quot(1 - u * lambda, 1 - u * Xs * lambda);
        delay[G] = Finite(delay[G] + call_.SpeedChangeDelay[G] * (PL_[G] + (1 - PL_[G]) * PS));
    }
    return true;
}

void Signal2000::Accumulate() {
    const auto& d = call_.LaneGroupDelay;
    const bool penalties = p_.LeftTurnPenalties == 'Y';
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupRecord& a = A(g);
        const int l = W(g).LeftGroup;
        if (l == 0) {
            a.Delay += f_ * d[I(g)];
            if (penalties) {
                a.DelayL += f_ * d[I(g)];
                a.DelayTR += f_ * d[I(g)];
            }
            continue;
        }
        const double own = Volume(g);
        const double wsum = own + L(l);
        a.Delay += wsum > 0 ? f_ * (own * d[I(g)] + L(l) * d[I(l)]) / wsum : f_ * (2 * d[I(g)] + d[I(l)]) / 3;
        if (penalties) {
            a.DelayL += f_ * d[I(l)];
            a.DelayTR += f_ * d[I(g)];
        }
    }
}

}  // namespace

double GivenGreensCycle(const std::vector<double>& greenTR, const std::vector<double>& greenL,
                        const std::vector<int>& opposing, double lostThrough, double lostLeft) {
    const std::size_t n = greenTR.size();
    std::vector<char> leftDone(n, 0), throughDone(n, 0);
    double S = 0, TL = 0;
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
    return S == 0 ? 0.0 : S + TL;
}

bool CheckSignalKeys(DelayCall& call) {
    Context& ctx = call.ctx;
    const ParameterStore& p = ctx.params;
    if (p.IntersectionIterations < 1) return RefuseParameter(ctx, "IntersectionIterations", p.IntersectionIterations);
    if (p.ActuateCycleIter < 1) return RefuseParameter(ctx, "ActuateCycleIter", p.ActuateCycleIter);
    if (p.KPretimed < 0) return RefuseParameter(ctx, "KPretimed", p.KPretimed);
    if (p.OverflowIMultiplier < -1) return RefuseParameter(ctx, "OverflowIMultiplier", p.OverflowIMultiplier);
    return RequirePositive(ctx, "OverFlowPeriod", p.OverFlowPeriod) &&
           RequirePositive(ctx, "StoppedFactor", p.StoppedFactor) && RequirePositive(ctx, "MaxStopsX", p.MaxStopsX) &&
           RequirePositive(ctx, "BaseSaturation94", p.BaseSaturation94) &&
           RequirePositive(ctx, "IdealSat97", p.IdealSat97) &&
           RequirePositive(ctx, "BaseSaturation", p.BaseSaturation);
}

void AnalyseSignalized2000(DelayCall& call, int hour, bool freeFlow) { Signal2000(call, hour, freeFlow).Run(); }

}  // namespace kez
