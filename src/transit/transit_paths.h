// Multipath transit trees, the zone-to-zone transit impedances (step 1) and the
// loading of the transit trips on the same trees (step 2), on worker threads.
#pragma once

#include <cstdint>
#include <vector>

#include "transit/transit_network.h"

namespace kez {

struct Context;
struct ParameterStore;

// One worker's tree: labels are costs of travel to the root stop; weights split
// the trips among the links of the multipath set.
class TransitTree {
public:
    TransitTree(const TransitNetwork& net, const ParameterStore& params);

    // Reset and grow the tree rooted at `root`.
    void Build(int root);
    // Waits at the boarding stops of the nodes read from the file.
    void AddStopWaits(int root);

    std::vector<double> label;   // [node], 99999 = no path
    std::vector<double> weight;  // [link]
    std::vector<int> order;      // settled nodes in settling order
    std::vector<char> settled;

private:
    void Expand(int u);
    int SettleNext();
    double SplitWeight(double d) const;

    const TransitNetwork& net_;
    const ParameterStore& p_;
    std::vector<char> candidate_, oneWay_;
    std::vector<int> list_;  // candidate list, [1..count]
    int count_ = 0;
};

// Results of the loading, whole-network sums.
struct TransitLoads {
    std::vector<double> VolumeAB, VolumeBA;  // [link]
    double TripsAssigned = 0;
    double TotalRouteRiders = 0;
    double RevenueRouteRiders = 0;
};

// Step 1: impedances into "TTimes.tmp", "Splits.tmp" and ("Disutilities") "TranDis.bin".
// Step 2: "TranTrip.tmp" loaded and the ridership files written.
void RunTransitPathStep(Context& ctx, TransitNetwork& net, int mode);

// The output files (their formats are the system's own).
void WriteTransitTimes(Context& ctx, const TransitNetwork& net, const std::vector<std::int16_t>& rows);
void WriteTransitSplits(Context& ctx, const TransitNetwork& net);
void WriteTransitResults(Context& ctx, const TransitNetwork& net, const TransitLoads& loads);
bool WriteRouteRidership(Context& ctx, const TransitNetwork& net, TransitLoads& loads);
void WriteSystemStatistics(Context& ctx, const TransitLoads& loads);
// The labelled reports that replace the work files.
void ReportTransitLinkLoads(Context& ctx);
void ReportTransferAndStationVolumes(Context& ctx);

}  // namespace kez
