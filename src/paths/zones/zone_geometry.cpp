/*
 * Decides where integer points lie against zone polygons and uses that to tie network nodes to
 * zones. PointInPolygon is the crossing-count test. ClassifyPolygonRow gives the same answers for
 * a whole row at once by turning each of its rules into steps along x, and PolygonBox rejects far
 * points cheaply before either runs. FindZoneNodes fills each node's CentroidNumber and each
 * zone's IntersectionList from the projected Vertices. Locate maps a longitude/latitude point
 * through VerticesLongLat to a zone, and with zone spreading it picks a loading node from the
 * lists that FindZoneNodes builds.
 */
#include "paths/zones/zone_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/network/network_files.h"
#include "model/tables/add_files_text.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Vertex i's neighbours, wrapping around.
int NextOf(int i, int n) { return i + 1 == n ? 0 : i + 1; }
int PrevOf(int i, int n) { return i == 0 ? n - 1 : i - 1; }

// A horizontal edge i..next at level y that starts a run to the right of the point:
// true when the first vertices off the level after the run and before it lie on the
// same side of y (the run touches the level and turns back, crossing nothing).
bool RunTurnsBack(const VertexPoint* v, int n, int i, int next, int y) {
    // Scans forward from the vertex after the run's far end and stops before coming back to i, so
    // the further horizontal vertices of a longer run are skipped.
    int after = 0;
    bool foundAfter = false;
    for (int j = NextOf(next, n); j != i; j = NextOf(j, n)) {
        if (v[j].y != y) {
            after = v[j].y;
            foundAfter = true;
            break;
        }
    }
    int before = 0;
    bool foundBefore = false;
    // Scans backward from the vertex before i. When every vertex lies on level y, neither scan
    // finds one and the result is false.
    for (int j = PrevOf(i, n); j != next; j = PrevOf(j, n)) {
        if (v[j].y != y) {
            before = v[j].y;
            foundBefore = true;
            break;
        }
    }
    // Example: at level 5, with the vertex after the run at y 8 and the one before at y 9, both
    // lie above, so the result is true. With 8 and 2 the boundary passes through the level and the
    // result is false.
    return foundAfter && foundBefore && ((after > y && before > y) || (after < y && before < y));
}

// The edge i..next crosses level y, counting its first vertex and not its second.
bool Crosses(int yi, int yNext, int y) {
    // The first vertex's level is included and the second's is not, so a vertex that the boundary
    // passes through is counted once, by the edge leaving it. Example: an edge from y 7 down to y
    // 5 counts levels 6 and 7, not 5. Horizontal edges never count.
    return (yi > yNext && yNext < y && y <= yi) || (yi < yNext && yi <= y && y < yNext);
}

// A peak or valley at the level is counted by exactly one edge although the boundary only touches
// the level there, so callers take that count back.
bool LocalExtreme(int yPrev, int y, int yNext) { return (y > yNext && y > yPrev) || (y < yNext && y < yPrev); }

// Where the non-horizontal edge a..b meets level y, in double precision.
double CrossingX(const VertexPoint& a, const VertexPoint& b, int y) {
    // Linear interpolation. Example: a (0,0), b (10,4) and y 2 give 0 + 2 * -10 / -4 = 5. Callers
    // pass only edges that cross the level, so a.y differs from b.y.
    return static_cast<double>(a.x) + (static_cast<double>(y) - static_cast<double>(a.y)) *
                                          (static_cast<double>(a.x) - static_cast<double>(b.x)) /
                                          (static_cast<double>(a.y) - static_cast<double>(b.y));
}

}  // namespace

