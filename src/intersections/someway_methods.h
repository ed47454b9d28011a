// Some-way intersections: nodes where some but not all approaches are signed
// (stop, yield or roundabout entry). Each method works on the scratch record for
// one hour, with SpeedChangeDelay computed: it fills the four capacity arrays and
// LaneGroupDelay of every approach and adds the hour's delay times its hour
// fraction into the lane groups' Delay (and, for the 2000 and 2010 methods with
// left-turn penalties, DelayL and DelayTR).
#pragma once

#include <vector>

#include "model/model_state.h"

namespace kez {

struct Context;
struct DelayCall;

// The 1985 method: speed-adjusted gaps, passenger-car volumes, major-left
// impedances and the reserve-capacity delay curve.
void AnalyseSomeWay1985(DelayCall& call, int hour);
// The 1994 method: potential capacities, rank impedances, control delay.
void AnalyseSomeWay1994(DelayCall& call, int hour);
// The 2000 method (and with `edition2010` the 2010 gaps for six-lane major
// streets): heavy-vehicle gaps, yield and roundabout entries, upstream-signal
// blocking, left-turn and through-right delays kept apart. A free-flow call sees
// no traffic.
void AnalyseSomeWay2000(DelayCall& call, int hour, bool freeFlow, bool edition2010);

// Element k of a per-approach array.
template <class V>
auto& At(V& v, int k) {
    return v[static_cast<std::size_t>(k)];
}

// The working values of the approaches 1..n of the scratch record for one hour.
struct SomeWayApproaches {
    // Flags, lanes (Saturation / OneLaneOfVolume) and the volumes times
    // `volumeShare` of the scratch record's approaches; the call's capacity arrays
    // sized and cleared.
    SomeWayApproaches(DelayCall& call, double volumeShare);

    LaneGroupRecord& G(int k) const { return At(r.App, k); }
    // The most lanes of a major approach, at least 1.
    int MajorLanes() const;
    // Half the right turns of approach j, none where they do not conflict.
    double HalfRight(int j) const;
    // Keeps p0, the queue-free probability of the major left turns of approach k
    // (in a single shared lane, as SharedLaneLeftQueueFree makes it), in p0L and
    // multiplies P by it; false after the stop that refuses S5 or S6.
    bool KeepMajorLeftQueueFree(Context& ctx, int k, double p0, double& P);
    // The minor approach opposing minor approach k (0: none) and its through and
    // right queue-free probabilities (left at 1 without one).
    int OpposingMinor(int k, double& through, double& right);

    IntersectionRecord& r;
    const int n;
    std::vector<char> minor;        // signed
    std::vector<int> lanes;         // from the saturation flow
    std::vector<int> left;          // the approach on the left of a minor approach
    std::vector<double> R, T, L;    // the hour's right, through and left volumes
    std::vector<double> p0R, p0T, p0L;  // queue-free probabilities
};

// The queue-free probability p0 of a major left turn that shares the approach's
// single lane with T through and R right turns (saturation flows S5, S6). When the
// lane is saturated by them, p0 becomes 0 if the approach has left turns (p0 below
// 1) and stays 1 otherwise.
double SharedLaneLeftQueueFree(double p0, double T, double R, double S5, double S6);

// The delay a major approach's left turns L add to its delay (with T through and R
// right turns): their share of the approach times the speed-change delay scd plus
// their own delay, times the hour fraction f; nothing without left turns.
void AddMajorLeftDelay(LaneGroupRecord& g, double T, double L, double R, double scd, double leftDelay, double f);

// A two-lane minor approach: the right-hand lane carries the right turns R and the
// share s of the through traffic T (volume A, capacity cA), the left-hand lane the
// left turns L and the rest (volume B).
struct MinorLanePair {
    double s, A, B, cA;
};
MinorLanePair SplitMinorLanes(double T, double L, double R, double cT, double cR, bool leftInOwnLane);
// The left-hand lane's capacity: its through share at cT with the left turns, which
// run at cT too when the lane has traffic and at cL when it has none.
double LeftHandLaneCapacity(const MinorLanePair& lanes, double T, double L, double cT, double cL);

}  // namespace kez
