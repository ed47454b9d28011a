/*
 * Builds networks straight into a Context's node and link tables for tests, without reading a
 * network file. NetworkRecords writes records by number into ctx.model.network and keeps record 0
 * of each table as a placeholder, so node n and link k sit at index n and k. Ready then sets the
 * counts from the table sizes and allocates the adjacency blocks, and Prepare or PrepareAdjacency
 * runs the connection analysis and bearing ranks over them, so every record must be added before
 * that step. BuildNetwork turns PathNode and PathLink rows into records through a fresh
 * NetworkRecords, while BuildGrid and GenerateZones produce seeded networks that come out the same
 * for the same seed.
 */
#include "support/memory_network.h"

#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "params/parameter_keys.h"
#include "paths/preparation/adjacency.h"
#include "paths/zones/zone_geometry.h"

namespace kez::fixture {

namespace {

// Converts a record number or count to a size_t subscript for the vectors and adjacency blocks.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The adjacency blocks of the network's links, zeroed (any earlier ones given back).
void AllocateAdjacency(Context& ctx) {
    TDestroyList& blocks = ctx.run.RunDestroyList;
    PassState& pass = ctx.run.pass;
    // Each of the three parallel blocks gets 2 × LinkCount + 1 zeroed ints, e.g. 15 for 7 links,
    // so LinkCount must already hold its final value; Ready and BuildNetwork set it before calling
    // here.
    for (int** block : {&pass.AdjacentLinks, &pass.AdjacentNodes, &pass.AdjacentRanks}) {
        *block = blocks.DeAlloc(*block);
        *block = blocks.AllocZeroed<int>(At(2 * ctx.model.network.LinkCount + 1));
    }
}

}  // namespace

// Replacing each table with one default record 0 empties any network already in ctx, so
// BuildNetwork starts from nothing. ZoneNodeIndex is zero-filled to its full cell count so Zone,
// PATag and District can write into their regions by subscript without growing it.
NetworkRecords::NetworkRecords(Context& ctx) : ctx_(ctx) {
    NetworkState& n = ctx_.model.network;
    n.NetworkNodes.assign(1, NodeRecord{});
    n.NetworkLinks.assign(1, LinkRecord{});
    n.ZoneNodeIndex.assign(kZoneNodeIndexCells, 0);
    n.CentroidCount = 0;
}

// SetParameterDefaults must run first, because the assignments after it override some of the
// defaults; in the other order they would be overwritten.
void SetStepDefaults(ScratchProject& p) {
    Context& ctx = p.ctx;
    SetParameterDefaults(ctx.params);
    ctx.params.Mask = p.reports();
    ctx.params.IntermediateMask = p.temp();
    ctx.params.EquilibriumIter = 0;
    ctx.run.RemainingPasses = 0;
    ctx.run.ProcessorCount = 1;
    ctx.run.IntervalCount = 1;
    ctx.run.CurrentInterval = 1;
}

// ctx belongs to the ScratchProject base, which is constructed before NetworkRecords because it is
// listed first, so the reference bound here is to a context that already exists.
MemoryNetwork::MemoryNetwork() : NetworkRecords(ctx) { SetStepDefaults(*this); }

// Resizing fills any gap with default records: Node(5, ...) on a table holding only record 0 also
// makes nodes 1–4, and Ready counts them. The returned reference points into the vector, so a
// later Node with a higher number can reallocate it; finish with it before adding more nodes.
NodeRecord& NetworkRecords::Node(int n, int x, int y, int type) {
    auto& nodes = ctx_.model.network.NetworkNodes;
    if (static_cast<std::size_t>(n) >= nodes.size()) nodes.resize(static_cast<std::size_t>(n) + 1);
    NodeRecord& node = nodes[static_cast<std::size_t>(n)];
    node.X = x;
    node.Y = y;
    // Longitude and latitude copy the screen coordinates; BuildNetwork zeroes them afterwards.
    node.longitude = x;
    node.latitude = y;
    node.NodeType = static_cast<std::uint8_t>(type);
    return node;
}

// Links are appended, so the k-th call after construction makes link k; the returned reference
// only lasts until the next Link call grows the vector.
LinkRecord& NetworkRecords::Link(int a, int b, int type, int throughCode) {
    LinkRecord& l = ctx_.model.network.NetworkLinks.emplace_back();
    l.ANode = a;
    l.BNode = b;
    l.LinkType = static_cast<std::uint8_t>(type);
    l.ThroughCode = static_cast<std::uint8_t>(throughCode);
    l.LLength = 1;
    return l;
}

// The zone number is the call order: the first Zone writes ZoneNodeIndex[0] and gives the node
// CentroidNumber 1. The node must already exist, since NetworkNodes is indexed without growing.
// Only type 1 is changed to 2, so a type 5 or 6 node keeps its type, and an empty polygon leaves
// VertexCount 0.
void NetworkRecords::Zone(int node, const std::vector<VertexPoint>& polygon) {
    NetworkState& n = ctx_.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(n.CentroidCount)] = node;
    ++n.CentroidCount;
    NodeRecord& z = n.NetworkNodes[static_cast<std::size_t>(node)];
    if (z.NodeType == 1) z.NodeType = 2;
    z.CentroidNumber = n.CentroidCount;
    z.Vertices = polygon;
    z.VerticesLongLat = polygon;
    z.VertexCount = static_cast<int>(polygon.size());
}