int PointInPolygon(int px, int py, const VertexPoint* v, int n) {
    if (n <= 0 || v == nullptr) return 0;
    int c = 0;
    for (int i = 0; i < n; ++i) {
        const int next = NextOf(i, n);
        const int prev = PrevOf(i, n);
        const VertexPoint& a = v[i];
        const VertexPoint& b = v[next];
        // Each edge's second vertex is checked when it becomes the first vertex of the next edge.
        if (px == a.x && py == a.y) return 1;
        if (a.y == b.y && py == a.y) {
            if ((px > a.x && px < b.x) || (px < a.x && px > b.x)) return 1;
            // Only the first edge of a run, whose previous vertex is off the level, and only a
            // point left of it: the edge leaving the run is counted below, so a run that merely
            // touches the level is taken off again.
            if (px < a.x && px < b.x && v[prev].y != py && RunTurnsBack(v, n, i, next, py)) --c;
        }
        if (Crosses(a.y, b.y, py)) {
            if (px == a.x && px == b.x) return 1;
            // Both ends are at or right of the point, so the crossing is too. A crossing exactly
            // at px would be vertex a, which has already returned 1.
            if (px <= a.x && px <= b.x) {
                ++c;
            } else {
                const double xi = CrossingX(a, b, py);
                if (static_cast<double>(px) == xi) return 1;
                if (xi > px) ++c;
            }
            // A peak or valley right of the point was counted once by this edge but does not cross
            // the ray, so that count is removed.
            if (px < a.x && py == a.y && LocalExtreme(v[prev].y, py, b.y)) --c;
        }
    }
    // Decrements can leave c at zero or below, and only a positive odd count is inside. Example:
    // with crossings at x 3 and 9, a point at x 1 gets c 2 and is outside, while one at x 5 counts
    // only 9 and is inside.
    return c > 0 && c % 2 == 1 ? 2 : 0;
}

PolygonBox PolygonBox::Of(const VertexPoint* v, int n) {
    PolygonBox box;
    if (n <= 0 || v == nullptr) return box;
    // With no vertices the default box stays, whose maxX below minX makes it Empty.
    box = {v[0].x, v[0].x, v[0].y, v[0].y};
    for (int i = 1; i < n; ++i) {
        box.minX = std::min(box.minX, v[i].x);
        box.maxX = std::max(box.maxX, v[i].x);
        box.minY = std::min(box.minY, v[i].y);
        box.maxY = std::max(box.maxY, v[i].y);
    }
    return box;
}

