// The lane groups of one signalized node and hour: the loops the editions share.
#include "intersections/signals/signal_lane_groups.h"

#include <algorithm>
#include <cmath>

#include "intersections/signals/signal_formulas.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"

namespace kez {

namespace {

// Message id whose text comes before the node number in the stops this file raises, both through
// Fail and in the texts built by hand.
constexpr std::uint16_t kNodeIs = 10;
constexpr std::uint16_t kZeroSaturationFlow = 145;  // "A zero saturation flow rate!"

// The label "LinkLabl.txt" of the reports folder gives the link, "" when it gives none.
std::string LinkLabelOf(Context& ctx, int link) {
    // Stays empty unless some label is numbered `link`. The found.empty() test keeps the first
    // matching label and ignores later duplicates.
    std::string found;
    try {
        // A FileError, such as a missing LinkLabl.txt, is caught so that the zero-saturation stop
        // still goes out, naming the link by number alone.
        ReadNumberedLabels(ctx.files, ctx.files.Resolve(ReportsFolder(ctx), "LinkLabl.txt"), [&](std::string_view label, std::int64_t n) {
            if (n == link && found.empty()) found = TrimLabel(label);
        });
    } catch (const FileError&) {
        // Without the file the link's number names it alone.
    }
    return found;
}

// Infinities and NaN become 0 so that one bad quotient cannot carry into a delay sum.
double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// a / b, 0 when b is 0 or the quotient is not a number.
double Quot(double a, double b) { return b != 0 ? Finite(a / b) : 0.0; }

// These four codes count an approach as multi-lane even when its saturation flow rounds to a
// single lane in VolumesAndLanes.
bool Multi(char c) { return c == 'E' || c == 'R' || c == 'V' || c == 'W'; }

}  // namespace

// f_ is fixed for the life of the object, so one object serves one hour. r_ is the call's scratch
// record, shared with the edition's other passes.
SignalLaneGroups::SignalLaneGroups(DelayCall& call, int hour)
    : call_(call), ctx_(call.ctx), p_(call.ctx.params), r_(call.Scratch()), f_(call.HourFraction(hour)) {}

void SignalLaneGroups::Fail(std::uint16_t message) {
    ShowNetworkFatalErrorById(ctx_, message, kNodeIs, call_.CurrentNode);
}

// g may be a split-off left group (g > NA). The loop then finds the approach whose LeftGroup is g.
// For example, with NA = 4, g = 6 and W(2).LeftGroup == 6, c becomes 2 and link A(2).Approach is
// named. If no approach owns g, only the node is named.
void SignalLaneGroups::FailWithoutSaturationFlow(int g, const std::vector<char>* givenCodes) {
    int c = g;
    // The loop stops as soon as c <= NA, and it does not run at all when g is already an approach.
    for (int k = 1; k <= NA_ && c > NA_; ++k)
        if (W(k).LeftGroup == g) c = k;
    std::string what = LoadMessage(ctx_, kNodeIs) + " " + std::to_string(call_.CurrentNode);
    if (c <= NA_) {
        const int link = A(c).Approach;
        what += ", link " + std::to_string(link);
        if (const std::string label = LinkLabelOf(ctx_, link); !label.empty()) what += " (" + label + ")";
        // givenCodes is indexed by approach slot c, not by lane group.
        if (givenCodes != nullptr) what += " coded '" + std::string(1, (*givenCodes)[I(c)]) + "'";
    }
    ShowFatalError(ctx_, LoadMessage(ctx_, kZeroSaturationFlow), NetworkDetail(ctx_, what), 0);
}

int SignalLaneGroups::StartRecords() {
    NA_ = r_.NumberApproaches;
    // Each approach can get at most one left group, so NA = 4 gives 8 slots. Arrays are sized
    // slots + 1 because index 0 is unused.
    const int slots = 2 * NA_;
    // The scratch array only grows here, so it is never shrunk for a node with fewer approaches
    // than an earlier one.
    if (static_cast<int>(r_.App.size()) < slots + 1) r_.App.resize(I(slots) + 1);
    // The node's work block outlives this object: the network pass later reads its greens, degrees
    // of saturation and LeftGroup links through WorkBlock.
    auto& block = call_.WorkBlock(call_.CurrentNode);
    if (static_cast<int>(block.size()) < slots + 1) block.resize(I(slots) + 1);
    w_ = &block;
    call_.SizeScratchArrays(slots);
    // Each record is reset by moving LeftTargets out and back and copying UTurnLink. These two
    // fields therefore survive the reset without a copy of the vector.
    for (int g = 1; g <= slots; ++g) {
        LaneGroupWorkRecord& w = W(g);
        std::vector<int> targets = std::move(w.LeftTargets);
        const int uTurn = w.UTurnLink;
        w = LaneGroupWorkRecord{};
        w.LeftTargets = std::move(targets);
        w.UTurnLink = uTurn;
    }
    // 20 entries: index 0 is unused, 1..9 are through phases and 11..19 are protected-left phases.
    phase_.assign(20, 0);
    return slots;
}

bool SignalLaneGroups::OpposingFlowLimit(double baseSaturation) {
    // Checked before the division below, so a zero MaxPCE stops instead of dividing by zero.
    if (p_.MaxPCE <= 0) {
        ShowFatalError(ctx_, LoadMessage(ctx_, 150), KeyValueText("MaxPCE", p_.MaxPCE), 0);  // "Maximum left PCE not positive!"
        return false;
    }
    // Example: MaxOppose 1400, baseSaturation 1800 and MaxPCE 2 give vmax = 1400 - 900 = 500.
    vmax_ = p_.MaxOppose - baseSaturation / p_.MaxPCE;
    if (vmax_ <= 0) {
        // "Maximum left PCE too large!": the keys, and the node whose saturation flow they meet.
        ShowFatalError(ctx_, LoadMessage(ctx_, 151),
                       KeyValueText("MaxOppose", p_.MaxOppose) + ", " + KeyValueText("MaxPCE", p_.MaxPCE) +
                           ", base saturation flow " + ShortestText(baseSaturation) + "; " + LoadMessage(ctx_, kNodeIs),
                       call_.CurrentNode);
        return false;
    }
    return true;
}

// Marks phase slots 1..19 from the approaches' through codes but counts only slots 1..9 as through
// phases. Codes outside 1..19 mark nothing.
bool SignalLaneGroups::ThroughLostTime() {
    for (int g = 1; g <= NA_; ++g)
        if (A(g).ThroughCode >= 1 && A(g).ThroughCode <= 19) phase_[I(A(g).ThroughCode)] = 1;
    int through = 0;
    for (int s = 1; s <= 9; ++s) through += phase_[I(s)];
    // Assigns lost_ rather than adding to it, so this must run before LeftPhaseLostTime, which
    // adds to it.
    lost_ = p_.LostTimeThrough * through;
    // Each through phase needs both lost times, plus 6. Example: LostTimeThrough 3, LostTimeLeft 2
    // and two through phases need C_ >= 16.
    if (C_ < (p_.LostTimeThrough + p_.LostTimeLeft) * through + 6) {
        Fail(147);
        return false;
    }
    return true;
}

// Loops to count_, so it belongs after the split, when the left groups exist. A left phase slot
// adds LostTimeLeft once, however many groups share it.
void SignalLaneGroups::LeftPhaseLostTime() {
    for (int g = 1; g <= count_; ++g)
        if (A(g).ThroughCode >= 1 && A(g).ThroughCode <= 19) phase_[I(A(g).ThroughCode)] = 1;
    for (int s = 11; s <= 19; ++s)
        if (phase_[I(s)]) lost_ += p_.LostTimeLeft;
}

void SignalLaneGroups::SplitOffLeftGroups() {
    for (int c = 1; c <= NA_; ++c) {
        const char code = W(c).LaneCode;
        if (code == 'E' || code == 'H' || code == 'I' || code == 'W' ||
            (W(c).ProtectedLeft == 'Y' && (code == 'R' || code == 'S' || code == 'V')))
            SplitOff(c);
    }
}

// dbl and tri are only ever set to 1, never cleared, so the caller must zero them first. Example:
// 'Z' returns 'W' and sets dbl.
char SharedCodeOf85(char given, char& dbl, char& tri) {
    switch (given) {
    case '1': case '2': case '3': case 'O': case 'o': case 'G': return 'S';
    case 'H': return 'E';
    case 'D': case 'J': dbl = 1; return 'E';
    case 'Z': dbl = 1; return 'W';
    case 'F': case 'N': tri = 1; return 'E';
    case 'K': tri = 1; return 'W';
    default: return given;
    }
}

// ---- The 1994 and 2000-10 editions ----

void SignalLaneGroups94::SizeGroupArrays(int slots) {
    // assign resets every entry to 0, including those left over from a previous node.
    for (auto* v : {&s0_, &sr_, &T_, &R_, &PL_, &e_, &green_, &y_}) v->assign(I(slots) + 1, 0.0);
    for (auto* v : {&opp1_, &opp2_}) v->assign(I(slots) + 1, 0);
    for (auto* v : {&dblL_, &triL_, &multi_, &leftsShare_, &rightsShare_, &leftLane_, &defacto_})
        v->assign(I(slots) + 1, 0);
}

// For each of an approach's two opposing links, finds the first approach on that link, or 0 when
// none is.
void SignalLaneGroups94::FindOpposingGroups() {
    for (int g = 1; g <= NA_; ++g) {
        for (int j = 0; j < 2; ++j) {
            int found = 0;
            for (int k = 1; k <= NA_ && found == 0; ++k)
                if (A(k).Approach == A(g).Opposing[static_cast<Size>(j)]) found = k;
            (j == 0 ? opp1_ : opp2_)[I(g)] = found;
        }
    }
}

void SignalLaneGroups94::VolumesAndLanes() {
    for (int g = 1; g <= NA_; ++g) {
        const auto G = I(g);
        LaneGroupWorkRecord& w = W(g);
        // Volumes are scaled by the hour fraction. The saturation flow is not.
        w.LeftVolume = A(g).Left * f_;
        T_[G] = A(g).Through * f_;
        R_[G] = A(g).Right * f_;
        s0_[G] = A(g).Saturation;
        w.LaneCode = A(g).Exclusive;
        w.ProtectedLeft = 'N';
        // Lanes are saturation / BaseSaturation94, rounded to nearest, with a floor of 1. Example:
        // 3600 / 1800 gives 2; 900 / 1800 = 0.5 rounds to even, giving 0, and the floor makes it
        // 1.
        const int N = std::max(1, static_cast<int>(std::nearbyint(A(g).Saturation / p_.BaseSaturation94)));
        w.LaneCount = N;
        const char c = w.LaneCode;
        multi_[G] = N > 1 || Multi(c);
        leftsShare_[G] = c != 'E' && c != 'W';
        rightsShare_[G] = c != 'R' && c != 'V' && c != 'W';
        // A left lane counts as one more lane of the same per-lane flow. Example: s0 3600 with N =
        // 2 becomes 5400 over 3 lanes.
        if (c == 'E' || c == 'W') {
            s0_[G] = s0_[G] * (N + 1) / N;
            w.LaneCount = N + 1;
        }
    }
}

void SignalLaneGroups94::RoughSaturationFlows() {
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        // Right turns count in the volume only when they share this group, but through volume
        // always does.
        const double v = L(g) + (rightsShare_[G] ? R_[G] : 0.0) + T_[G];
        PL_[G] = v != 0 ? L(g) / v : 0.0;
        const int o = opp1_[G];
        if (W(g).ProtectedLeft == 'Y') {
            sr_[G] = s0_[G] * p_.LeftSatAdjust;
        } else if (o == 0) {
            sr_[G] = s0_[G];
        } else {
            const auto O = I(o);
            // Capping vo at vmax keeps MaxOppose - vo at least baseSaturation / MaxPCE, which is
            // positive after OpposingFlowLimit, so the divisor below stays positive.
            const double vo =
                std::min(vmax_, (leftsShare_[O] ? L(o) : 0.0) + (rightsShare_[O] ? R_[O] : 0.0) + T_[O]);
            // Example: s0 1800, PL 0.2, BaseSaturation94 1800, MaxOppose 1400 and vo 400 give 1 +
            // 0.2 * 800 / 1000 = 1.16, so sr is about 1552.
            sr_[G] = s0_[G] / (1 + PL_[G] * (p_.BaseSaturation94 - p_.MaxOppose + vo) / (p_.MaxOppose - vo));
        }
    }
}

