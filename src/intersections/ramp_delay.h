// Metered ramps: the delay a ramp meter adds to one direction of a metered ramp
// link (AverageRampDelay, declared with the other services in
// intersections_services.h), hour by hour with the hour fractions: the queue delay
// (stochastic at low demand, deterministic above the meter's throughput, a
// straight-line mix between), the meter's red wait and the speed change.
#pragma once

namespace kez {

struct Context;

// The meter of the call in hand (the arguments of AverageRampDelay that an hour needs).
struct RampMeter {
    double capacity = 0;  // veh/h
    double speed = 0;     // mph; 0 means SystemSpeed
    bool oneLane = true;
    double speedChangeHVShare = 0;
};

// The keys the formulas divide by; false after the stop naming the first bad one.
bool CheckRampKeys(Context& ctx, const RampMeter& meter);
// Minutes per vehicle for an hour's equivalent volume x (veh/h).
double RampDelayForHour(const Context& ctx, const RampMeter& meter, double x);

}  // namespace kez
