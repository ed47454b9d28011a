// What the writers of loaded networks keep between their calls and passes: the hour
// fractions of the period, the count-range statistics the reports read, the demand
// values of the pass they take in, and the services of the other subsystems they
// call (a table, so that tests can put recorders in its place).
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace kez {

struct Context;

inline constexpr int kCountRangeCount = 24;

// Error statistics of the loaded volumes against the ground counts, by count range 1..24.
struct CountRangeStatistics {
    std::array<double, 25> RangeObservations{}, RangeSquaredError{}, RangeCountTotal{}, RangeVolumeTotal{},
        RangeRMSE{};
    std::array<int, 25> RangeLinkCount{};
};

// Vehicle-minutes by time ratio in tenths (10..100) and functional class (0..13).
using TimeRatioTable = std::array<std::array<double, 14>, 101>;
// Vehicle distance or vehicle-minutes by functional class (0..13).
using ClassTotals = std::array<double, 14>;

// What the demand steps of the pass leave for the loaded network and its hour
// factors (filled by distribution, the mode split and the user trip tables). The
// hour factors read the hour rates and the auto period from the demand state itself.
struct LoadedNetworkDemand {
    // Intrazonal trips of zone k (1-based), zones in the order of their node records.
    std::vector<double> IntrazonalTrips;
    // Vehicle trips of the period by purpose 0..7, direct and reverse.
    std::array<double, 8> VehicleTripsDirect{}, VehicleTripsReverse{};
    // A user trip table replaced the trip table.
    bool UserTripTableRead = false;
};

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
    // Share of the period's traffic in each hour of the day (0 outside the period).
    // The class factors beside them are PassState::VolHourClassFactors.
    std::array<double, 24> HourFractions{};
    CountRangeStatistics counts;
    LoadedNetworkDemand demand;
    NetworkWriterServices services;
};

}  // namespace kez