void ClassifyPolygonRow(const VertexPoint* v, int n, int py, int xLow, int xHigh, std::vector<PolygonRun>& runs) {
    runs.clear();
    // Runs are cleared, not appended to, so an empty range or polygon leaves none.
    if (n <= 0 || v == nullptr || xHigh < xLow) return;
    // The count of the crossing test as steps: a step adds `count` for every x below
    // `at`. Boundary points and runs add `edge` from `at` on. Each rule of
    // PointInPolygon depends on x only through such a comparison.
    struct Event {
        long long at;
        int count;  // change of the crossing count when x reaches `at`
        int edge;   // change of the boundary cover when x reaches `at`
    };
    std::vector<Event> events;
    int count = 0;  // the crossing count far to the left
    // A rule that holds for x < at is added to the far-left count now and removed by an event once
    // the sweep reaches at. Example: below(6, 1) adds 1 for every x up to 5.
    auto below = [&](long long at, int delta) {
        count += delta;
        events.push_back({at, -delta, 0});
    };
    // Cover rises at first and falls after last; any positive cover makes the point boundary
    // whatever the count.
    auto boundary = [&](long long first, long long last) {
        events.push_back({first, 0, 1});
        events.push_back({last + 1, 0, -1});
    };
    for (int i = 0; i < n; ++i) {
        const int next = NextOf(i, n);
        const int prev = PrevOf(i, n);
        const VertexPoint& a = v[i];
        const VertexPoint& b = v[next];
        if (a.y == py) boundary(a.x, a.x);
        if (a.y == b.y && py == a.y) {
            const long long lo = std::min(a.x, b.x);
            const long long hi = std::max(a.x, b.x);
            // Only the points strictly between the ends; both ends are marked as vertices on their
            // own iterations.
            if (hi - lo >= 2) boundary(lo + 1, hi - 1);
            if (v[prev].y != py && RunTurnsBack(v, n, i, next, py)) below(lo, -1);
        }
        if (Crosses(a.y, b.y, py)) {
            if (a.x == b.x) {
                boundary(a.x, a.x);
                // px == a.x is boundary and px < a.x counts, so the count holds for x <= a.x, that
                // is, below a.x + 1.
                below(static_cast<long long>(a.x) + 1, 1);
            } else {
                const long long lo = std::min(a.x, b.x);
                const double xi = CrossingX(a, b, py);
                // PointInPolygon counts px <= lo or px < xi; for integers that is x < lo + 1 or x
                // < ceil(xi), hence the larger bound. Example: lo 3 and xi 5.5 give below(6),
                // counting x 3, 4 and 5.
                below(std::max(lo + 1, static_cast<long long>(std::ceil(xi))), 1);
                // PointInPolygon returns 1 for px == xi only when px exceeds an end, so an
                // integral xi equal to lo is not marked.
                if (xi > static_cast<double>(lo) && xi == std::floor(xi)) {
                    boundary(static_cast<long long>(xi), static_cast<long long>(xi));
                }
            }
            // The same take-back as PointInPolygon's peak or valley rule, which applies for x <
            // a.x.
            if (py == a.y && LocalExtreme(v[prev].y, py, b.y)) below(a.x, -1);
        }
    }
    // The order among events sharing one at does not matter, since all of them are applied before
    // that x is classified.
    std::sort(events.begin(), events.end(), [](const Event& l, const Event& r) { return l.at < r.at; });
    int cover = 0;
    std::size_t e = 0;
    long long x = xLow;
    const long long end = static_cast<long long>(xHigh) + 1;
    while (x < end) {
        while (e < events.size() && events[e].at <= x) {
            count += events[e].count;
            cover += events[e].edge;
            ++e;
        }
        // The class is constant from x up to the next event, so the whole stretch is classified at
        // once.
        const long long stop = e < events.size() ? std::min(events[e].at, end) : end;
        const int where = cover > 0 ? 1 : (count > 0 && count % 2 == 1 ? 2 : 0);
        if (where != 0) {
            // A stretch that continues the previous run with the same class extends it, so an
            // event that changes no answer does not split a run.
            if (!runs.empty() && runs.back().where == where && runs.back().x1 + 1LL == x) {
                runs.back().x1 = static_cast<int>(stop - 1);
            } else {
                runs.push_back({static_cast<int>(x), static_cast<int>(stop - 1), where});
            }
        }
        x = stop;
    }
}

