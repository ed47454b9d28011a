// Networks for the path-building tests, built straight into a context's node and
// link tables (no network file): small hand-made networks described node by node
// and link by link, and generated grids with zones and integer times. The
// adjacency blocks and turn ranks are those of the network preparation.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/context.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct PathNode {
    int type = 1;  // 1 intersection, 2 zone centroid, 5 external station, 3 seed tag, 4 loading node
    int x = 0;
    int y = 0;
    // Through, Left, RightOKRed, RightNoRed (type-1 nodes).
    std::array<double, 4> penalties{};
    bool uTurnPermit = false;
    double intrazonal = 0;  // intrazonal time of a zone
};

struct PathLink {
    int a = 0;
    int b = 0;
    int type = 2;  // 1 one-way, 2 two-way, 3 connector, 4 two-way without left turns in
    double ab = 1;  // time A to B (minutes)
    double ba = 1;
    double length = 1;
    int throughCode = 0;
};

// Fills the network of `ctx` with nodes 1..n and links 1..m as given: node and
// link tables, zones (centroids of type 2 in node order, then external stations
// of type 5) with their intrazonal times, and the adjacency blocks and turn ranks.
void BuildNetwork(Context& ctx, const std::vector<PathNode>& nodes, const std::vector<PathLink>& links);
// The adjacency blocks, Ll/Nl and turn ranks of the network held by `ctx`.
void PrepareAdjacency(Context& ctx);

// A generated grid of cols x rows intersections (type 1) one unit apart, with
// two-way streets of integer times 1..maxTime (seeded; so many ties), and a zone
// centroid joined by a connector of time 0 or 1 to every `zoneEvery`-th
// intersection. Every `oneWayEvery`-th street is one-way; every
// `penaltyEvery`-th intersection has movement penalties (0: none).
struct GridSpec {
    int cols = 8;
    int rows = 8;
    int maxTime = 3;
    int zoneEvery = 5;
    int oneWayEvery = 7;
    int penaltyEvery = 0;
    unsigned seed = 1;
};
void BuildGrid(Context& ctx, const GridSpec& spec);

// A scratch project with the parameters' defaults whose reports and temporary
// folders are scratch folders; single period, first pass, one processor.
class PathProject : public ScratchProject {
public:
    PathProject();
};

}  // namespace kez::fixture
