// What the writers of loaded networks keep between their calls and passes: the
// services of the other subsystems they call (a table, so that tests can put
// recorders in its place). The hour fractions, count-range statistics and demand
// values they share with other steps are in the model state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/model_state.h"

namespace kez {

struct Context;

// The services of the delay, report and refinement subsystems that the writers of
// loaded networks and the averaging call. A fresh table holds the program's own.
struct NetworkWriterServices {
    NetworkWriterServices();

    std::function<void(Context&, int interval, bool freeFlow, int perturbation)> ComputeIntersectionDelays;
    std::function<double(Context&, double volume, double capacity, double speed, double baseVolume, double hvShare,
                         double hvPce, bool oneLane, double intervalFactor, double speedChangeHVShare)>
        AverageRampDelay;
    std::function<void(Context&)> ClearEmissions;
    std::function<void(Context&, double length, double minutes, double volume, int functionalClass, int vehicleClass)>
        AddLinkEmissions;
    std::function<void(Context&, const TimeRatioTable& table, int interval)> WriteTimeRatioReport;
    std::function<void(Context&, const ClassTotals& distance, const ClassTotals& minutes, double connectorDistance,
                       double connectorMinutes, int interval)>
        WriteMOEReport;
    std::function<void(Context&, int interval)> WriteLinkRMSE;
    std::function<void(Context&, std::vector<bool>& flags, int interval)> ReadSplitLinks;
    // The labelled movement report of the interval from its averaged movement file.
    std::function<void(Context&, int interval)> WriteMovementReport;
};

struct LoadedNetworkState {
    NetworkWriterServices services;
};

}  // namespace kez