void FindZoneNodes(Context& ctx) {
    if (ctx.Stopped()) return;
    NetworkState& net = ctx.model.network;
    // Node types 2, 5 and 6 are neither reset nor assigned here.
    auto isZoneNode = [](const NodeRecord& node) {
        return node.NodeType == 2 || node.NodeType == 5 || node.NodeType == 6;
    };
    const bool spread = ctx.params.ZoneSpread == 'Y';
    // The nodes to test, ordered by Y, so that a zone finds those level with its box.
    std::vector<int> byY;
    for (int j = 1; j <= net.NodesRead; ++j) {
        NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(j)];
        if (isZoneNode(node)) continue;
        node.CentroidNumber = 0;
        const bool loadingType = node.NodeType == 1 || node.NodeType == 4;
        // Types 1 and 4 are tested only with ZoneSpread 'Y', Nl not negative and a nonzero
        // AreaWeight; an excluded node keeps CentroidNumber 0.
        if (loadingType && (node.Nl < 0 || node.AreaWeight == 0 || !spread)) continue;
        byY.push_back(j);
    }
    // Stable, so nodes of equal Y keep ascending node number.
    std::stable_sort(byY.begin(), byY.end(), [&](int l, int r) {
        return net.NetworkNodes[static_cast<std::size_t>(l)].Y < net.NetworkNodes[static_cast<std::size_t>(r)].Y;
    });
    std::vector<int> candidates;
    for (int k = 1; k <= net.CentroidCount; ++k) {
        NodeRecord& zone = net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
        zone.NumberIntersections = 0;
        // A zone without vertices keeps its previous IntersectionList.
        if (zone.VertexCount <= 0) continue;
        const PolygonBox box = PolygonBox::Of(zone.Vertices.data(), zone.VertexCount);
        // The first node with Y >= minY; the scan stops past maxY, so only the box's rows are
        // visited.
        const auto first = std::lower_bound(byY.begin(), byY.end(), box.minY, [&](int j, int y) {
            return net.NetworkNodes[static_cast<std::size_t>(j)].Y < y;
        });
        candidates.clear();
        for (auto it = first; it != byY.end(); ++it) {
            const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(*it)];
            if (node.Y > box.maxY) break;
            if (!box.Excludes(node.X, node.Y)) candidates.push_back(*it);
        }
        // Back to node-number order, so IntersectionList comes out ascending.
        std::sort(candidates.begin(), candidates.end());
        // Entry 0 is a placeholder, so loading nodes sit at the 1-based positions that Locate
        // returns.
        std::vector<int> list(1, 0);
        for (const int j : candidates) {
            NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(j)];
            if (PointInPolygon(node.X, node.Y, zone.Vertices.data(), zone.VertexCount) == 0) continue;
            // Zones are visited in ascending k, so a node in or on several polygons keeps the
            // lowest zone number.
            if (node.CentroidNumber == 0) node.CentroidNumber = k;
            if (node.NodeType == 1 || node.NodeType == 4) list.push_back(j);
        }
        zone.NumberIntersections = static_cast<int>(list.size()) - 1;
        zone.IntersectionList = std::move(list);
    }
}

ZoneLocator::ZoneLocator(const Context& ctx) : ctx_(ctx) {
    const NetworkState& net = ctx.model.network;
    const int zones = net.CentroidCount;
    boxes_.assign(static_cast<std::size_t>(std::max(zones, 0)) + 1, PolygonBox{});
    long long minY = std::numeric_limits<long long>::max();
    long long maxY = std::numeric_limits<long long>::min();
    for (int k = 1; k <= zones; ++k) {
        const NodeRecord& zone = net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
        PolygonBox& box = boxes_[static_cast<std::size_t>(k)];
        // Clamped to the stored vertices, so a VertexCount above the array size is not read past.
        box = PolygonBox::Of(zone.VerticesLongLat.data(), std::min<int>(zone.VertexCount, static_cast<int>(zone.VerticesLongLat.size())));
        if (box.Empty()) continue;
        minY = std::min<long long>(minY, box.minY);
        maxY = std::max<long long>(maxY, box.maxY);
    }
    // No zone has a box: bands_ stays 0 and Locate returns 0 for every point.
    if (minY > maxY) return;
    bands_ = std::clamp(zones, 1, 4096);
    minY_ = minY;
    // The +1 keeps the top row inside the last band. Example: minY 0, maxY 100 and 4 bands give
    // height 26, and 100 / 26 = 3.
    bandHeight_ = (maxY - minY) / bands_ + 1;
    std::vector<std::vector<int>> bands(static_cast<std::size_t>(bands_));
    for (int k = 1; k <= zones; ++k) {
        const PolygonBox& box = boxes_[static_cast<std::size_t>(k)];
        if (box.Empty()) continue;
        const long long b0 = (box.minY - minY_) / bandHeight_;
        const long long b1 = (box.maxY - minY_) / bandHeight_;
        // A zone is listed in every band its box spans, in ascending zone number.
        for (long long b = b0; b <= b1; ++b) bands[static_cast<std::size_t>(b)].push_back(k);
    }
    // bandStart_ ends with bands_ + 1 offsets; band b holds entries bandStart_[b] up to
    // bandStart_[b+1] - 1.
    bandStart_.push_back(0);
    for (const auto& band : bands) {
        bandZones_.insert(bandZones_.end(), band.begin(), band.end());
        bandStart_.push_back(static_cast<int>(bandZones_.size()));
    }
}

