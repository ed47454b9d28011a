// Turns and complex intersections: the movement codes of a four-leg intersection,
// a T approached from the stem, one-way links into the node with a connector, the
// stop at further approaches of one street; the partners of a central node (five
// ties, equal bearings) with its interior and upstream links.
#include "paths/preparation/intersection_turns.h"

#include <gtest/gtest.h>

#include "model/messages/step_guard.h"
#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::MemoryNetwork;

std::string Lines(const std::vector<std::string>& lines) { return fixture::CrLfLines(lines); }

// Node 1 at the origin with legs east (2), north (3, smaller y), west (4), south (5).
void Legs(MemoryNetwork& m) {
    m.Node(1, 0, 0);
    m.Node(2, 10, 0);
    m.Node(3, 0, -10);
    m.Node(4, -10, 0);
    m.Node(5, 0, 10);
}

std::string Turns(MemoryNetwork& m) {
    m.Prepare();
    WriteTurns(m.ctx);
    return m.TempFile("Turns.tmp");
}

TEST(Turns, FourLegIntersection) {
    MemoryNetwork m;
    Legs(m);
    m.Link(1, 2, 2, 1);
    m.Link(3, 1, 2, 2);
    m.Link(1, 4, 2, 1);
    m.Link(5, 1, 2, 2);
    // From each leg: itself 0, the next leg by bearing 4, the same street 3, the rest 2.
    // From the south leg (the highest rank) the next leg is east, rank 0.
    EXPECT_EQ(Turns(m), Lines({"1 1 1 0 1 1 0", "1 1 2 4 1 1 0", "1 1 3 3 1 1 0", "1 1 4 2 1 1 0",
                               "1 2 1 2 2 0 0", "1 2 2 0 2 0 0", "1 2 3 4 2 0 0", "1 2 4 3 2 0 0",
                               "1 3 1 3 1 1 0", "1 3 2 2 1 1 0", "1 3 3 0 1 1 0", "1 3 4 4 1 1 0",
                               "1 4 1 4 2 0 0", "1 4 2 3 2 0 0", "1 4 3 2 2 0 0", "1 4 4 0 2 0 0"}));
}

TEST(Turns, TJunctionFromTheStem) {
    MemoryNetwork m;
    Legs(m);
    m.Link(1, 2, 2, 1);
    m.Link(1, 4, 2, 1);
    m.Link(5, 1, 2, 2);
    EXPECT_EQ(Turns(m), Lines({"1 1 1 0 1 1 0", "1 1 2 3 1 1 0", "1 1 3 2 1 1 0",
                               "1 2 1 3 1 1 0", "1 2 2 0 1 1 0", "1 2 3 4 1 1 0",
                               "1 3 1 4 2 0 0", "1 3 2 1 2 0 0", "1 3 3 0 2 0 0"}));
}

TEST(Turns, OneWayLinksIntoTheNodeAndAConnector) {
    MemoryNetwork m;
    Legs(m);
    m.Link(2, 1, 1, 1);  // one-way into the node from the east
    m.Link(4, 1, 1, 1);  // one-way into the node from the west
    m.Link(1, 3, 2, 2);  // two-way north
    m.Link(5, 1, 3);     // a connector: never an approach or exit, no rank in the steps
    // East to west: the opposing approach points into the node (5); north to west: the
    // first link after north is one-way inward (8); one-way links into the node are
    // never exits otherwise, nor U-turns.
    EXPECT_EQ(Turns(m), Lines({"1 1 2 5 1 0 0", "1 1 3 4 1 0 0", "1 2 1 5 1 0 0", "1 2 3 2 1 0 0",
                               "1 3 2 8 2 1 0", "1 3 3 0 2 1 0"}));
}

