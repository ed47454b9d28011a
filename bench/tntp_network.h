// Public test networks in the TNTP layouts (".tntp" files and the "_net.txt"
// files of the tap-b collection) turned into the model's network tables, for the
// benchmarks of path building, loading and equilibrium.
//
// Arcs are directed. In the tables, two opposite arcs between the same nodes
// become one two-way link (A to B the first arc, B to A the second); an arc
// without an opposite becomes a one-way link. Zones are centroids: paths end at
// them and never pass through them. When the network's zones may not be passed
// through (first through node above the zones), the zone nodes 1..zones are the
// centroids and their arcs become connectors (closed, time 99999, in a direction
// without an arc). Otherwise the zone nodes stay intersections, and each zone
// gets a centroid of its own, node nodes + k, joined to node k by a connector of
// time and length 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kez {
struct Context;
}

namespace kez::bench {

struct TntpArc {
    int from = 0;
    int to = 0;
    double capacity = 0;
    double length = 0;
    double freeFlowTime = 0;
    double b = 0;  // BPR multiplier
    double power = 0;
    double speed = 0;
    double toll = 0;
    int type = 0;
};

struct TntpNetwork {
    int zones = 0;
    int nodes = 0;
    int firstThroughNode = 1;
    double tollFactor = 0;      // from the metadata of the "_net.txt" layout, else 0
    double distanceFactor = 0;
    std::vector<TntpArc> arcs;
    // Node coordinates [1..nodes] from a node file (0 without one).
    std::vector<int> x, y;
};

// The folder of the public networks: $KEZ_TNTP_DIR, else <source>/../shared/data/tntp.
std::string TntpFolder();

// Reads a network file of either layout; throws std::runtime_error on a malformed file.
TntpNetwork ReadTntpNetwork(const std::string& path);
// The network of `file` (and its node file, when given) under TntpFolder(), read
// once per process; null when it cannot be read.
const TntpNetwork* CachedTntpNetwork(const std::string& file, const std::string& nodeFile = "");

// The plain baseline of the benchmarks: the arcs in forward-star order and a
// binary-heap node Dijkstra over them, zones not passed through.
struct ForwardStar {
    int nodes = 0, zones = 0;
    std::vector<int> first;  // [node 1..nodes + 1]: the node's first arc
    std::vector<int> head, tail;
    std::vector<double> cost;  // free-flow times
};
ForwardStar BuildForwardStar(const TntpNetwork& net);
// The tree of `origin`: dist and, when given, the arc reaching each node (-1: none),
// both sized nodes + 1. Returns the number of nodes settled.
std::int64_t HeapDijkstra(const ForwardStar& g, int origin, std::vector<double>& dist, std::vector<int>* arcIn);
// The trips of a trips file: [origin][destination], both 1..zones, in vehicles;
// throws std::runtime_error on a malformed file or a zone outside 1..zones.
std::vector<std::vector<double>> ReadTntpTrips(const std::string& path, int zones);

// The trips of the benchmarks' dense demand: 1 + (o + d) mod 3 for every pair.
inline float DensePairTrips(int o, int d) { return static_cast<float>(1 + (o + d) % 3); }

// The plain baseline of a pass: a HeapDijkstra tree per origin (free-flow times)
// and all-or-nothing loading of `trips` (every pair o != d) into `volume` (by
// forward-star arc) in memory on one thread.
void BaselineTreesAndLoading(const TntpNetwork& net, const ForwardStar& graph,
                             const std::function<float(int o, int d)>& trips, std::vector<double>& volume);
// The same on `threads` threads: origins claimed one at a time, each thread
// loading into volumes of its own, added in thread order at the end.
void BaselineTreesAndLoadingOn(const TntpNetwork& net, const ForwardStar& graph,
                               const std::function<float(int o, int d)>& trips, std::vector<double>& volume,
                               int threads);
// The trees alone: a HeapDijkstra tree with its arcs per origin, one thread.
// Returns the nodes settled.
std::int64_t BaselineTrees(const TntpNetwork& net, const ForwardStar& graph);

// Adds coordinates from a node file ("node X Y" lines after a heading line).
void ReadTntpNodes(TntpNetwork& net, const std::string& path);

// Where each arc went in the tables.
struct ArcLink {
    int link = 0;
    int direction = 1;  // 1 A to B, 0 B to A
};

// Fills the context's node and link tables (NodesRead, LinksRead, zones with
// ZoneNodeIndex and CentroidNumber, times from the free-flow times, lengths),
// one entry per arc in `placed`; the centroid connectors of zones that may be
// passed through follow the arcs' links.
void LoadNetworkTables(Context& ctx, const TntpNetwork& net, std::vector<ArcLink>& placed);

// The tables of the network made ready for path building: adjacency and bearings,
// vines closed (ForceVines 'N'); `adjust` (e.g. node penalties) runs before the
// turn-penalty nodes are marked.
void PreparePathNetwork(Context& ctx, const TntpNetwork& net, const std::function<void(Context&)>& adjust = {});

}  // namespace kez::bench