// PA tags fill the region of ZoneNodeIndex from kPATagCells in call order, and the node's type
// becomes 7 whatever it was.
void NetworkRecords::PATag(int node) {
    NetworkState& n = ctx_.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(kPATagCells + n.PATagCount)] = node;
    ++n.PATagCount;
    n.NetworkNodes[static_cast<std::size_t>(node)].NodeType = 7;
}

// Districts use their own region from kDistrictCells and carry a polygon like a zone, but get no
// centroid number.
void NetworkRecords::District(int node, const std::vector<VertexPoint>& polygon) {
    NetworkState& n = ctx_.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(kDistrictCells + n.DistrictTagCount)] = node;
    ++n.DistrictTagCount;
    NodeRecord& d = n.NetworkNodes[static_cast<std::size_t>(node)];
    d.NodeType = 8;
    d.Vertices = polygon;
    d.VerticesLongLat = polygon;
    d.VertexCount = static_cast<int>(polygon.size());
}

// Employment tags are kept in their own list rather than in ZoneNodeIndex.
void NetworkRecords::EmploymentTag(int node) {
    NetworkState& n = ctx_.model.network;
    n.EmploymentTagNodes.push_back(node);
    ++n.EmploymentTagCount;
    n.NetworkNodes[static_cast<std::size_t>(node)].NodeType = 9;
}

// The counts leave out record 0: a table that reaches node 7 has size 8 and gives NodeCount 7,
// gaps included. The blocks are taken last because their size depends on LinkCount.
void NetworkRecords::Ready() {
    NetworkState& n = ctx_.model.network;
    n.NodeCount = n.NodesRead = static_cast<int>(n.NetworkNodes.size()) - 1;
    n.LinkCount = n.LinksRead = static_cast<int>(n.NetworkLinks.size()) - 1;
    n.ZoneCount = n.NetworkZoneCount = n.CentroidCount;
    n.NetworkCentroidCount = n.CentroidCount;
    n.NetworkDistrictCount = n.DistrictTagCount;
    AllocateAdjacency(ctx_);
}

// Ready comes first because the analysis steps read its counts and write into the blocks it
// allocates.
void NetworkRecords::Prepare() {
    Ready();
    AnalyzeConnections(ctx_);
    FindZoneNodes(ctx_);
    RankLinksByBearing(ctx_);
}

// Reads positions Ll through Ll + Nl inclusive: Ll 4 and Nl 2 give positions 4, 5 and 6, formatted
// like "12>5" or "12>5#3". The blocks hold zeros until Prepare or PrepareAdjacency has run.
std::vector<std::string> NetworkRecords::Entries(int node, bool ranks) const {
    const NodeRecord& n = ctx_.model.network.NetworkNodes[static_cast<std::size_t>(node)];
    const PassState& pass = ctx_.run.pass;
    std::vector<std::string> out;
    for (int p = n.Ll; p <= n.Ll + n.Nl; ++p) {
        std::string e = std::to_string(pass.AdjacentLinks[p]) + ">" + std::to_string(pass.AdjacentNodes[p]);
        if (ranks) e += "#" + std::to_string(pass.AdjacentRanks[p]);
        out.push_back(e);
    }
    return out;
}

