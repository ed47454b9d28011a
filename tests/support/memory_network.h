// Networks built in memory for the network-preparation steps: nodes, links, zones,
// tags and districts added by number into a scratch project's context, as the
// network read would leave them, so that a test states a small network in a few
// lines and a benchmark generates a large one.
#pragma once

#include <string>
#include <vector>

#include "model/context.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

class MemoryNetwork : public ScratchProject {
public:
    // The parameters' defaults with the scratch folders, one processor, first pass.
    MemoryNetwork();

    NetworkState& net() { return ctx.model.network; }
    // Node n at (x, y); the node table grows to hold it.
    NodeRecord& Node(int n, int x, int y, int type = 1);
    // A link from a to b; its number is returned (links are numbered in order).
    LinkRecord& Link(int a, int b, int type = 2, int throughCode = 0);
    int LastLink() const { return static_cast<int>(ctx.model.network.NetworkLinks.size()) - 1; }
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
void GenerateZones(MemoryNetwork& m, const ZoneLayout& layout);

// A square polygon with corners (x0, y0) and (x1, y1), counter-clockwise on the screen.
std::vector<VertexPoint> Box(int x0, int y0, int x1, int y1);

}  // namespace kez::fixture
