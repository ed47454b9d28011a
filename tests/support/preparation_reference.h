// The network preparation's procedures in their plain form, kept beside the tests
// and benchmarks to check the program's faster forms against: the adjacency built
// in batches of 250 nodes, and the zone split tested point by point.
#pragma once

#include <vector>

#include "model/context.h"

namespace kez::fixture {

// Adjacency by the batch procedure: for each batch of 250 nodes one scan of the
// links records each node's links (A end before B end), then the entries are
// written node by node. `overfullNode` is the node whose 251st link the scan meets
// first (0 when none); the batch of that node is not written.
struct BatchAdjacency {
    std::vector<int> links, nodes;  // positions 1 .. (element 0 unused)
    std::vector<int> ll, nl;        // by node 1 .. NodesRead
    int overfullNode = 0;
};
BatchAdjacency BatchAnalyzeConnections(const NetworkState& net);

// The weighted grid-point counts of zone k's loading nodes by the per-point
// procedure: every grid point of the polygon's box tested with PointInPolygon, every
// candidate link's distance computed. Candidates are found by scanning all links.
std::vector<double> PlainIntersectionAreas(const Context& ctx, int zone);

}  // namespace kez::fixture