int ZoneLocator::Locate(double longitude, double latitude, int& zoneNode) const {
    zoneNode = 0;
    const double cosPhi = std::cos(latitude * std::numbers::pi / 180.0);
    const double scaledX = longitude * 1e7;
    const double scaledY = latitude * 1e7;
    // A point beyond the range of the stored coordinates lies in no polygon.
    constexpr double kLimit = 2147483647.0;
    // The negated comparisons also reject NaN.
    if (!(std::fabs(scaledX) <= kLimit) || !(std::fabs(scaledY) <= kLimit) || bands_ == 0) return 0;
    const auto x = static_cast<int>(RoundHalfEven(scaledX));
    const auto y = static_cast<int>(RoundHalfEven(scaledY));
    const long long band = (static_cast<long long>(y) - minY_) / bandHeight_;
    // The division truncates toward zero, so a y slightly below minY_ would land in band 0 and is
    // rejected separately. Example: y - minY_ = -5 with height 26 gives 0.
    if (y < minY_ || band >= bands_) return 0;
    const NetworkState& net = ctx_.model.network;
    int zone = 0;
    // The first zone of the band, in ascending number, whose polygon holds the point, boundary
    // included, is taken.
    for (int e = bandStart_[static_cast<std::size_t>(band)]; e < bandStart_[static_cast<std::size_t>(band) + 1]; ++e) {
        const int k = bandZones_[static_cast<std::size_t>(e)];
        if (boxes_[static_cast<std::size_t>(k)].Excludes(x, y)) continue;
        const NodeRecord& z = net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
        const int count = std::min<int>(z.VertexCount, static_cast<int>(z.VerticesLongLat.size()));
        if (PointInPolygon(x, y, z.VerticesLongLat.data(), count) > 0) {
            zone = k;
            break;
        }
    }
    if (zone == 0) return 0;
    zoneNode = net.ZoneNodeIndex[static_cast<std::size_t>(zone - 1)];
    if (ctx_.params.ZoneSpread != 'Y') return 1;
    const NodeRecord& z = net.NetworkNodes[static_cast<std::size_t>(zoneNode)];
    // Starting bound on the squared distance in degrees; the strict < keeps the lowest position
    // among equally near nodes.
    double best = 1e8;
    int position = 0;
    for (int j = 1; j <= z.NumberIntersections && j < static_cast<int>(z.IntersectionList.size()); ++j) {
        const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(z.IntersectionList[static_cast<std::size_t>(j)])];
        if (!(node.AreaWeight > 0)) continue;
        // Ten-millionths of a degree are brought back to degrees, and the east-west difference is
        // scaled by the cosine of the point's latitude.
        const double dx = cosPhi * (x - static_cast<double>(node.longitude)) / 1e7;
        const double dy = (y - static_cast<double>(node.latitude)) / 1e7;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            position = j;
        }
    }
    return position;
}

int LocateZone(const Context& ctx, double longitude, double latitude, int& zoneNode) {
    // A new band index is built on each call; repeated lookups can share one ZoneLocator instead.
    return ZoneLocator(ctx).Locate(longitude, latitude, zoneNode);
}

void WritePolygons(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    std::string text;
    // Each zone gets a header line with its centroid node and vertex count, then one x y line per
    // vertex, all ending in CRLF.
    for (int k = 1; k <= net.ZoneCount; ++k) {
        const int node = net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)];
        const NodeRecord& zone = net.NetworkNodes[static_cast<std::size_t>(node)];
        AppendInt(text, node);
        text += ' ';
        AppendInt(text, zone.VertexCount);
        text += "\r\n";
        for (int i = 0; i < zone.VertexCount; ++i) {
            const VertexPoint& p = zone.VerticesLongLat[static_cast<std::size_t>(i)];
            AppendInt(text, p.x);
            text += ' ';
            AppendInt(text, p.y);
            text += "\r\n";
        }
    }
    TextOutput out;
    out.Text(text);
    out.WriteTo(ctx.outputs, TempFolder(ctx) + "polygons.tmp");
}

}  // namespace kez