// All draws come from one generator in a fixed order, zone by zone: polygon radii, node positions
// and weights, then link ends. Reordering any draw changes every later zone even with the same
// seed.
void GenerateZones(NetworkRecords& m, const ZoneLayout& layout) {
    std::mt19937 random(layout.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Zones fill the smallest square grid that holds them: 4 zones give 2 columns, 5 give 3.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(layout.zones))));
    // No vertex lies farther than radius from its centroid, so centres 2 × radius + 7 apart leave
    // a gap of at least 7 between neighbouring polygons; radius 30 gives 67.
    const int spacing = 2 * layout.radius + 7;
    const int nodesPerZone = layout.nodes + 1;
    // Numbering continues after the nodes the table already holds, each zone taking its centroid
    // then its loading nodes: with an empty table and 6 nodes, the centroids are 1, 8, 15 and 22.
    const int first = static_cast<int>(m.net().NetworkNodes.size());
    for (int z = 0; z < layout.zones; ++z) {
        const int cx = (z % columns) * spacing;
        const int cy = (z / columns) * spacing;
        const int centroid = first + z * nodesPerZone;
        m.Node(centroid, cx, cy, 2);
        std::vector<VertexPoint> polygon;
        for (int i = 0; i < layout.vertices; ++i) {
            const double angle = 2 * std::numbers::pi * i / layout.vertices;
            const double r = layout.radius * (0.7 + 0.3 * unit(random));
            polygon.push_back({cx + static_cast<int>(std::lround(r * std::cos(angle))),
                               cy + static_cast<int>(std::lround(r * std::sin(angle)))});
        }
        m.Zone(centroid, polygon);
        for (int i = 1; i <= layout.nodes; ++i) {
            const double angle = 2 * std::numbers::pi * unit(random);
            // Nodes fall within 0.6 × radius of the centroid, below the smallest vertex radius of
            // 0.7 × radius.
            const double r = 0.6 * layout.radius * unit(random);
            // Every fifth node (i = 5, 10, ...) is type 4 and the rest type 1; the reference is
            // used at once, before another Node can move the table.
            NodeRecord& node = m.Node(centroid + i, cx + static_cast<int>(std::lround(r * std::cos(angle))),
                                      cy + static_cast<int>(std::lround(r * std::sin(angle))), i % 5 == 0 ? 4 : 1);
            node.AreaWeight = 0.5 + 1.5 * unit(random);
        }
        // The connector and the two-way chain from node 1 to node n join every node of the zone to
        // its centroid.
        m.Link(centroid, centroid + 1, 3);
        for (int i = 1; i < layout.nodes; ++i) m.Link(centroid + i, centroid + i + 1, 2);
        for (int i = 1; i <= layout.nodes; ++i) {
            // Picks one of the zone's own nodes; a pick equal to the node itself is skipped, a
            // pick may repeat an existing link, and every third node's extra link is one-way.
            const int other = centroid + 1 + static_cast<int>(unit(random) * layout.nodes) % layout.nodes;
            if (other != centroid + i) m.Link(centroid + i, other, i % 3 == 0 ? 1 : 2);
        }
    }
    // One link from each zone into the next: an end that is not a loading node of the zone.
    for (int z = 0; z + 1 < layout.zones; ++z) m.Link(first + z * nodesPerZone + 1, first + (z + 1) * nodesPerZone + 2, 2);
}

std::vector<VertexPoint> Box(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Unlike Prepare, this sets no counts and skips FindZoneNodes: NodeCount and LinkCount must
// already be final, as BuildNetwork sets them just before calling it.
void PrepareAdjacency(Context& ctx) {
    AllocateAdjacency(ctx);
    AnalyzeConnections(ctx);
    RankLinksByBearing(ctx);
}

void BuildNetwork(Context& ctx, const std::vector<PathNode>& nodes, const std::vector<PathLink>& links) {
    NetworkRecords records(ctx);
    NetworkState& net = records.net();
    // Cells start at 0 so each zone's intrazonal time can be stored at its zone index; one time
    // slot matches the single time each link gets.
    net.ZoneIntrazonalTime.assign(kZoneNodeIndexCells, 0.0);
    net.LinkTimeSlots = 1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const PathNode& row = nodes[i];
        NodeRecord& n = records.Node(static_cast<int>(i + 1), row.x, row.y, row.type);
        n.longitude = n.latitude = 0;  // the table has no geographic coordinates
        n.Penalties.ThroughPenalty = row.penalties[0];
        n.Penalties.LeftPenalty = row.penalties[1];
        n.Penalties.RightOKRedPenalty = row.penalties[2];
        n.Penalties.RightNoRedPenalty = row.penalties[3];
        n.Penalties.UTurnPermit = row.uTurnPermit;
        // With several type 3 rows, the last one becomes the seed node.
        if (row.type == 3) {
            net.SeedTagFound = true;
            net.SeedNode = static_cast<int>(i + 1);
        }
    }
    // The zones: the centroids in node order, then the external stations.
    for (int pass = 0; pass < 2; ++pass) {
        // Two passes number the zones: centroids of type 2 or 6 first, then type 5 stations. Rows
        // of types 5, 2, 1, 6 make node 2 zone 1, node 4 zone 2 and node 1 zone 3.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const bool centroid = nodes[i].type == 2 || nodes[i].type == 6;
            if ((pass == 0 && centroid) || (pass == 1 && nodes[i].type == 5)) {
                records.Zone(static_cast<int>(i + 1));
                // CentroidCount - 1 is the index Zone just filled, so the time lands on that zone.
                net.ZoneIntrazonalTime[At(net.CentroidCount - 1)] = nodes[i].intrazonal;
            }
        }
    }
    for (const PathLink& row : links) {
        LinkRecord& l = records.Link(row.a, row.b, row.type, row.throughCode);
        l.LLength = row.length;
        l.TimeAB = {row.ab};
        l.TimeBA = {row.ba};
    }
    // These row counts equal the table sizes minus record 0 and must be set before
    // PrepareAdjacency sizes its blocks.
    net.NodeCount = net.NodesRead = static_cast<int>(nodes.size());
    net.LinkCount = net.LinksRead = static_cast<int>(links.size());
    net.NetworkZoneCount = net.ZoneCount = net.CentroidCount;
    PrepareAdjacency(ctx);
}

