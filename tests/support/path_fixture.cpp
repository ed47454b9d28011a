// Networks for the path-building tests.
#include "support/path_fixture.h"

#include <random>

#include "paths/adjacency.h"
#include "params/parameter_keys.h"

namespace kez::fixture {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void PrepareAdjacency(Context& ctx) {
    NetworkState& net = ctx.model.network;
    PassState& pass = ctx.run.pass;
    TDestroyList& blocks = ctx.run.RunDestroyList;
    const auto size = At(2 * net.LinkCount + 1);
    pass.AdjacentLinks = blocks.AllocZeroed<int>(size);
    pass.AdjacentNodes = blocks.AllocZeroed<int>(size);
    pass.AdjacentRanks = blocks.AllocZeroed<int>(size);
    AnalyzeConnections(ctx);
    RankLinksByBearing(ctx);
}

void BuildNetwork(Context& ctx, const std::vector<PathNode>& nodes, const std::vector<PathLink>& links) {
    NetworkState& net = ctx.model.network;
    net.NodeCount = net.NodesRead = static_cast<int>(nodes.size());
    net.LinkCount = net.LinksRead = static_cast<int>(links.size());
    net.NetworkNodes.assign(nodes.size() + 1, NodeRecord{});
    net.NetworkLinks.assign(links.size() + 1, LinkRecord{});
    net.ZoneNodeIndex.assign(kZoneNodeIndexCells, 0);
    net.ZoneIntrazonalTime.assign(kZoneNodeIndexCells, 0.0);
    net.LinkTimeSlots = 1;
    int zones = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const bool centroid = nodes[i].type == 2 || nodes[i].type == 6;
            if ((pass == 0 && centroid) || (pass == 1 && nodes[i].type == 5)) {
                ++zones;
                net.ZoneNodeIndex[At(zones - 1)] = static_cast<int>(i + 1);
                net.ZoneIntrazonalTime[At(zones - 1)] = nodes[i].intrazonal;
                net.NetworkNodes[i + 1].CentroidNumber = zones;
            }
        }
    }
    net.CentroidCount = net.NetworkZoneCount = net.ZoneCount = zones;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeRecord& n = net.NetworkNodes[i + 1];
        n.NodeType = static_cast<std::uint8_t>(nodes[i].type);
        n.X = nodes[i].x;
        n.Y = nodes[i].y;
        n.Penalties.ThroughPenalty = nodes[i].penalties[0];
        n.Penalties.LeftPenalty = nodes[i].penalties[1];
        n.Penalties.RightOKRedPenalty = nodes[i].penalties[2];
        n.Penalties.RightNoRedPenalty = nodes[i].penalties[3];
        n.Penalties.UTurnPermit = nodes[i].uTurnPermit;
        if (nodes[i].type == 3) {
            net.SeedTagFound = true;
            net.SeedNode = static_cast<int>(i + 1);
        }
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        LinkRecord& l = net.NetworkLinks[i + 1];
        l.ANode = links[i].a;
        l.BNode = links[i].b;
        l.LinkType = static_cast<std::uint8_t>(links[i].type);
        l.ThroughCode = static_cast<std::uint8_t>(links[i].throughCode);
        l.LLength = links[i].length;
        l.TimeAB = {links[i].ab};
        l.TimeBA = {links[i].ba};
    }
    PrepareAdjacency(ctx);
}

void BuildGrid(Context& ctx, const GridSpec& spec) {
    std::mt19937 random(spec.seed);
    auto time = [&] { return static_cast<double>(1 + random() % static_cast<unsigned>(spec.maxTime)); };
    std::vector<PathNode> nodes;
    std::vector<PathLink> links;
    auto id = [&](int c, int r) { return r * spec.cols + c + 1; };
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.cols; ++c) {
            PathNode n;
            n.x = c * 100;
            n.y = r * 100;
            if (spec.penaltyEvery > 0 && id(c, r) % spec.penaltyEvery == 0) n.penalties = {0, 2, 0, 1};
            nodes.push_back(n);
        }
    }
    int street = 0;
    for (int r = 0; r < spec.rows; ++r) {
        for (int c = 0; c < spec.cols; ++c) {
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (c + dc >= spec.cols || r + dr >= spec.rows) continue;
                ++street;
                PathLink l;
                l.a = id(c, r);
                l.b = id(c + dc, r + dr);
                l.type = spec.oneWayEvery > 0 && street % spec.oneWayEvery == 0 ? 1 : 2;
                l.ab = time();
                l.ba = time();
                l.length = l.ab;
                l.throughCode = dc == 1 ? 1 : 2;
                links.push_back(l);
            }
        }
    }
    const int intersections = static_cast<int>(nodes.size());
    for (int i = 1; i <= intersections; ++i) {
        if (i % spec.zoneEvery != 0) continue;
        PathNode z;
        z.type = 2;
        z.x = nodes[At(i - 1)].x + 30;
        z.y = nodes[At(i - 1)].y + 30;
        z.intrazonal = 1.5;
        nodes.push_back(z);
        PathLink c;
        c.a = static_cast<int>(nodes.size());
        c.b = i;
        c.type = 3;
        c.ab = c.ba = static_cast<double>(random() % 2);
        c.length = 0.5;
        links.push_back(c);
    }
    BuildNetwork(ctx, nodes, links);
}

PathProject::PathProject() {
    SetParameterDefaults(ctx.params);
    ctx.params.Mask = reports();
    ctx.params.IntermediateMask = temp();
    ctx.params.EquilibriumIter = 0;
    ctx.params.ForceVines = 'Y';
    ctx.params.TripDistance = 'N';
    ctx.params.ZoneSpread = 'N';
    ctx.params.Resultt = 'N';
    ctx.params.Disutilities = 'N';
    ctx.run.RemainingPasses = 0;
    ctx.run.ProcessorCount = 1;
    ctx.run.IntervalCount = 1;
    ctx.run.CurrentInterval = 1;
    ctx.run.ProjectFolder = project();
}

}  // namespace kez::fixture
