// The lane groups of one signalized node and hour, as the signalized methods
// build them: groups 1..NA are the approaches, NA+1..count the left groups split
// off them. SignalLaneGroups holds what every edition does with them (records,
// lost time, which approaches get a left group); SignalLaneGroups94 adds what the
// 1994 and 2000-10 editions share (opposing groups, rough and de facto passes, the
// protected-left test, the split, the timing loop and the delay accumulation).
// The symbols are those of signal_formulas.h.
#pragma once

#include <cstdint>
#include <vector>

#include "intersections/delay_call.h"

namespace kez {

struct ParameterStore;

class SignalLaneGroups {
protected:
    SignalLaneGroups(DelayCall& call, int hour);
    virtual ~SignalLaneGroups() = default;

    using Size = std::size_t;
    static Size I(int g) { return static_cast<Size>(g); }
    LaneGroupRecord& A(int g) { return r_.App[I(g)]; }
    LaneGroupWorkRecord& W(int g) { return (*w_)[I(g)]; }
    double L(int g) const { return (*w_)[I(g)].LeftVolume; }
    // The stop `message` naming the network file and the node.
    void Fail(std::uint16_t message);
    // "A zero saturation flow rate!" naming the network file, the node and the
    // approach link (a split-off left group its approach's), with the link's label
    // and, when `givenCodes` is not null, the code the approach has in the network,
    // so that the planner sees which approach to recode.
    void FailWithoutSaturationFlow(int g, const std::vector<char>* givenCodes = nullptr);

    // Sizes the scratch record's groups and the node's work records for NA
    // approaches and their left groups, and clears the work records but for the
    // driver's left-turn targets and U-turn link; returns the number of slots (2 NA).
    int StartRecords();
    // vmax = MaxOppose - baseSaturation / MaxPCE, the opposing flow the rough
    // saturation flows stop at; false after the stop that refuses the keys.
    bool OpposingFlowLimit(double baseSaturation);
    // The lost time of the through phases of the approaches; false after the stop
    // for a cycle too short for it.
    bool ThroughLostTime();
    // Adds the lost time of every protected-left phase (slots 11..19) of the groups.
    void LeftPhaseLostTime();
    // Splits off a left group from every approach with a left lane, or protected
    // lefts in a shared lane.
    void SplitOffLeftGroups();
    virtual void SplitOff(int c) = 0;

    DelayCall& call_;
    Context& ctx_;
    const ParameterStore& p_;
    IntersectionRecord& r_;
    std::vector<LaneGroupWorkRecord>* w_ = nullptr;
    const double f_;  // the hour fraction
    int NA_ = 0, count_ = 0;
    double C_ = 0, vmax_ = 0, h_ = 0, lost_ = 0;
    std::vector<char> phase_;  // phase slots 1..19 in use
};

// The 1985 and 1994 lane code of a given code: shared lanes 'S', a single left lane
// 'E' (double or triple marked in dbl, tri), 'W' with a right lane.
char SharedCodeOf85(char given, char& dbl, char& tri);

class SignalLaneGroups94 : public SignalLaneGroups {
protected:
    using SignalLaneGroups::SignalLaneGroups;

    double Volume(int g) const { return L(g) + R_[I(g)] + T_[I(g)]; }
    // Whether the opposing group o has a left group without a lane of its own.
    bool LaneLessLeftOf(int o) {
        const int m = W(o).LeftGroup;
        return m > 0 && W(m).LaneCount == 0;
    }

    // The shared arrays, sized for the slots and cleared.
    void SizeGroupArrays(int slots);
    // opp1, opp2: the groups of the approach's first and second opposing links.
    void FindOpposingGroups();
    // The hour's volumes, lane code and lanes of each approach; an approach with a
    // left lane counts it as one lane more of the same flow.
    void VolumesAndLanes();
    // PL and the rough saturation flows sr, with opposing flows up to vmax.
    void RoughSaturationFlows();
    // Makes the shared lane of an approach that the permitted-left procedure found
    // to be a de facto left lane a left lane; true when one changed.
    bool DefactoLeftLanes();
    // The protected-left test of the multi-lane approaches with a left lane, when
    // some approach has more lefts than two a cycle: marked those whose lefts pass
    // their permitted capacity (e the excess); false when none has that many.
    bool MarkProtectedLefts(std::vector<char>& marked);
    // Splits the left group n off approach c; an opposed protected left takes the
    // part eo the opposing approach leaves, unopposed eoUnopposed. Returns n.
    int SplitOffLeft(int c, double eoUnopposed);
    // A protected left beside a lane-less opposing left runs on in the through
    // phase: the through group's share y is scaled by its part of the pair's greens.
    void ScaleBesideLaneLessLefts();
    // Greens of the cycle by the groups' y, kept as the delay greens too.
    void SplitGreens();
    // The timing passes k = 1..iterations: timing, then saturation flows that the
    // next pass's timing uses; false after a stop.
    bool IterateTiming(int iterations);
    // go: the opposing group's green, with its left group's where this approach's
    // left group has no lane of its own.
    double OpposingGreen(int g, int o);
    // The saturation flow of a group by its case (0..3 opposed, 4 unopposed) and fm.
    double SaturationWithLefts(int kase, int g, int N, double xR) const;
    // The queue-polygon delay of a protected-plus-permitted left group g of flow vL
    // and degree of saturation X, from gq, gu and sp of its last permitted-left pass.
    double LeftPolygonDelay(int g, double vL, double X, double cycle);
    // Adds the speed-change delay times the stop share to each group's delay.
    void AddSpeedChangeDelays(double cycle, bool freeFlow);
    // The approach delays: each approach's own, or weighted by volume with its left
    // group's (and with penalties the left and through-right delays apart).
    void AccumulateDelays(bool penalties);

    virtual void PermittedLeft(int g) = 0;
    virtual bool Time() = 0;
    virtual bool SaturationFlows() = 0;

    int k_ = 0;  // the timing pass, 0 outside the loop
    std::vector<double> s0_, sr_, T_, R_, PL_, e_, green_, y_;
    std::vector<int> opp1_, opp2_;
    std::vector<char> dblL_, triL_, multi_, leftsShare_, rightsShare_, leftLane_, defacto_;
    double fm_ = 1, sp_ = 0, gq_ = 0, gu_ = 0;
};

}  // namespace kez
