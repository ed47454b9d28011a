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

}  // namespace kez::bench
