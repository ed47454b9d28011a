// The closed formulas of the signalized methods: through-car equivalents of
// permitted lefts, the heavy-vehicle factor, the progression factor, the
// incremental-delay calibration and upstream filtering, and the incremental delay.
// Each is guarded so that no division by zero gives a value that is not a number.
//
// The symbols, here and in the editions (signal_1985, signal_1994, signal_2000,
// signal_lane_groups, signal_network_pass):
//   v, V        flow of a lane group (veh/h of the hour); L, T, R its left, through
//               and right turns; vo the opposing flow, capped at vmax (veh/h)
//   s0          base saturation flow of a group, all its lanes (veh/h of green)
//   s, sr, sp   saturation flow: final, rough (first estimate), permitted-left (veh/h)
//   s1, h       base saturation flow per second (veh/s) and its headway h = 1/s1 (s)
//   N, No       lanes of the group, of the opposing group
//   C, Cp       cycle length: the node's, the computed (actuated) one (s)
//   G, g, gg    effective green of the group (s); G0 the green a permitted left may
//               use; tL the lost time at its start; lost the lost time of the cycle
//   lambda      green ratio g / C
//   y, Y        flow ratio v / s of a group, sum of the critical groups' y
//   c           capacity s lambda (veh/h)
//   X           degree of saturation v / c (volume to capacity); Xs, Xp, Xe its
//               capped, permitted-part and powered forms
//   d1          uniform delay (s/veh): 0.5 C (1 - lambda)^2 / (1 - lambda min(X, 1)),
//               or the queue polygon of a protected-plus-permitted left
//   d2          incremental (overflow) delay over the analysis period T (s/veh)
//   T           analysis period (h)
//   k, I        incremental-delay calibration and upstream filtering (no unit)
//   UE          unit extension of an actuated phase (s)
//   PF          progression factor on d1, from the arrival type (1..6) with the
//               platoon ratio R_p (ArrivalTypeRow2) and f_PA (ArrivalTypeRow1)
//   PS          share of the speed-change delay a group's vehicles incur by stopping
//   PL, PLp     share of left turns in the group, and in its own lane
//   fm          left-lane factor on s0 of the lane the permitted lefts use
//   fHV, f      heavy-vehicle factor; f also the hour fraction of the period
//   EL1, EL2    through-car equivalents of a permitted left: against opposing flow,
//               and behind a single opposing lane in the blocked green
//   gf, gq, gu  parts of the permitted green (s): before the first left arrives,
//               blocked by the opposing queue, unsaturated rest
//   LTC, volc   lefts a cycle; opposing flow a lane and cycle (veh)
//   qro         red (queue) share of the opposing group
//   e, eo       lefts beyond the permitted capacity (veh/h): the group's, the
//               opposing group's
//   stoppedFactor  the StoppedFactor key the delays are divided by (no unit)
// Delays are seconds per vehicle; an approach's delay is added times f.
#pragma once

#include <vector>