bool SignalLaneGroups94::DefactoLeftLanes() {
    bool changed = false;
    for (int g = 1; g <= NA_; ++g) {
        // Only multi-lane approaches that defacto_ flags are converted. Codes other than S, R and
        // V are left as they are and do not count as a change.
        if (!defacto_[I(g)] || W(g).LaneCount <= 1) continue;
        char& c = W(g).LaneCode;
        if (c == 'S') c = 'E';
        else if (c == 'R' || c == 'V') c = 'W';
        else continue;
        leftsShare_[I(g)] = 0;
        changed = true;
    }
    return changed;
}

bool SignalLaneGroups94::MarkProtectedLefts(std::vector<char>& marked) {
    bool sneaker = false;
    for (int g = 1; g <= NA_; ++g) {
        // 7200 / C_ is two vehicles a cycle, in vehicles per hour. Example: C_ 90 gives 80.
        sneaker = sneaker || L(g) > 7200 / C_;
        // leftLane_ is filled for every approach, even when the function then returns false.
        leftLane_[I(g)] = defacto_[I(g)] || W(g).LaneCode == 'E' || W(g).LaneCode == 'W';
    }
    if (!sneaker) return false;
    marked.assign(I(NA_) + 1, 0);
    for (int g = 1; g <= NA_; ++g) {
        LaneGroupWorkRecord& w = W(g);
        if (w.LaneCount <= 1 || !leftLane_[I(g)]) continue;
        // The edition's permitted-left pass for g runs before fm_ and GreenTime are read on the
        // next line.
        PermittedLeft(g);
        // Per-lane permitted capacity. Example: s0 5400, fm 0.5, green 40, C 90 and 3 lanes give
        // 5400 * 0.5 * 40 / 270 = 400.
        w.PermittedLeftCapacity = s0_[I(g)] * fm_ * w.GreenTime / (C_ * w.LaneCount);
        e_[I(g)] = 0;
        // Unopposed approaches are never marked. The excess over permitted capacity becomes e, and
        // the shared code turns into its protected-left form (S to H, R or V to I).
        if (w.LeftVolume > w.PermittedLeftCapacity && opp1_[I(g)] > 0) {
            marked[I(g)] = 1;
            e_[I(g)] = w.LeftVolume - w.PermittedLeftCapacity;
            if (w.LaneCode == 'S') w.LaneCode = 'H';
            else if (w.LaneCode == 'R' || w.LaneCode == 'V') w.LaneCode = 'I';
        } else {
            // With no excess, the permitted capacity is set to the whole left volume.
            w.PermittedLeftCapacity = w.LeftVolume;
        }
    }
    return true;
}

