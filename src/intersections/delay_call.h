// The working state of one call of the intersection delay step: the scratch
// record's per-lane-group arrays, the per-node work records of the signals, the
// all-way wait values in hours and the report files. The driver builds one for
// each call and hands it to every method; nothing of it survives the call.
#pragma once

#include <array>
#include <vector>

#include "model/model_state.h"
#include "model/network/network_files.h"

namespace kez {

struct Context;

// What the signal methods work out for one lane group of a signalized node, and
// the left-turn targets the driver reads for the penalties.
struct LaneGroupWorkRecord {
    double VolumeToCapacity = 0;
    double GreenTime = 0;       // seconds
    double SaturationFlow = 0;  // vehicles per hour
    double FlowRatio = 0;       // volume over saturation flow
    double LeftVolume = 0;      // vehicles per hour of the hour
    double PermittedLeftCapacity = 0;
    int LaneCount = 0;
    char LaneCode = 0;
    char ProtectedLeft = 0;
    int ParentGroup = 0;
    int LeftGroup = 0;
    // Left-turn target links of the approach, in the order of "Turns.tmp" (the
    // target count is their number).
    std::vector<int> LeftTargets;
    int UTurnLink = 0;
};

// The fourteen all-way wait keys, in hours.
struct AllWayWaitHours {
    double UnitWait = 0, SRightWait = 0, SLeftWait = 0, SLaneWait = 0, OppLaneWait1 = 0, OppLaneWait2 = 0,
           CAddUnitS = 0, CAddUnitE = 0, CAddUnit2 = 0, CAddUnit3 = 0, OSRightWait = 0, OSLeftWait = 0,
           MoveUpBase = 0, MoveUpLane = 0;
};

struct DelayCall {
    DelayCall(Context& context, int interval, bool freeFlow, int perturbation);

    Context& ctx;
    const int interval;
    const bool freeFlow;
    const int perturbation;
    // Neither free-flow nor perturbed: the call that writes reports and penalties.
    bool Ordinary() const { return !freeFlow && perturbation == 0; }

    // The node whose intersection is in the scratch record (the detail of the
    // methods' fatal errors).
    int CurrentNode = 0;
    int AnalysedHourCount = 0;

    // By lane group 1.. of the scratch record, sized by SizeScratchArrays.
    std::vector<double> SpeedChangeDelay;      // seconds
    std::vector<double> LaneGroupDelay;        // the hour's delay, seconds per vehicle
    std::vector<double> AllWayServiceTime;     // hours per vehicle
    std::vector<double> MajorLeftCapacity;     // vehicles per hour
    std::vector<double> MinorRightCapacity;
    std::vector<double> MinorThroughCapacity;
    std::vector<double> MinorLeftCapacity;

    // Work records by node (1..), records 1.. of a node; empty where the node has no block.
    std::vector<std::vector<LaneGroupWorkRecord>> LaneGroupWork;

    AllWayWaitHours waits;

    // Reports of one analysed hour in an ordinary call with DelayInfo 'Y'.
    bool reportFlag = false;
    bool filesOpen = false;
    WorkFile allWayReport, someWayReport, signalReport;

    IntersectionRecord& Scratch() const;
    // HourFractions[hour] of the period.
    double HourFraction(int hour) const;
    // Every per-lane-group array holds at least lane groups 1..groups.
    void SizeScratchArrays(int groups);
    bool HasWorkBlock(int node) const;
    std::vector<LaneGroupWorkRecord>& WorkBlock(int node);
};

}  // namespace kez
