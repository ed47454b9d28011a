// Zone split: a two-zone fixture worked by hand (boundary points, equidistant
// links and ends, a link end that is no loading node) with its file byte for
// byte; the faster form against the per-point procedure on generated zones; the
// same file for one, two and eight threads; a stop writes nothing; a missing or
// foreign file is computed afresh.
#include "paths/zones/zone_split.h"

#include <gtest/gtest.h>

#include "paths/preparation/adjacency.h"
#include "support/memory_network.h"
#include "support/preparation_reference.h"

namespace kez {
namespace {

using fixture::Box;
using fixture::MemoryNetwork;

// Zone 1: the square 0..2 with loading nodes 1 (0,0), 2 (2,0) and 3 (0,2) of weights
// 1, 1, 2; link 1 along the bottom edge, link 2 along the top edge to node 4 (4,2)
// outside the zone. Zone 2 has a polygon and no loading node, zone 3 no polygon.
void TwoZones(MemoryNetwork& m) {
    m.ctx.params.ZoneSpread = 'Y';
    m.Node(101, 1, 1, 2);
    m.Node(102, 50, 50, 2);
    m.Node(103, 90, 90, 2);
    m.Zone(101, Box(0, 0, 2, 2));
    m.Zone(102, Box(40, 40, 60, 60));
    m.Zone(103);
    m.Node(1, 0, 0).AreaWeight = 1;
    m.Node(2, 2, 0).AreaWeight = 1;
    m.Node(3, 0, 2).AreaWeight = 2;
    m.Node(4, 4, 2).AreaWeight = 1;
    m.Link(1, 2);
    m.Link(3, 4);
    m.Link(101, 1, 3);
    m.Prepare();
}

TEST(ZoneSplit, TwoZonesByHand) {
    MemoryNetwork m;
    TwoZones(m);
    ComputeZoneSplit(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped());
    // Node 1: corner 0.5, half of (1,0) 0.25, half of boundary (0,1) 0.25, a quarter of
    // (1,1) 0.25. Node 2 likewise. Node 3: (0,2) and (1,2) 0.5 each, half of (2,2)
    // 0.25 (the other half goes to node 4, no loading node), half of (0,1) 0.25, half
    // of (1,1) 0.5, a quarter of (2,1) 0.125.
    const NodeRecord& zone = m.net().NetworkNodes[101];
    EXPECT_EQ(zone.PixelCount, (std::vector<double>{0, 1.25, 1.25, 2.125}));
    EXPECT_EQ(zone.ZoneSplit, (std::vector<double>{0, 1.25 / 6.75, 1.25 / 6.75, 4.25 / 6.75}));
    EXPECT_EQ(m.TempFile("ZoneSplit.tmp"),
              "1 3\r\n"
              "1  1.85185185185185E-0001  1.25000000000000E+0000 0 0\r\n"
              "2  1.85185185185185E-0001  1.25000000000000E+0000 2 0\r\n"
              "3  6.29629629629630E-0001  2.12500000000000E+0000 0 2\r\n"
              "2 0\r\n");
    EXPECT_EQ(fixture::PlainIntersectionAreas(m.ctx, 1), zone.PixelCount);
}

TEST(ZoneSplit, SameCountsAsThePerPointProcedure) {
    const fixture::ZoneLayout layouts[] = {{9, 40, 14, 8, 3}, {4, 25, 30, 12, 8}, {6, 18, 5, 3, 11}};
    for (const auto& layout : layouts) {
        MemoryNetwork m;
        m.ctx.params.ZoneSpread = 'Y';
        GenerateZones(m, layout);
        m.Prepare();
        for (int k = 1; k <= m.net().CentroidCount; ++k) {
            SCOPED_TRACE(::testing::Message() << "seed " << layout.seed << " zone " << k);
            const std::vector<double> plain = fixture::PlainIntersectionAreas(m.ctx, k);
            ASSERT_GT(plain.size(), 1u);
            EXPECT_EQ(FindIntersectionAreas(m.ctx, k, 1), plain);
        }
    }
}

// Far from the origin (within the box search's start of 999999), with links a
// million units long passing the zone: distances whose perpendicular form loses
// digits to cancellation.
TEST(ZoneSplit, SameCountsAsThePerPointProcedureWithLongLinksFarOut) {
    constexpr int kFar = 900000;
    MemoryNetwork m;
    m.ctx.params.ZoneSpread = 'Y';
    m.Node(100, kFar, kFar, 2);
    m.Zone(100, {{kFar - 40, kFar - 30}, {kFar + 35, kFar - 40}, {kFar + 40, kFar + 38}, {kFar - 10, kFar + 20},
                 {kFar - 38, kFar + 40}});
    const int inside[][2] = {{-20, -10}, {15, -12}, {5, 25}, {-25, 20}};
    for (int n = 1; n <= 4; ++n) m.Node(n, kFar + inside[n - 1][0], kFar + inside[n - 1][1]).AreaWeight = n;
    const int far[][2] = {{1000000, 3}, {-999999, 7}, {4, 1000001}, {700001, -699999}, {-3, -1000000}};
    for (int n = 5; n <= 9; ++n) m.Node(n, kFar + far[n - 5][0], kFar + far[n - 5][1]);
    for (int n = 1; n <= 4; ++n) {
        m.Link(n, n % 4 + 1);
        m.Link(n, n + 4);
    }
    m.Link(1, 9, 1);
    m.Prepare();
    ASSERT_EQ(m.net().NetworkNodes[100].NumberIntersections, 4);
    const std::vector<double> plain = fixture::PlainIntersectionAreas(m.ctx, 1);
    EXPECT_EQ(FindIntersectionAreas(m.ctx, 1, 1), plain);
}

TEST(ZoneSplit, FileDoesNotDependOnTheThreadCount) {
    std::string first;
    const int maxThreads[] = {1, 2, 8};
    const int workers[] = {0, 1, 7};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(maxThreads[i]);
        MemoryNetwork m;
        m.ctx.params.ZoneSpread = 'Y';
        m.ctx.params.MaxThreads = maxThreads[i];
        m.ctx.run.ProcessorCount = 8;
        GenerateZones(m, {12, 30, 16, 8, 21});
        m.Prepare();
        ComputeZoneSplit(m.ctx);
        ASSERT_FALSE(m.ctx.Stopped());
        EXPECT_EQ(m.ctx.run.ThreadCount, workers[i]);
        const std::string file = m.TempFile("ZoneSplit.tmp");
        ASSERT_FALSE(file.empty());
        if (i == 0) first = file;
        EXPECT_EQ(file, first);
    }
}

TEST(ZoneSplit, StopWritesNoFile) {
    struct Case {
        const char* name;
        int maxThreads;
        int stopAtCall;  // of ProcessPendingMessages
    };
    const Case cases[] = {
        // The start, the first zone's status text, then Stop after 2000 points of it.
        {"in the middle of a zone, one thread", 1, 3},
        // Stop as the workers start: none of them takes a zone.
        {"before the first zone, four threads", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNetwork m;
        m.ctx.params.ZoneSpread = 'Y';
        m.ctx.params.MaxThreads = c.maxThreads;
        m.ctx.run.ProcessorCount = 4;
        GenerateZones(m, {6, 60, 16, 8, 2});
        m.Prepare();
        m.host.onProcessMessages = [&] {
            if (m.host.processCalls >= c.stopAtCall) m.ctx.StopRun();
        };
        ComputeZoneSplit(m.ctx);
        EXPECT_TRUE(m.ctx.Stopped());
        EXPECT_EQ(m.host.processCalls, c.stopAtCall);
        EXPECT_FALSE(m.Exists(m.temp(), "ZoneSplit.tmp"));
    }
}

TEST(ZoneSplit, ReadTakesAMatchingFileAsWritten) {
    MemoryNetwork m;
    TwoZones(m);
    m.Write(m.temp(), "ZoneSplit.tmp", "1 3\r\n1 0.5 4 0 0\r\n2  2.5E-0001 1 2 0\r\n3 0.25 1\r\n2 0\r\n");
    ReadZoneSplit(m.ctx);
    const NodeRecord& zone = m.net().NetworkNodes[101];
    EXPECT_EQ(zone.ZoneSplit, (std::vector<double>{0, 0.5, 0.25, 0.25}));
    EXPECT_EQ(zone.PixelCount, (std::vector<double>{0, 4, 1, 1}));
}

TEST(ZoneSplit, ReadComputesAfreshWhenTheFileIsMissingOrForeign) {
    MemoryNetwork computed;
    TwoZones(computed);
    ComputeZoneSplit(computed.ctx);
    const std::string expected = computed.TempFile("ZoneSplit.tmp");
    const char* files[] = {
        nullptr,                                         // missing
        "",                                              // empty
        "1 3\r\n1 0.5 4 0 0\r\n2 0.25 1 2 0\r\n3 0.25 1 0 2\r\n",         // zone 2 missing
        "1 3\r\n1 0.5 4 0 0\r\n2 0.25 1 2 0\r\n4 0.25 1 0 2\r\n2 0\r\n",  // another node
        "1 2\r\n1 0.5 4 0 0\r\n2 0.25 1 2 0\r\n2 0\r\n",                  // another count
        "2 0\r\n1 3\r\n1 0.5 4 0 0\r\n2 0.25 1 2 0\r\n3 0.25 1 0 2\r\n",  // another order
        "1 3\r\n1 0.5 4 0 0\r\n2 x 1 2 0\r\n3 0.25 1 0 2\r\n2 0\r\n",     // not a number
        "1 3\r\n1 0.5 4 0 0\r\n",                                         // cut short
    };
    for (const char* file : files) {
        SCOPED_TRACE(file == nullptr ? "missing" : file);
        MemoryNetwork m;
        TwoZones(m);
        if (file != nullptr) m.Write(m.temp(), "ZoneSplit.tmp", file);
        ReadZoneSplit(m.ctx);
        EXPECT_FALSE(m.ctx.Stopped());
        EXPECT_EQ(m.TempFile("ZoneSplit.tmp"), expected);
        EXPECT_EQ(m.net().NetworkNodes[101].PixelCount, (std::vector<double>{0, 1.25, 1.25, 2.125}));
    }
}

}  // namespace
}  // namespace kez