int SignalLaneGroups94::SplitOffLeft(int c, double eoUnopposed) {
    // The new left group takes the next slot after count_, within the 2 NA slots that StartRecords
    // sized.
    const int n = ++count_;
    const auto Cc = I(c), Nn = I(n);
    LaneGroupRecord& a = A(c);
    LaneGroupRecord& b = A(n);
    StartLeftGroup(a, b);
    LaneGroupWorkRecord& wc = W(c);
    LaneGroupWorkRecord& wn = W(n);
    // Parent and child are linked both ways, and the opposite link on each is cleared.
    wc.LeftGroup = n;
    wn.LeftGroup = 0;
    wn.ParentGroup = c;
    wc.ParentGroup = 0;
    // The left group carries no through or right volume, and rightsShare_ is cleared to match.
    T_[Nn] = R_[Nn] = 0;
    dblL_[Nn] = dblL_[Cc];
    triL_[Nn] = triL_[Cc];
    multi_[Nn] = multi_[Cc];
    leftsShare_[Nn] = leftsShare_[Cc];
    rightsShare_[Nn] = 0;
    call_.SpeedChangeDelay[Nn] = call_.SpeedChangeDelay[Cc];
    // Read before SplitLeftLane and FinishLeftSplit run, so the protected-left flag they are given
    // is the one the approach had before the split.
    const bool yes = wc.ProtectedLeft == 'Y';
    const int o = opp1_[Cc];
    // An opposed approach takes the opposing approach's excess e; an unopposed one takes the
    // caller's value.
    const double eo = o > 0 ? e_[I(o)] : eoUnopposed;
    SplitLeftLane(wc, wn, s0_[Cc], s0_[Nn], e_[Cc], eo, wc.LaneCount > 1 && leftLane_[Cc]);
    LinkSplitOpposing(r_.App, opp1_, opp2_, c, n);
    FinishLeftSplit(a, b, wc, wn, yes, o > 0);
    return n;
}

