// Zone geometry: the polygon test on a square, at local extremes and horizontal
// runs; the box pre-check and the row sweep against the plain test on every grid
// point around the fixture polygons; the loading nodes and zones of nodes; the zone
// and nearest loading node of a longitude/latitude point; "polygons.tmp".
#include "paths/zones/zone_geometry.h"

#include <gtest/gtest.h>

#include <random>

#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::Box;
using fixture::MemoryNetwork;

struct PointCase {
    int x, y, expected;
};

void ExpectPoints(const std::vector<VertexPoint>& polygon, std::initializer_list<PointCase> cases) {
    for (const PointCase& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, polygon, static_cast<int>(polygon.size())), c.expected)
            << "(" << c.x << "," << c.y << ")";
    }
}

// A notch from the top edge down to the local extreme (5,5).
const std::vector<VertexPoint> kNotch{{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
// A step: a horizontal edge (10,5)-(20,5) inside the outline.
const std::vector<VertexPoint> kStep{{0, 0}, {10, 0}, {10, 5}, {20, 5}, {20, 10}, {0, 10}};
// A slot from the bottom edge whose floor (4,5)-(6,5) turns back.
const std::vector<VertexPoint> kSlot{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}};
// A comb of horizontal runs, collinear vertices and a repeated vertex.
const std::vector<VertexPoint> kComb{{0, 0}, {3, 0}, {3, 4}, {5, 4}, {5, 0}, {9, 0}, {9, 0}, {12, 0}, {12, 9},
                                     {9, 9}, {9, 4}, {7, 4}, {7, 9}, {4, 9}, {2, 9}, {2, 6}, {0, 6}};

TEST(ZoneGeometry, PointInPolygonOnTheSquare) {
    ExpectPoints(Box(0, 0, 10, 10),
                 {{5, 5, 2}, {10, 5, 1}, {5, 0, 1}, {0, 0, 1}, {11, 5, 0}, {-1, 5, 0}, {5, 11, 0}, {5, -1, 0}});
    EXPECT_EQ(PointInPolygon(0, 0, nullptr, 0), 0);
}

TEST(ZoneGeometry, PointInPolygonAtLocalExtremesAndHorizontalRuns) {
    // Level with the notch's lowest vertex: no crossing counted there.
    ExpectPoints(kNotch, {{-1, 5, 0}, {2, 5, 2}, {5, 5, 1}, {7, 5, 2}, {11, 5, 0}, {1, 8, 2}, {2, 8, 1}, {5, 8, 0},
                          {8, 8, 1}, {9, 8, 2}});
    // A diamond's top and bottom vertices: points level with them, left of them, are outside.
    const std::vector<VertexPoint> diamond{{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    ExpectPoints(diamond, {{5, 0, 0}, {10, 0, 1}, {15, 0, 0}, {5, 20, 0}, {-3, 10, 0}, {0, 10, 1}, {10, 10, 2}});
    // Level with a horizontal edge that continues the outline.
    ExpectPoints(kStep, {{-3, 5, 0}, {5, 5, 2}, {10, 5, 1}, {15, 5, 1}, {20, 5, 1}, {25, 5, 0}, {15, 7, 2}, {15, 3, 0}});
    // Level with a run that touches the level and turns back.
    ExpectPoints(kSlot, {{-1, 5, 0}, {2, 5, 2}, {4, 5, 1}, {5, 5, 1}, {8, 5, 2}, {12, 5, 0}, {5, 7, 0}, {5, 3, 2}});
}

// Random polygons on a small grid: many collinear, horizontal and repeated vertices.
std::vector<VertexPoint> RandomPolygon(std::mt19937& random) {
    std::uniform_int_distribution<int> count(3, 12), coordinate(-6, 6);
    std::vector<VertexPoint> p(static_cast<std::size_t>(count(random)));
    for (VertexPoint& v : p) v = {coordinate(random), coordinate(random)};
    return p;
}

TEST(ZoneGeometry, PreCheckAndRowSweepAgreeWithThePlainTestAroundEveryPolygon) {
    std::vector<std::vector<VertexPoint>> polygons{Box(0, 0, 10, 10), kNotch, kStep, kSlot, kComb,
                                                   {{0, 0}, {20, 3}, {7, 11}}};
    std::mt19937 random(5);
    for (int i = 0; i < 400; ++i) polygons.push_back(RandomPolygon(random));
    std::vector<PolygonRun> runs;
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        const auto& p = polygons[k];
        const int n = static_cast<int>(p.size());
        const PolygonBox box = PolygonBox::Of(p.data(), n);
        for (int y = box.minY - 3; y <= box.maxY + 3; ++y) {
            ClassifyPolygonRow(p.data(), n, y, box.minX - 3, box.maxX + 3, runs);
            std::size_t at = 0;
            for (int x = box.minX - 3; x <= box.maxX + 3; ++x) {
                const int plain = PointInPolygon(x, y, p, n);
                if (box.Excludes(x, y)) {
                    ASSERT_EQ(plain, 0) << "polygon " << k << " (" << x << "," << y << ")";
                }
                while (at < runs.size() && runs[at].x1 < x) ++at;
                const int swept = at < runs.size() && runs[at].x0 <= x ? runs[at].where : 0;
                ASSERT_EQ(swept, plain) << "polygon " << k << " (" << x << "," << y << ")";
            }
        }
    }
}

TEST(ZoneGeometry, LoadingNodesOnTheCommonEdgeOfTwoZones) {
    MemoryNetwork m;
    m.ctx.params.ZoneSpread = 'Y';
    // Zone 3 spans x 0..10, zone 5 x 10..20, zone 4 x 20..30; zones 1 and 2 lie apart.
    const int west[] = {0, -40, -20, 0, 20, 10};
    for (int k = 1; k <= 5; ++k) {
        m.Node(100 + k, 0, 50, 2);
        m.Zone(100 + k, Box(west[k], 0, west[k] + 10, 10));
    }
    m.Node(1, 10, 5).AreaWeight = 1;   // edge of zones 3 and 5
    m.Node(2, 20, 10).AreaWeight = 2;  // corner of zones 5 and 4
    m.Node(3, 5, 5).AreaWeight = 0;    // no weight: no loading node, no zone
    m.Node(4, 25, 5, 4).AreaWeight = 1;
    m.Node(5, 25, 6, 4).AreaWeight = 1;  // no link
    m.Node(6, 15, 5, 7);                 // a tag: a zone, never a loading node
    m.Link(1, 2);
    m.Link(2, 3);
    m.Link(4, 1);
    m.Link(6, 2);
    m.Prepare();
    const auto& nodes = m.net().NetworkNodes;
    EXPECT_EQ(nodes[103].IntersectionList, (std::vector<int>{0, 1}));
    EXPECT_EQ(nodes[105].IntersectionList, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(nodes[104].IntersectionList, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(nodes[105].NumberIntersections, 2);
    const int zoneOf[] = {0, 3, 4, 0, 4, 0, 5};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(nodes[static_cast<std::size_t>(n)].CentroidNumber, zoneOf[n]) << n;
    EXPECT_EQ(nodes[103].CentroidNumber, 3);  // centroids keep their own number
}

TEST(ZoneGeometry, WithoutZoneSpreadOnlyTagsGetZones) {
    MemoryNetwork m;
    m.ctx.params.ZoneSpread = 'N';
    m.Node(100, 5, 5, 2);
    m.Zone(100, Box(0, 0, 10, 10));
    m.Node(1, 3, 3).AreaWeight = 1;
    m.Node(2, 4, 4, 7);
    m.Link(1, 2);
    m.Node(1, 3, 3).CentroidNumber = 9;  // left from an earlier read
    m.Prepare();
    EXPECT_EQ(m.net().NetworkNodes[1].CentroidNumber, 0);
    EXPECT_EQ(m.net().NetworkNodes[2].CentroidNumber, 1);
    EXPECT_EQ(m.net().NetworkNodes[100].NumberIntersections, 0);
    EXPECT_EQ(m.net().NetworkNodes[100].IntersectionList, (std::vector<int>{0}));
}

TEST(ZoneGeometry, LocateZoneFindsTheFirstZoneAndTheNearestLoadingNode) {
    constexpr int kDegree = 10000000;
    MemoryNetwork m;
    m.ctx.params.ZoneSpread = 'Y';
    for (int k = 1; k <= 7; ++k) m.Node(100 + k, 0, 0, 2);
    for (int k = 1; k <= 7; ++k) {
        // Zones 2 and 7 share the edge at longitude 1; the others lie far away.
        const int west = k == 2 ? 0 : (k == 7 ? kDegree : 50 * kDegree);
        m.Zone(100 + k, k == 2 || k == 7 ? Box(west, 0, west + kDegree, kDegree) : std::vector<VertexPoint>{});
    }
    m.Ready();
    // Loading nodes of zone 7 at longitude 1.2 and 1.6, latitude 0.5 (degrees x 10^7).
    NodeRecord& zone7 = m.net().NetworkNodes[107];
    m.Node(1, 0, 0).longitude = 12000000;
    m.Node(2, 0, 0).longitude = 16000000;
    m.Node(3, 0, 0).longitude = 13000000;
    for (int n = 1; n <= 3; ++n) {
        m.net().NetworkNodes[static_cast<std::size_t>(n)].latitude = 5000000;
        m.net().NetworkNodes[static_cast<std::size_t>(n)].AreaWeight = n == 3 ? 0 : 1;
    }
    zone7.IntersectionList = {0, 1, 2, 3};
    zone7.NumberIntersections = 3;
    struct Case {
        double longitude, latitude;
        int position, zoneNode;
    };
    const Case cases[] = {
        {1.0, 0.5, 0, 102},    // on the shared edge: zone 2, which has no loading node
        {1.5, 0.5, 2, 107},    // nearer to 1.6 than to 1.2; 1.3 has no weight
        {1.25, 0.5, 1, 107},
        {3.0, 0.5, 0, 0},      // in no zone
        {1.5, 1.0000001, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.longitude << " " << c.latitude);
        int node = -1;
        EXPECT_EQ(LocateZone(m.ctx, c.longitude, c.latitude, node), c.position);
        EXPECT_EQ(node, c.zoneNode);
    }
    m.ctx.params.ZoneSpread = 'N';
    int node = 0;
    EXPECT_EQ(LocateZone(m.ctx, 1.5, 0.5, node), 1);
    EXPECT_EQ(node, 107);
}

TEST(ZoneGeometry, PolygonsFileListsEveryZone) {
    MemoryNetwork m;
    m.Node(5, 0, 0, 2);
    m.Node(6, 0, 0, 5);
    m.Zone(5, {{-1200, 300}, {40, 300}, {40, -7}});
    m.Zone(6);
    m.Ready();
    WritePolygons(m.ctx);
    EXPECT_EQ(m.TempFile("polygons.tmp"), "5 3\r\n-1200 300\r\n40 300\r\n40 -7\r\n6 0\r\n");
}

}  // namespace
}  // namespace kez
