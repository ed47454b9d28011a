// What the stop, yield and roundabout methods share: the gap-acceptance
// capacities and delay curves, lane counts, the approach lookups of a record, and
// the combinations of movements in shared lanes. Capacities are vehicles per
// hour, gaps and follow-up times seconds, delays seconds per vehicle.
#pragma once

#include <initializer_list>
#include <vector>

#include "model/model_state.h"

namespace kez {

// ---- Approach codes ----

// '1', '2', '3', 'R' (stop), 'Y', 'y' (yield), 'O', 'o' (roundabout).
bool IsSignedCode(char code);
bool IsStopCode(char code);        // '1', '2', '3', 'R'
bool IsYieldCode(char code);       // 'Y', 'y'
bool IsRoundaboutCode(char code);  // 'O', 'o'
// Codes whose right turns do not conflict with the minor movements.
bool RightTurnsFree(char code);  // 'G', 'H', 'J', 'K', 'N', 'V', 'W', 'Z'
// Codes whose major left turns have a lane of their own.
bool LeftTurnLane(char code);  // 'D', 'E', 'F', 'G', 'H', 'J', 'N', 'W', 'Z'

// ---- Lanes and lookups ----

// saturation / oneLane rounded, halves to even, at least 1.
int LaneCount(double saturation, double oneLane);
// The approach on the left of approach k: the first j (1..n) whose ImmRight is k's
// approach link; 0 when none.
int ApproachOnLeft(const IntersectionRecord& r, int n, int k);
// The first j (1..n) whose first Opposing value is k's approach link (and, with
// `onlyOf`, for which onlyOf[j] holds); 0 when none.
int OpposedBy(const IntersectionRecord& r, int n, int k, const std::vector<char>* onlyOf = nullptr);

// ---- Capacities and delays ----

// 3600 / tf x e^-(vc (tc - tf / 2) / 3600), at least F; F when the exponent is beyond 80.
double PotentialCapacity(double vc, double tc, double tf, double F);
// The exponential form with the follow-up time (tc + 1) / 2: F when its exponents pass
// 80; 7200 / (tc + 1) without the floor at no conflicting flow.
double PotentialCapacity1985(double vc, double tc, double F);
// The impedance of a flow v against capacity c: 1 at no flow, 0 at capacity, the
// circle through (0, 1) and (1, 0) between.
double Impedance1985(double v, double c);
// Reserve-capacity delay: 3600 / (c - v) below 90 % of capacity, its straight
// continuation above; 3600 when c is at most 1.
double StopDelay1985(double v, double c);
// Control delay of flow v at capacity c over an analysis period of T hours.
double ControlDelay(double v, double c, double T);
// The rank-4 impedance of a rank-3 queue-free probability p.
double AdjustRank4Impedance(double p);

// ---- Shared lanes ----

struct LaneMovement {
    double volume;
    double capacity;
    double weight = 1;  // its share of the lane when no movement has volume
};
// The capacity of a lane shared by the movements: their volume over the sum of
// volume / capacity; with no volume, the sum of weights over the sum of weight /
// capacity.
double SharedLaneCapacity(std::initializer_list<LaneMovement> movements);

struct LaneDelay {
    double delay;
    double volume;
    double weight = 1;  // its share when no lane has volume
};
// The volume-weighted delay of the lanes; with no volume, weighted by `weight`.
double WeightedDelay(std::initializer_list<LaneDelay> lanes);

// The share of the through traffic in the right-hand lane of a two-lane minor
// approach: cT (L / cT + T / cT - R / cR) / (2 T), within 0..1, 0 without through
// traffic. With `leftInOwnLane` the left turns do not enter it (three lanes).
double RightLaneThroughShare(double T, double L, double R, double cT, double cR, bool leftInOwnLane);

}  // namespace kez