void SignalLaneGroups94::ScaleBesideLaneLessLefts() {
    // Acts only from the second timing pass on, when the greens of the previous pass exist.
    if (k_ <= 1) return;
    for (int g = 1; g <= NA_; ++g) {
        const int l = W(g).LeftGroup;
        const int o = opp1_[I(g)];
        // Example: through green 30, left green 10 and LostTimeLeft 4 scale y by 30 / 44.
        if (l > 0 && W(l).ProtectedLeft == 'Y' && o > 0 && LaneLessLeftOf(o))
            y_[I(g)] *= Quot(W(g).GreenTime, W(g).GreenTime + W(l).GreenTime + p_.LostTimeLeft);
    }
}

void SignalLaneGroups94::SplitGreens() {
    std::vector<SplitGroup> groups;
    // Groups go in order 1..count_, so greens[g - 1] belongs to group g. Only split-off groups (g
    // > NA) can be flagged as protected lefts.
    for (int g = 1; g <= count_; ++g) groups.push_back({A(g).ThroughCode, y_[I(g)], g > NA_ && W(g).ProtectedLeft == 'Y'});
    const std::vector<double> greens = SplitCycle(groups, C_, lost_, p_.GreenExtension);
    for (int g = 1; g <= count_; ++g) green_[I(g)] = W(g).GreenTime = greens[I(g - 1)];
}

