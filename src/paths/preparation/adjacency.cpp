#include "paths/preparation/adjacency.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/messages/messages.h"
#include "model/network/network_detail.h"

namespace kez {

namespace {

// The node of more than kMostNodeLinks links that a scan in batches of 250 nodes
// (each batch scanning the link ends in order, A end before B end) reaches first:
// the lowest batch holding such a node, and in it the node whose 251st end comes
// first. 0 when there is none.
int FirstOverfullNode(const NetworkState& net, const std::vector<int>& counts) {
    int batch = -1;
    for (int n = 1; n <= net.NodesRead; ++n) {
        if (counts[static_cast<std::size_t>(n)] > kMostNodeLinks) {
            batch = (n - 1) / kMostNodeLinks;
            break;
        }
    }
    if (batch < 0) return 0;
    const int first = batch * kMostNodeLinks + 1;
    const int last = first + kMostNodeLinks - 1;
    std::vector<int> seen(kMostNodeLinks, 0);
    for (int l = 1; l <= net.LinksRead; ++l) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        for (const int n : {link.ANode, link.BNode}) {
            if (n < first || n > last) continue;
            if (++seen[static_cast<std::size_t>(n - first)] > kMostNodeLinks) return n;
        }
    }
    return 0;
}

bool NodeInRange(const NetworkState& net, int n) { return n >= 1 && n <= net.NodesRead; }

}  // namespace

void AnalyzeConnections(Context& ctx) {
    if (ctx.Stopped()) return;
    NetworkState& net = ctx.model.network;
    PassState& pass = ctx.run.pass;
    if (!net.NetworkNodes.empty()) {
        net.NetworkNodes[0].Ll = 1;
        net.NetworkNodes[0].Nl = -1;
    }
    // Counting sort of the link ends by node: counts, then each node's first
    // position, then the ends in link order (A end before B end).
    std::vector<int> counts(static_cast<std::size_t>(std::max(net.NodesRead, 0)) + 1, 0);
    for (int l = 1; l <= net.LinksRead; ++l) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        if (NodeInRange(net, link.ANode)) ++counts[static_cast<std::size_t>(link.ANode)];
        if (NodeInRange(net, link.BNode)) ++counts[static_cast<std::size_t>(link.BNode)];
    }
    if (const int node = FirstOverfullNode(net, counts); node != 0) {
        ShowNetworkFatalErrorById(ctx, 241, 10, node);  // "Too many connections to a single node!", "Node is"
        return;
    }
    int p = 1;
    for (int n = 1; n <= net.NodesRead; ++n) {
        NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(n)];
        node.Ll = p;
        node.Nl = counts[static_cast<std::size_t>(n)] - 1;
        p += counts[static_cast<std::size_t>(n)];
    }
    // counts becomes the next free position of each node.
    for (int n = 1; n <= net.NodesRead; ++n) {
        counts[static_cast<std::size_t>(n)] = net.NetworkNodes[static_cast<std::size_t>(n)].Ll;
    }
    auto put = [&](int at, int other, int l) {
        const auto q = static_cast<std::size_t>(counts[static_cast<std::size_t>(at)]++);
        pass.AdjacentNodes[q] = other;
        pass.AdjacentLinks[q] = l;
    };
    for (int l = 1; l <= net.LinksRead; ++l) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        if (NodeInRange(net, link.ANode)) put(link.ANode, link.BNode, l);
        if (NodeInRange(net, link.BNode)) put(link.BNode, link.ANode, l);
    }
}

double Bearing(int x1, int y1, int x2, int y2, bool leftHand) {
    double theta = 0;
    if (x1 == x2) {
        theta = y1 > y2 ? 90.0 : 270.0;
    } else {
        const double slope = (static_cast<double>(y1) - static_cast<double>(y2)) /
                             (static_cast<double>(x2) - static_cast<double>(x1));
        theta = std::atan(slope) * 180.0 / std::numbers::pi;
        if (x2 < x1) theta += 180.0;
        if (theta < 0) theta += 360.0;
    }
    return leftHand ? 360.0 - theta : theta;
}

void RankLinksByBearing(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    PassState& pass = ctx.run.pass;
    const bool leftHand = ctx.params.LeftHand == 'Y';
    std::array<double, kMostNodeLinks> bearing{};
    std::array<int, kMostNodeLinks> entry{};
    for (int n = 1; n <= net.NodesRead; ++n) {
        const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(n)];
        // Nodes of more than 250 links never get here: the adjacency stops the run first.
        if (node.Nl <= 1 || node.Nl >= kMostNodeLinks) continue;
        const int count = node.Nl + 1;
        for (int i = 0; i < count; ++i) {
            const NodeRecord& other =
                net.NetworkNodes[static_cast<std::size_t>(pass.AdjacentNodes[static_cast<std::size_t>(node.Ll + i)])];
            bearing[static_cast<std::size_t>(i)] = Bearing(node.X, node.Y, other.X, other.Y, leftHand);
            entry[static_cast<std::size_t>(i)] = i;
        }
        // Exchange sort: equal bearings stay in the order this procedure leaves them.
        for (int j = 0; j < count - 1; ++j) {
            for (int k = j + 1; k < count; ++k) {
                if (bearing[static_cast<std::size_t>(j)] > bearing[static_cast<std::size_t>(k)]) {
                    std::swap(bearing[static_cast<std::size_t>(j)], bearing[static_cast<std::size_t>(k)]);
                    std::swap(entry[static_cast<std::size_t>(j)], entry[static_cast<std::size_t>(k)]);
                }
            }
        }
        int* rank = pass.AdjacentRanks + node.Ll;
        for (int j = 0; j < count; ++j) rank[entry[static_cast<std::size_t>(j)]] = j;
        // Connectors leave the order: the links after each close up, the connector takes 251.
        for (int i = 0; i < count; ++i) {
            const int link = pass.AdjacentLinks[static_cast<std::size_t>(node.Ll + i)];
            if (net.NetworkLinks[static_cast<std::size_t>(link)].LinkType != 3) continue;
            const int r = rank[i];
            for (int e = 0; e < count; ++e) {
                if (rank[e] > r && rank[e] < kConnectorRank) --rank[e];
            }
            rank[i] = kConnectorRank;
        }
    }
}

}  // namespace kez
