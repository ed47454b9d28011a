// The intersection-delay steps that the writers of loaded networks call, and what
// path building needs of them: the name of the left-turn penalty file written for
// an interval. The driver is in intersection_delays.cpp, the ramps in ramp_delay.cpp.
#pragma once

#include <string>

namespace kez {

struct Context;

// Control delays of every intersection record of the interval, hour by hour. Only the
// ordinary call (neither free-flow nor perturbed) writes the reports and the
// left-turn penalty file and sets DelayDetailsWritten; a free-flow call moves no
// left-turn delay out of the link delay. Errors stop the run.
void ComputeIntersectionDelays(Context& ctx, int interval, bool freeFlow, int perturbation);
// Average delay in minutes that a ramp meter adds to one direction of a metered ramp:
// `volume` vehicles of the period (times `intervalFactor` per hour) plus the base
// volume, against the meter's `capacity` (RampOneLaneCapacity or
// RampTwoLaneCapacity), weighted over the hours with traffic; 0 without such hours.
// Stops the run (and gives 0) when a ramp key cannot be used.
double AverageRampDelay(Context& ctx, double volume, double capacity, double speed, double baseVolume, double hvShare,
                        double hvPce, bool oneLane, double intervalFactor, double speedChangeHVShare);

// "LeftPenalty" + interval + ".tmp" in the temporary folder (interval 1 in a run
// without time intervals). Each penalised left turn is one record of six lines:
// node; "2"; approach link; link turned onto; "0 " + penalty in minutes (default real form); "0 0".
std::string LeftPenaltyFileName(const std::string& TempFolder, int Interval);

}  // namespace kez