TEST(Turns, FurtherApproachesOfOneStreetStopWithASignOrSignal) {
    const std::vector<std::string> tee{"1 1 1 0 1 1 0", "1 1 2 3 1 1 0", "1 1 3 2 1 1 0",
                                       "1 2 1 3 1 1 0", "1 2 2 0 1 1 0", "1 2 3 4 1 1 0",
                                       "1 3 1 4 2 0 0", "1 3 2 1 2 0 0", "1 3 3 0 2 0 0"};
    enum Control { kNone, kSign, kSignal };
    for (const Control control : {kNone, kSign, kSignal}) {
        SCOPED_TRACE(control);
        MemoryNetwork m;
        Legs(m);  // node 1: the T of the test above
        m.Link(1, 2, 2, 1);
        m.Link(1, 4, 2, 1);
        m.Link(5, 1, 2, 2);
        // Node 6: three legs (east, north, west) of street 1.
        m.Node(6, 100, 0).Penalties.Signalized = control == kSignal;
        m.Node(7, 110, 0);
        m.Node(8, 100, -10);
        m.Node(9, 90, 0);
        m.Link(6, 7, 2, 1);
        m.Link(8, 6, 2, 1).SignPresent = control == kSign;
        m.Link(6, 9, 2, 1);
        const std::string turns = Turns(m);
        if (control == kNone) {
            // Without sign or signal the first further approach found is the opposing one.
            std::vector<std::string> all = tee;
            for (const char* line : {"6 4 4 0 1 1 0", "6 4 5 3 1 1 0", "6 4 6 2 1 1 0", "6 5 4 3 1 0 0",
                                     "6 5 5 0 1 0 0", "6 5 6 4 1 0 0", "6 6 4 3 1 1 0", "6 6 5 2 1 1 0",
                                     "6 6 6 0 1 1 0"}) {
                all.push_back(line);
            }
            EXPECT_FALSE(m.ctx.Stopped());
            EXPECT_EQ(turns, Lines(all));
            continue;
        }
        EXPECT_TRUE(m.ctx.Stopped());
        EXPECT_EQ(m.LastError(), "Multiple opposing approaches!\n\rNode is 6");
        EXPECT_EQ(turns, Lines(tee));  // the file as written up to node 6
    }
}

TEST(Turns, FileThatCannotBeWrittenStopsTheRunNamingIt) {
    MemoryNetwork m;
    Legs(m);
    m.Link(1, 2);
    m.Link(1, 4);
    m.Link(1, 5);
    m.Prepare();
    m.ctx.params.IntermediateMask = m.temp() + "gone/";
    GuardStep(m.ctx, [&] { WriteTurns(m.ctx); });
    EXPECT_TRUE(m.ctx.Stopped());
    const std::string path = m.temp() + "gone/Turns.tmp";
    EXPECT_EQ(m.LastError(), "Cannot write file!\n\r" + path + ": not written: its folder does not exist");
}

TEST(ComplexIntersections, PartnersInteriorAndUpstreamLinks) {
    MemoryNetwork m;
    m.Node(12, 0, 0);
    m.Node(21, 10, 0);
    m.Node(22, 0, -10);
    m.Node(23, -10, 0);
    m.Node(24, 20, 0);  // the same bearing from 12 as node 21
    m.Node(25, 0, 10);
    m.Node(30, 0, 20);
    m.Node(31, 30, 0);
    m.Node(32, 30, 10);
    for (const int p : {21, 22, 23, 24}) m.Link(12, p);
    m.Link(21, 24, 2, 3);  // 5: joins two partners
    m.Link(23, 22, 2, 4);  // 6: joins two partners, no other link of code 4 at either end
    m.Link(30, 21, 2, 3);  // 7
    m.Link(24, 31, 2, 3);  // 8
    m.Link(24, 32, 2, 3);  // 9: the last of code 3 at node 24
    m.Prepare();
    // Five ties of node 12: the first four are kept.
    m.Write(m.temp(), "IntTag.tmp", "12 21 1\r\n12 22 2\r\n12 23\r\n12 24 9 9\r\n25 12\r\n");
    BuildComplexIntersections(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped());
    // Places by bearing, 21 before 24 at the same bearing as in "IntTag.tmp".
    EXPECT_EQ(m.TempFile("ComplexIntNodes.tmp"), Lines({"12 4", "21 1", "22 3", "23 4", "24 2"}));
    EXPECT_EQ(m.TempFile("ComplexIntLinks.tmp"), Lines({"5 12 21 24 7 9", "6 12 23 22 0 0"}));
}

TEST(ComplexIntersections, EmptyOrBrokenTieFile) {
    MemoryNetwork m;
    m.Node(1, 0, 0);
    m.Node(2, 1, 0);
    m.Link(1, 2);
    m.Prepare();
    m.Write(m.temp(), "IntTag.tmp", "");
    BuildComplexIntersections(m.ctx);
    EXPECT_EQ(m.TempFile("ComplexIntNodes.tmp"), "");
    EXPECT_EQ(m.TempFile("ComplexIntLinks.tmp"), "");
    m.Write(m.temp(), "IntTag.tmp", "1 7\r\n");  // a node the network does not have
    EXPECT_THROW(BuildComplexIntersections(m.ctx), std::runtime_error);
}

}  // namespace
}  // namespace kez
