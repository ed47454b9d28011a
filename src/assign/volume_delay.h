// Link travel time of one direction of a loaded link by the volume-delay function
// of its functional class, and the vehicle-minutes of the time-ratio report.
#pragma once

#include "assign/network/loaded_network_state.h"
#include "model/model_state.h"

namespace kez {

struct Context;

// The call in hand: the interval, a free-flow call (no volumes), the functional class
// 0..13 of the link being copied.
struct TimingCall {
    int interval = 1;
    bool freeFlow = false;
    int functionalClass = 6;
};

// One direction of a link: for A to B the link's B node and time A to B, for B to A
// the A node and time B to A. Volumes in vehicles of the interval, capacities in
// passenger cars per hour, times in minutes.
struct DirectionLoad {
    int link = 0;
    int endNode = 0;
    double previousTime = 0;
    double volume = 0;
    double capacity = 0;
    double freeFlowTime = 0;
    double baseVolume = 0;
    double hvProportion = 0;   // heavy-vehicle proportion of the class-1 volume
    double pce = 0;            // passenger-car equivalent of the link (0: none given)
    double capacityChange = 0;
    int firstInterval = 0, lastInterval = 0;
    double classHVShare = 0, classPce = 0, classVolume = 0;  // of the lettered classes
    double addedCapacity = 0;
};

// The congested time: t0 + F + h VCMultiplier t0 (Q/C)^VCExponent, smoothed with the
// previous time by StepSize, where Q is the hourly passenger-car flow, F the first
// pass's intersection delay of the approach (minutes) and h the class's hour factor.
// No flow gives t0 + F unsmoothed; a capacity not above 0 keeps the previous time.
// `extraDelay` gets the approach delay that left-turn penalties took out of the link
// (minutes; 0 unless the first pass found the approach). A congestion exponent above
// 80 stops the run with message 200; given `excessive`, the message's number goes
// there instead and the run goes on (a worker's link, shown later in link order).
double LinkTravelTime(Context& ctx, const TimingCall& call, const DirectionLoad& load, double& extraDelay,
                      int* excessive = nullptr);

// The time of the network update after averaging: the same function without
// smoothing, with the approach delay on every pass, the interval's hour factor only
// with time intervals, and message 6 for too large a volume/capacity term. A link
// number 0 has no approach delay; a direction without positive capacity keeps its time.
double AveragedLinkTime(Context& ctx, const TimingCall& call, const DirectionLoad& load, double& extraDelay,
                        int* excessive = nullptr);

// Adds the link's vehicle-minutes to the table by its ratio of loaded to free-flow
// time (tenths 10..100, clipped); nothing when the free-flow time is 0.
void AddTimeRatioVolume(TimeRatioTable& table, double freeFlowTime, double timeAB, double volumeAB, double timeBA,
                        double volumeBA, int functionalClass);

}  // namespace kez