// Intersection (c, r) is node r × cols + c + 1: with 8 columns, (2, 1) is node 11. Centroids are
// appended after every intersection.
void BuildGrid(Context& ctx, const GridSpec& spec) {
    std::mt19937 random(spec.seed);
    // Whole times 1..maxTime: maxTime 3 gives 1, 2 or 3, hence many equal path costs.
    auto time = [&] { return static_cast<double>(1 + random() % static_cast<unsigned>(spec.maxTime)); };
    std::vector<PathNode> nodes;
    std::vector<PathLink> links;
    auto id = [&](int c, int r) { return r * spec.cols + c + 1; };
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.cols; ++c) {
            PathNode n;
            n.x = c * 100;
            n.y = r * 100;
            // Only Left and RightNoRed are set, to 2 and 1.
            if (spec.penaltyEvery > 0 && id(c, r) % spec.penaltyEvery == 0) n.penalties = {0, 2, 0, 1};
            nodes.push_back(n);
        }
    }
    // Only links actually made are counted, so a cut shifts the one-way pattern for every later
    // street.
    int street = 0;
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.cols; ++c) {
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (c + dc >= spec.cols || r + dr >= spec.rows) continue;
                // Skipping the southward links into cutBeforeRow alone splits the grid:
                // cutBeforeRow 4 in 8 rows leaves rows 0–3 and 4–7 without a street between them.
                if (dr == 1 && spec.cutBeforeRow > 0 && r + dr == spec.cutBeforeRow) continue;
                ++street;
                PathLink l;
                l.a = id(c, r);
                l.b = id(c + dc, r + dr);
                l.type = spec.oneWayEvery > 0 && street % spec.oneWayEvery == 0 ? 1 : 2;
                // Two draws per street in street order, A-to-B then B-to-A; the length is the
                // A-to-B time.
                l.ab = time();
                l.ba = time();
                l.length = l.ab;
                l.throughCode = dc == 1 ? 1 : 2;
                links.push_back(l);
            }
        }
    }
    const int intersections = static_cast<int>(nodes.size());
    // In an 8 × 8 grid with zoneEvery 5, intersections 5, 10, ..., 60 get centroids 65 to 76, each
    // offset by (30, 30).
    for (int i = 1; i <= intersections; ++i) {
        if (i % spec.zoneEvery != 0) continue;
        PathNode z;
        z.type = 2;
        z.x = nodes[At(i - 1)].x + 30;
        z.y = nodes[At(i - 1)].y + 30;
        z.intrazonal = 1.5;
        nodes.push_back(z);
        PathLink c;
        // After the push the node count is the new centroid's number; its connector has the same
        // time, 0 or 1, both ways.
        c.a = static_cast<int>(nodes.size());
        c.b = i;
        c.type = 3;
        c.ab = c.ba = static_cast<double>(random() % 2);
        c.length = 0.5;
        links.push_back(c);
    }
    // This centroid is the last node and, being type 2, the last zone, with no link at all: node
    // 77 and zone 13 in that 8 × 8 grid.
    if (spec.zoneWithoutLink) nodes.push_back({.type = 2, .x = -100, .y = -100, .intrazonal = 1.5});
    BuildNetwork(ctx, nodes, links);
}

}  // namespace kez::fixture
