// Networks built in memory: the one way the tests put a network into a context's
// node and link tables, as the network read would leave them. NetworkRecords adds
// nodes, links, zones, tags and districts by number, so that a test states a small
// network in a few lines and a benchmark generates a large one; BuildNetwork puts a
// table of nodes and links with their times and penalties in through it (the path
// and loading tests), and BuildGrid a generated grid. A network file is written
// from its description instead with support/network_fixture.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/context.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

class NetworkRecords {
public:
    // Empty tables in `ctx`: only record 0 of the nodes and the links, no zones.
    explicit NetworkRecords(Context& ctx);

    NetworkState& net() { return ctx_.model.network; }
    // Node n at (x, y), the same numbers as its longitude and latitude; the node
    // table grows to hold it.
    NodeRecord& Node(int n, int x, int y, int type = 1);
    // A link from a to b of length 1; its number is returned by LastLink (links are
    // numbered in order).
    LinkRecord& Link(int a, int b, int type = 2, int throughCode = 0);
    int LastLink() const { return static_cast<int>(ctx_.model.network.NetworkLinks.size()) - 1; }
    // The next zone: its centroid node (type 2 unless already set) and polygon in
    // network coordinates; the longitude/latitude polygon is the same numbers.
    void Zone(int node, const std::vector<VertexPoint>& polygon = {});
    // Tags and districts (their nodes must exist).
    void PATag(int node);
    void District(int node, const std::vector<VertexPoint>& polygon = {});
    void EmploymentTag(int node);

    // Set the counts as the network read does and take the adjacency blocks.
    void Ready();
    // Ready, then AnalyzeConnections, FindZoneNodes and RankLinksByBearing.
    void Prepare();

    // A node's adjacency entries as "link>other" (ranks as "link>other#rank" when `ranks`).
    std::vector<std::string> Entries(int node, bool ranks = false) const;

private:
    Context& ctx_;
};

// The parameters' defaults with the scratch project's reports and temporary
// folders, one processor, a single period, first pass.
void SetStepDefaults(ScratchProject& p);

// A scratch project with those parameters and a network built in its context.
class MemoryNetwork : public ScratchProject, public NetworkRecords {
public:
    MemoryNetwork();

    // The content of a file of the temporary folder.
    std::string TempFile(const std::string& name) const { return Read(temp(), name); }
};

// Zones laid out on a grid, each a star-shaped polygon of `vertices` vertices around
// its centroid (radius about `radius`) holding `nodes` loading nodes joined by about
// 2 x `nodes` links, some one-way, one of them leaving for the next zone, and a
// connector to the centroid. The same seed gives the same network.
struct ZoneLayout {
    int zones = 4;
    int radius = 30;
    int vertices = 12;
    int nodes = 6;
    unsigned seed = 1;
};
void GenerateZones(NetworkRecords& m, const ZoneLayout& layout);

// A square polygon with corners (x0, y0) and (x1, y1), counter-clockwise on the screen.
std::vector<VertexPoint> Box(int x0, int y0, int x1, int y1);

// A network as a table: node i + 1 and link i + 1 of the context are the i-th rows.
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
// link tables (no longitude or latitude), zones (centroids of type 2 or 6 in node
// order, then external stations of type 5) with their intrazonal times, one time
// slot, and the adjacency blocks and turn ranks.
void BuildNetwork(Context& ctx, const std::vector<PathNode>& nodes, const std::vector<PathLink>& links);
// The adjacency blocks, Ll/Nl and turn ranks of the network held by `ctx`.
void PrepareAdjacency(Context& ctx);

// A generated grid of cols x rows intersections (type 1) one unit apart, with
// two-way streets of integer times 1..maxTime (seeded; so many ties), and a zone
// centroid joined by a connector of time 0 or 1 to every `zoneEvery`-th
// intersection. Every `oneWayEvery`-th street is one-way; every
// `penaltyEvery`-th intersection has movement penalties (0: none). With
// `cutBeforeRow` > 0 no street joins that row to the one before it (two separate
// parts); with `zoneWithoutLink` a last zone has no connector.
struct GridSpec {
    int cols = 8;
    int rows = 8;
    int maxTime = 3;
    int zoneEvery = 5;
    int oneWayEvery = 7;
    int penaltyEvery = 0;
    unsigned seed = 1;
    int cutBeforeRow = 0;
    bool zoneWithoutLink = false;
};
void BuildGrid(Context& ctx, const GridSpec& spec);

}  // namespace kez::fixture