namespace kez {

struct ParameterStore;
struct LaneGroupRecord;
struct LaneGroupWorkRecord;

// Arrival type '1'..'6' as the index of the arrival-type rows; another character
// is taken as random arrivals (type 3).
int ArrivalTypeIndex(char progression);

// The tabulated equivalent of a permitted left against opposing flow v (veh/h),
// interpolated between the opposing-flow points; a whether the intersection has a
// protected left, b whether the lane code is one with an exclusive left lane,
// opposingLanes 1..3 (more take the three-lane row).
double LeftTurnEquivalent(const ParameterStore& p, double v, int a, int b, int opposingLanes);
// The gap-acceptance equivalent of a permitted left against opposing flow vo
// spread over opposingLanes lanes.
double LeftTurnEquivalent2000(const ParameterStore& p, double vo, bool exclusive, int opposingLanes);
// 1 / (1 + share (pce - 1)).
double HeavyVehicleFactor(double share, double pce);
// PF = (1 - P) f_PA / (1 - lambda), P = min(1, R_p lambda), not below 0 and at most
// 1 for arrival types 3 to 6; a green filling the cycle (lambda 1) gives 1.
double ProgressionFactor(const ParameterStore& p, char progression, double lambda);
// Uniform delay 0.5 C (1 - lambda)^2 / (1 - lambda min(X, 1)); 0 where the divisor is 0.
double UniformDelay(double cycle, double lambda, double X);
// The calibration k of the incremental delay for degree of saturation X and unit
// extension UE (0: pretimed).
double IncrementalDelayCalibration(const ParameterStore& p, double X, double UE);
// I from the degree of saturation of the upstream movement (negative: none).
double UpstreamFilteringFromX(const ParameterStore& p, double Xu);
// 900 T (X - 1 + sqrt((X - 1)^2 + 8 k I X / (T c))) / stoppedFactor.
double IncrementalDelay(double T, double X, double k, double I, double c, double stoppedFactor);
// Actuated phase values of one group: arrival rate q (veh/s), headway Delta,
// bunching b; maximum allowable headway from unit extension, detector and jam
// lengths (ft) and speed (mph).
struct ActuatedArrivals {
    double a = 0, phi = 0, lambda = 0;
};
ActuatedArrivals ActuatedArrivalValues(double q, double Delta, double b);
double MaximumAllowableHeadway(double UE, double detector, double jam, double mphToFps, double speed);
double ExtensionProbability(double Phi, double Lambda, double MAH, double Delta);

// Greens of a cycle split by critical flow ratios: in each phase slot the group with
// the largest timing ratio y (the later one on ties) is critical; protected left
// groups get min(y / Y (C - L), y C + extension) first, the other critical groups
// share what is left by y; with no flow at all the critical groups share C - L
// equally. Every group of a slot gets its critical group's green.
struct SplitGroup {
    int throughCode = 0;
    double y = 0;
    bool protectedLeft = false;
};
std::vector<double> SplitCycle(const std::vector<SplitGroup>& groups, double cycle, double lost, double extension);

// The uniform delay of a protected-plus-permitted left from its queue polygon: v
// the arrivals, s the protected and su the permitted saturation flow (vehicles per
// second), g the protected green, gq and gu the blocked and unsaturated parts of
// the permitted green, r the red, cycle C and the stopped-delay factor. Three
// shapes: the queue clears in the permitted green and again in the protected one
// (x1 <= 1, x2 < 1); it clears in the permitted green only (x1 <= 1, x2 >= 1: at
// x2 = 1 exactly the second shape); it never clears in the permitted green
// (x1 > 1, or su <= v).
double QueuePolygonDelay(double v, double s, double su, double g, double gq, double gu, double r, double cycle,
                         double stoppedFactor);

// ---- The permitted-left procedure (1994 and 2000-10) ----
// gf: the green (s) before the first left arrives, from the lefts a cycle LTC of
// the green Gf, less the lost time tL; the multi-lane row of the keys for a group
// of several lanes.
double FirstLeftGreen(const ParameterStore& p, double Gf, double tL, double LTC, bool multiLane);
// gq: the green (s) the opposing queue blocks, from the opposing flow a lane and
// cycle volc, its red share qro and green go, less tL, within 0..G0; the
// queue-service form against several opposing lanes, the fitted power curve
// against one.
double OpposingQueueGreen(const ParameterStore& p, bool severalOpposingLanes, double volc, double qro, double go,
                          double tL, double G0);
// EL2: the through-car equivalent of a left in the blocked green gq - gf (after
// gf) behind a single opposing lane whose left share is PLTo; at least 1.
double SneakerEquivalent(double gq, double gf, double h, double PLTo);
// fm: the left-lane factor, (gf + gu / (1 + PL (EL1 - 1))) / G0 against several
// opposing lanes, with the blocked green at EL2 added against one; 1 above 1 or
// without lefts, at least h (1 + PL) / G0, doubled or tripled for a double or
// triple left lane, 0 when not a number.
double LeftLaneFactor(bool severalOpposingLanes, double gf, double gq, double gu, double G0, double PL, double EL1,
                      double EL2, double h, bool doubleLeft, bool tripleLeft);

// ---- Left turns split off into a lane group of their own ----
// The split-off group of an approach is numbered after the node's groups; its
// approach is the parent's plus this offset.
constexpr int kSplitGroupOffset = 32000000;

// The new group's record: empty but for its approach and phase slot.
void StartLeftGroup(const LaneGroupRecord& parent, LaneGroupRecord& left);
// A protected left against an opposing group whose own protected lefts are eo: the
// new group takes eo of the parent's lefts (all of them when they are fewer).
void TakeOpposedShare(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double eo);
// A permitted left: the new group takes every left; the parent keeps none, no
// permitted capacity and no protected lefts (parentProtected).
void TakeAllLefts(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double& parentProtected);
// The parent's lane code once its lefts have gone: a shared lane 'S' becomes 'H',
// a shared lane with a right lane ('R', 'V') becomes 'I'.
char CodeWithoutLefts(char code);
// The 1994 and 2000-10 split of group lefts and lanes. With a lane of its own
// (ownLane: several lanes, one a left lane) the new group takes the protected
// lefts (codes 'E', 'H', 'I', 'W'), the share the opposing group leaves (eo) or
// every left, and one lane with its part of the saturation flow; without one it is
// lane-less, takes no lefts and has the parent's flow.
void SplitLeftLane(LaneGroupWorkRecord& parent, LaneGroupWorkRecord& left, double& parentSaturation,
                   double& leftSaturation, double& parentProtected, double eo, bool ownLane);
// Each opposing group of the parent (opposing1, opposing2 by group) opposes the new
// group n too, and has it as its second opposing group.
void LinkSplitOpposing(std::vector<LaneGroupRecord>& groups, std::vector<int>& opposing1,
                       std::vector<int>& opposing2, int parent, int n);
// The codes after the split: the new group is an exclusive left lane, protected
// (phase slot + 10 when opposed, arrival type 3) or not; the parent's exclusive
// lane codes lose their left lane ('E' to 'T', 'W' to 'U') and its protection.
void FinishLeftSplit(LaneGroupRecord& parent, LaneGroupRecord& left, LaneGroupWorkRecord& parentWork,
                     LaneGroupWorkRecord& leftWork, bool protectedLeft, bool opposed);

}  // namespace kez
