/*
 * Builds two comparison results for tests. The first is the node adjacency, written into 1-based
 * arrays: ll[n] is the first position of node n's entries, nl[n] their count minus one, and
 * nodes/links hold the neighbour and link at each position. The second gives a zone's weighted
 * grid-point counts. Every integer point of the zone polygon's bounding box is credited to the
 * nearer end of its nearest candidate link.
 */
#include "support/preparation_reference.h"

#include <array>

#include "paths/zones/zone_geometry.h"
#include "paths/zones/zone_split.h"

namespace kez::fixture {

BatchAdjacency BatchAnalyzeConnections(const NetworkState& net) {
    BatchAdjacency out;
    // Each link gives one entry per end, so 2*LinksRead positions plus the unused position 0 are
    // enough.
    out.links.assign(static_cast<std::size_t>(2 * net.LinksRead + 1), 0);
    out.nodes = out.links;
    out.ll.assign(static_cast<std::size_t>(net.NodesRead) + 1, 0);
    out.nl = out.ll;
    // recorded[i][j] is the j-th link met for the batch's i-th node, and counter[i] is how many
    // were met so far; both are reused by every batch.
    std::vector<std::array<int, 250>> recorded(250);
    std::array<int, 250> counter{};
    // p is the next free position. It carries over from batch to batch, so the blocks lie in node
    // order.
    int p = 1;
    // Ceiling division: 500 nodes gives 499/250+1 = 2 batches, and 501 gives 3.
    const int batches = (net.NodesRead - 1) / 250 + 1;
    for (int b = 0; b < batches; ++b) {
        const int first = 250 * b + 1;
        const int last = std::min(250 * b + 250, net.NodesRead);
        counter.fill(0);
        for (int l = 1; l <= net.LinksRead; ++l) {
            const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
            // A link with both ends in the batch is recorded once for each end; a link from a node
            // to itself is recorded twice for that node.
            for (const int n : {link.ANode, link.BNode}) {
                if (n < first || n > last) continue;
                int& c = counter[static_cast<std::size_t>(n - first)];
                // The 251st link of a node stops the whole build at once. Earlier batches stay
                // written, and this batch and all later ones stay zero.
                if (c + 1 > 250) {
                    out.overfullNode = n;
                    return out;
                }
                recorded[static_cast<std::size_t>(n - first)][static_cast<std::size_t>(c++)] = l;
            }
        }
        for (int n = first; n <= last; ++n) {
            out.ll[static_cast<std::size_t>(n)] = p;
            // nl starts at -1, so it ends as the count minus one: a node with three entries gets
            // 2, and a node with none keeps -1.
            out.nl[static_cast<std::size_t>(n)] = -1;
            for (int i = 0; i < counter[static_cast<std::size_t>(n - first)]; ++i) {
                const int l = recorded[static_cast<std::size_t>(n - first)][static_cast<std::size_t>(i)];
                const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
                // The two tests are separate, so a link whose ends are the same node writes two
                // entries for it.
                if (n == link.ANode) {
                    out.nodes[static_cast<std::size_t>(p)] = link.BNode;
                    out.links[static_cast<std::size_t>(p)] = l;
                    ++p;
                    ++out.nl[static_cast<std::size_t>(n)];
                }
                if (n == link.BNode) {
                    out.nodes[static_cast<std::size_t>(p)] = link.ANode;
                    out.links[static_cast<std::size_t>(p)] = l;
                    ++p;
                    ++out.nl[static_cast<std::size_t>(n)];
                }
            }
        }
    }
    return out;
}

// k is the 1-based zone number used to index ZoneNodeIndex. The result has one value per position
// 1..NumberIntersections of the zone's intersection list, or is empty when the zone has no
// vertices.
std::vector<double> PlainIntersectionAreas(const Context& ctx, int k) {
    const NetworkState& net = ctx.model.network;
    const NodeRecord& z = net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
    if (z.VertexCount <= 0) return {};
    std::vector<double> pixels(static_cast<std::size_t>(z.NumberIntersections) + 1, 0.0);
    // Linear search; 0 means the node is not one of the zone's intersections.
    auto position = [&](int node) {
        for (int i = 1; i <= z.NumberIntersections; ++i) {
            if (z.IntersectionList[static_cast<std::size_t>(i)] == node) return i;
        }
        return 0;
    };
    int minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    for (const VertexPoint& v : z.Vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    std::vector<int> candidates;
    for (int l = 1; l <= net.LinksRead; ++l) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        // Only link types 1, 2 and 4 qualify, and only when one end is an intersection of this
        // zone with a positive AreaWeight.
        if (link.LinkType != 1 && link.LinkType != 2 && link.LinkType != 4) continue;
        auto eligible = [&](int n) {
            return position(n) != 0 && net.NetworkNodes[static_cast<std::size_t>(n)].AreaWeight > 0;
        };
        if (eligible(link.ANode) || eligible(link.BNode)) candidates.push_back(l);
    }
    std::vector<double> dist(candidates.size());
    for (int x = minX; x <= maxX; ++x) {
        for (int y = minY; y <= maxY; ++y) {
            // A result of 0 skips the point. A result of 1 counts as half a point, and any other
            // nonzero result as a whole one.
            const int r = PointInPolygon(x, y, z.Vertices, z.VertexCount);
            if (r == 0) continue;
            // When there are no candidates, or all lie farther than kFarthestDistance, n stays 0
            // and the point adds nothing.
            double t = kFarthestDistance;
            for (std::size_t j = 0; j < candidates.size(); ++j) {
                const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(candidates[j])];
                const NodeRecord& a = net.NetworkNodes[static_cast<std::size_t>(link.ANode)];
                const NodeRecord& b = net.NetworkNodes[static_cast<std::size_t>(link.BNode)];
                const std::int64_t pa = (std::int64_t{x} - a.X) * (std::int64_t{x} - a.X) + (std::int64_t{y} - a.Y) * (std::int64_t{y} - a.Y);
                const std::int64_t pb = (std::int64_t{x} - b.X) * (std::int64_t{x} - b.X) + (std::int64_t{y} - b.Y) * (std::int64_t{y} - b.Y);
                const std::int64_t ab = (std::int64_t{a.X} - b.X) * (std::int64_t{a.X} - b.X) + (std::int64_t{a.Y} - b.Y) * (std::int64_t{a.Y} - b.Y);
                dist[j] = SegmentDistance(pa, pb, ab);
                if (dist[j] < t) t = dist[j];
            }
            int n = 0;
            // Ties share the point's weight: two links at the same least distance each get v/2.
            for (const double d : dist) n += d == t ? 1 : 0;
            if (n == 0) continue;
            const double v = r == 1 ? 0.5 : 1.0;
            for (std::size_t j = 0; j < candidates.size(); ++j) {
                if (dist[j] != t) continue;
                const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(candidates[j])];
                const NodeRecord& a = net.NetworkNodes[static_cast<std::size_t>(link.ANode)];
                const NodeRecord& b = net.NetworkNodes[static_cast<std::size_t>(link.BNode)];
                const std::int64_t pa = (std::int64_t{x} - a.X) * (std::int64_t{x} - a.X) + (std::int64_t{y} - a.Y) * (std::int64_t{y} - a.Y);
                const std::int64_t pb = (std::int64_t{x} - b.X) * (std::int64_t{x} - b.X) + (std::int64_t{y} - b.Y) * (std::int64_t{y} - b.Y);
                const int pA = position(link.ANode);
                const int pB = position(link.BNode);
                // The squared distances to the two ends decide which end gets the share. An exact
                // tie halves it between both ends, and an end outside the intersection list drops
                // its part. Example: a half point with two tied links gives 0.5/2 = 0.25 to a
                // link's nearer end, or 0.125 to each of its ends when they tie.
                if (pa < pb) {
                    if (pA != 0) pixels[static_cast<std::size_t>(pA)] += v / n;
                } else if (pa > pb) {
                    if (pB != 0) pixels[static_cast<std::size_t>(pB)] += v / n;
                } else {
                    if (pA != 0) pixels[static_cast<std::size_t>(pA)] += v / (2 * n);
                    if (pB != 0) pixels[static_cast<std::size_t>(pB)] += v / (2 * n);
                }
            }
        }
    }
    return pixels;
}

}  // namespace kez::fixture
