// The closed formulas of the signalized methods: through-car equivalents of
// permitted lefts, the heavy-vehicle factor, the progression factor, the
// incremental-delay calibration and upstream filtering, and the incremental delay.
// Each is guarded so that no division by zero gives a value that is not a number.
#pragma once

#include <vector>

namespace kez {

struct ParameterStore;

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

}  // namespace kez
