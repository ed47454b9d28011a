// Project folders of the public TNTP networks for whole runs: the network as a
// network file of the plain layout, the parameters of an equilibrium run, the
// file's trips as the demand of every pass, and the measures of an assignment
// (the loads of a written network and its relative gap).
//
// The arcs become links in arc order (times and free-flow times the arcs' free-flow
// times, their capacities): an arc and its opposite one two-way link when they
// have the same capacity and free-flow time, else one-way links. All nodes sit
// at (0, 0): lengths are 0 and no time is made up from a speed. When the zones
// may be passed through, each zone gets a centroid of its own (node nodes + k)
// joined to node k by a timeless connector, after the arcs' links; otherwise
// the zone nodes are the centroids and their arcs connectors, which keep their
// times.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tntp_network.h"

namespace kez {
struct Context;
struct ModelSteps;
struct PassSteps;
struct ParameterStore;
}  // namespace kez

namespace kez::bench {

using TripMatrix = std::vector<std::vector<double>>;  // [origin][destination], 1..zones

// The network file's text; the period is the single hour `hour` (start = end).
// `zoneLabel`, when given, labels the centroid of each zone 1..zones.
std::string TntpNetworkFileText(const TntpNetwork& net, double hour = 7,
                                const std::function<std::string(int)>& zoneLabel = {});

// Defaults, then the settings of an equilibrium run of `passes` passes on the
// network file `networkFile` of the project: one class, BPR times (0.15, power
// 4) on every functional class, StepSize 1, SecondWayAdd 0, no turn penalties,
// no transit, land use or refinement, the loaded network written.
void SetEquilibriumParameters(ParameterStore& p, const std::string& networkFile, int passes,
                              double incrementalExponent);

// Every pass takes `trips` as its vehicle trip table: generation does nothing and
// distribution puts the trips into TripTable; no purpose uses transit. `adjust`
// (e.g. timers around steps) changes the pass's step table before every pass.
// `trips` must outlive the steps.
void UseFixedDemand(ModelSteps& steps, const TripMatrix& trips,
                    const std::function<void(PassSteps&)>& adjust = {});

// The arcs' times and volumes of a written network file; false when it cannot be read.
struct ArcLoads {
    std::vector<double> time, volume;  // by arc
};
bool ReadArcLoads(const std::string& path, const TntpNetwork& net, ArcLoads& loads);

// The relative gap of the loads: (sum of volume x time - sum of trips x shortest
// time) / sum of volume x time, shortest times by a node Dijkstra on the written
// times (zones not passed through unless the network allows it). `shortest` gets
// the sum of trips x shortest time.
double RelativeGap(const TntpNetwork& net, const TripMatrix& trips, const ArcLoads& loads, double* shortest = nullptr);

}  // namespace kez::bench
