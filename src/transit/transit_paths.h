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
// the trips among the links of the multipath set. The candidates are kept in a
// list whose positions break ties of equal labels; a heap keyed by (label,
// position) picks the winner the scan of that list would pick.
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
    // The candidate list: `Append` adds a node at the next position; `Improved`
    // tells that a candidate's label went down (its position stays).
    void Append(int v);
    void Improved(int v);
    // The winner of the candidates: the least label below 99999, ties to the
    // lowest list position; 0 when there is none. The previous winner leaves its
    // position first, and the list's last entry takes it.
    int TakeBest();
    bool Before(int a, int b) const;
    void SiftUp(std::size_t i);
    void SiftDown(std::size_t i);

    const TransitNetwork& net_;
    const ParameterStore& p_;
    std::vector<char> candidate_, oneWay_;
    std::vector<int> list_;      // node at each list position, [1..count]
    std::vector<int> position_;  // list position of each node, 0 when not listed
    int count_ = 0;
    int leaving_ = 0;            // the last winner's position, emptied at the next selection
    // A binary heap of the listed candidates keyed by (label, position).
    std::vector<int> heap_;
    std::vector<std::size_t> heapIndex_;  // [node], index in heap_ + 1, 0 when not in it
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