bool SignalLaneGroups94::IterateTiming(int iterations) {
    // Each pass's saturation flows become the next pass's sr. A stop returns at once, leaving k_
    // at the failing pass.
    for (k_ = 1; k_ <= iterations; ++k_) {
        if (!Time() || !SaturationFlows()) return false;
        for (int g = 1; g <= count_; ++g) sr_[I(g)] = W(g).SaturationFlow;
    }
    // Reset so that code outside the loop sees k_ == 0.
    k_ = 0;
    return true;
}

// The opposing left group's green is added only when this approach's left group has no lane of its
// own.
double SignalLaneGroups94::OpposingGreen(int g, int o) {
    double go = W(o).GreenTime;
    if (W(g).LeftGroup > 0 && W(W(g).LeftGroup).LaneCount == 0 && W(o).LeftGroup > 0)
        go += W(W(o).LeftGroup).GreenTime;
    return go;
}

double SignalLaneGroups94::SaturationWithLefts(int kase, int g, int N, double xR) const {
    const double s0 = s0_[I(g)];
    if (kase == 1 || kase == 2) return s0 * fm_ + xR;
    // Example for case 0: s0 3600, fm 0.6, FmLaneAdjust 1 and N 2 give 3600 * 1.6 / 2 = 2880.
    if (kase == 0 || kase == 3) return s0 * (fm_ + p_.FmLaneAdjust * (N - 1)) / N + xR;
    return s0 + xR;
}

double SignalLaneGroups94::LeftPolygonDelay(int g, double vL, double X, double cycle) {
    const LaneGroupWorkRecord& w = W(g);
    double gq = gq_, gu = gu_;
    // v and s are per second. Demand above capacity (X > 1) is scaled down to capacity.
    const double v = vL / (std::max(X, 1.0) * 3600);
    const double s = w.SaturationFlow / 3600;
    const double gg = w.GreenTime;
    // gu is raised to 4, and gq shrinks by the same amount. Example: gq 10 and gu 2 become gq 8
    // and gu 4.
    if (gu < 4) {
        gq = gq + gu - 4;
        gu = 4;
    }
    const double su = sp_ * (gq + gu) / (3600 * gu);
    // The red left after the protected green, gq and gu is cycle - gg - gq - gu.
    return QueuePolygonDelay(v, s, su, gg, gq, gu, cycle - gg - gq - gu, cycle, p_.StoppedFactor);
}

void SignalLaneGroups94::AddSpeedChangeDelays(double cycle, bool freeFlow) {
    auto& d = call_.LaneGroupDelay;
    for (int g = 1; g <= count_; ++g) {
        const auto G = I(g);
        const LaneGroupWorkRecord& w = W(g);
        // A group without green gets zero delay.
        if (w.GreenTime <= 0) {
            d[G] = 0;
            continue;
        }
        // u is capped at 1.
        const double u = std::min(1.0, p_.ArrivalTypeRow4[I(ArrivalTypeIndex(A(g).Progression))]);
        const double lambda = w.GreenTime / cycle;
        const double Xs = freeFlow ? 0.0 : std::min(w.VolumeToCapacity, 1.0);
        // Example: u 0.8, lambda 0.5 and Xs 0.9 give PS = 0.6 / 0.64 = 0.9375.
        const double PS = Quot(1 - u * lambda, 1 - u * Xs * lambda);
        // Lefts count as stopping in full; the rest of the volume stops in share PS.
        d[G] = Finite(d[G] + call_.SpeedChangeDelay[G] * (PL_[G] + (1 - PL_[G]) * PS));
    }
}

void SignalLaneGroups94::AccumulateDelays(bool penalties) {
    const auto& d = call_.LaneGroupDelay;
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
        // Volume-weighted, falling back to 2:1 when both volumes are zero. Example: own 600, L
        // 200, delays 20 and 40 give (12000 + 8000) / 800 = 25, times f_.
        a.Delay += wsum > 0 ? f_ * (own * d[I(g)] + L(l) * d[I(l)]) / wsum : f_ * (2 * d[I(g)] + d[I(l)]) / 3;
        if (penalties) {
            a.DelayL += f_ * d[I(l)];
            a.DelayTR += f_ * d[I(g)];
        }
    }
}

}  // namespace kez
