#include "support/memory_network.h"

#include <cmath>
#include <numbers>
#include <random>

#include "paths/adjacency.h"
#include "paths/zone_geometry.h"
#include "params/parameter_keys.h"

namespace kez::fixture {

MemoryNetwork::MemoryNetwork() {
    SetParameterDefaults(ctx.params);
    ctx.params.Mask = reports();
    ctx.params.IntermediateMask = temp();
    ctx.params.EquilibriumIter = 0;
    ctx.run.RemainingPasses = 0;
    ctx.run.ProcessorCount = 1;
    ctx.run.IntervalCount = 1;
    ctx.run.CurrentInterval = 1;
    NetworkState& n = ctx.model.network;
    n.NetworkNodes.resize(1);
    n.NetworkLinks.resize(1);
    n.ZoneNodeIndex.assign(kZoneNodeIndexCells, 0);
    n.CentroidCount = 0;
}

NodeRecord& MemoryNetwork::Node(int n, int x, int y, int type) {
    auto& nodes = ctx.model.network.NetworkNodes;
    if (static_cast<std::size_t>(n) >= nodes.size()) nodes.resize(static_cast<std::size_t>(n) + 1);
    NodeRecord& node = nodes[static_cast<std::size_t>(n)];
    node.X = x;
    node.Y = y;
    node.longitude = x;
    node.latitude = y;
    node.NodeType = static_cast<std::uint8_t>(type);
    return node;
}

LinkRecord& MemoryNetwork::Link(int a, int b, int type, int throughCode) {
    LinkRecord& l = ctx.model.network.NetworkLinks.emplace_back();
    l.ANode = a;
    l.BNode = b;
    l.LinkType = static_cast<std::uint8_t>(type);
    l.ThroughCode = static_cast<std::uint8_t>(throughCode);
    l.LLength = 1;
    return l;
}

void MemoryNetwork::Zone(int node, const std::vector<VertexPoint>& polygon) {
    NetworkState& n = ctx.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(n.CentroidCount)] = node;
    ++n.CentroidCount;
    NodeRecord& z = n.NetworkNodes[static_cast<std::size_t>(node)];
    if (z.NodeType == 1) z.NodeType = 2;
    z.CentroidNumber = n.CentroidCount;
    z.Vertices = polygon;
    z.VerticesLongLat = polygon;
    z.VertexCount = static_cast<int>(polygon.size());
}

void MemoryNetwork::PATag(int node) {
    NetworkState& n = ctx.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(kPATagCells + n.PATagCount)] = node;
    ++n.PATagCount;
    n.NetworkNodes[static_cast<std::size_t>(node)].NodeType = 7;
}

void MemoryNetwork::District(int node, const std::vector<VertexPoint>& polygon) {
    NetworkState& n = ctx.model.network;
    n.ZoneNodeIndex[static_cast<std::size_t>(kDistrictCells + n.DistrictTagCount)] = node;
    ++n.DistrictTagCount;
    NodeRecord& d = n.NetworkNodes[static_cast<std::size_t>(node)];
    d.NodeType = 8;
    d.Vertices = polygon;
    d.VerticesLongLat = polygon;
    d.VertexCount = static_cast<int>(polygon.size());
}

void MemoryNetwork::EmploymentTag(int node) {
    NetworkState& n = ctx.model.network;
    n.EmploymentTagNodes.push_back(node);
    ++n.EmploymentTagCount;
    n.NetworkNodes[static_cast<std::size_t>(node)].NodeType = 9;
}

void MemoryNetwork::Ready() {
    NetworkState& n = ctx.model.network;
    n.NodeCount = n.NodesRead = static_cast<int>(n.NetworkNodes.size()) - 1;
    n.LinkCount = n.LinksRead = static_cast<int>(n.NetworkLinks.size()) - 1;
    n.ZoneCount = n.NetworkZoneCount = n.CentroidCount;
    n.NetworkCentroidCount = n.CentroidCount;
    n.NetworkDistrictCount = n.DistrictTagCount;
    TDestroyList& blocks = ctx.run.RunDestroyList;
    PassState& pass = ctx.run.pass;
    for (int** block : {&pass.AdjacentLinks, &pass.AdjacentNodes, &pass.AdjacentRanks}) {
        *block = blocks.DeAlloc(*block);
        *block = blocks.AllocZeroed<int>(static_cast<std::size_t>(2 * n.LinkCount + 1));
    }
}

void MemoryNetwork::Prepare() {
    Ready();
    AnalyzeConnections(ctx);
    FindZoneNodes(ctx);
    RankLinksByBearing(ctx);
}

std::vector<std::string> MemoryNetwork::Entries(int node, bool ranks) const {
    const NodeRecord& n = ctx.model.network.NetworkNodes[static_cast<std::size_t>(node)];
    const PassState& pass = ctx.run.pass;
    std::vector<std::string> out;
    for (int p = n.Ll; p <= n.Ll + n.Nl; ++p) {
        std::string e = std::to_string(pass.AdjacentLinks[p]) + ">" + std::to_string(pass.AdjacentNodes[p]);
        if (ranks) e += "#" + std::to_string(pass.AdjacentRanks[p]);
        out.push_back(e);
    }
    return out;
}

void GenerateZones(MemoryNetwork& m, const ZoneLayout& layout) {
    std::mt19937 random(layout.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(layout.zones))));
    const int spacing = 2 * layout.radius + 7;
    const int nodesPerZone = layout.nodes + 1;
    const int first = static_cast<int>(m.ctx.model.network.NetworkNodes.size());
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
            const double r = 0.6 * layout.radius * unit(random);
            NodeRecord& node = m.Node(centroid + i, cx + static_cast<int>(std::lround(r * std::cos(angle))),
                                      cy + static_cast<int>(std::lround(r * std::sin(angle))), i % 5 == 0 ? 4 : 1);
            node.AreaWeight = 0.5 + 1.5 * unit(random);
        }
        m.Link(centroid, centroid + 1, 3);
        for (int i = 1; i < layout.nodes; ++i) m.Link(centroid + i, centroid + i + 1, 2);
        for (int i = 1; i <= layout.nodes; ++i) {
            const int other = centroid + 1 + static_cast<int>(unit(random) * layout.nodes) % layout.nodes;
            if (other != centroid + i) m.Link(centroid + i, other, i % 3 == 0 ? 1 : 2);
        }
    }
    // One link from each zone into the next: an end that is not a loading node of the zone.
    for (int z = 0; z + 1 < layout.zones; ++z) m.Link(first + z * nodesPerZone + 1, first + (z + 1) * nodesPerZone + 2, 2);
}

std::vector<VertexPoint> Box(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

}  // namespace kez::fixture
