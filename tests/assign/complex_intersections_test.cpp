// Complex intersections merged into one record at their center, against records
// worked by hand: two members joined by one interior link, four members joined in a
// ring, a ring with a link missing, a pair without a joining link, a three-member
// center left alone, and the stops.
#include <gtest/gtest.h>

#include "assign/intersection_records.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

struct Group {
    int approach, immRight, aLeft;
    double left;
};

class ComplexIntersections : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.model.network.NodeCount = 30;
        ctx.model.network.LinkCount = 50;
        ctx.model.Intersections.resize(31);
    }
    void Record(int node, const std::vector<Group>& groups) {
        auto r = std::make_unique<IntersectionRecord>();
        r->NumberApproaches = static_cast<int>(groups.size());
        r->App.resize(2 * groups.size() + 1);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            LaneGroupRecord& l = r->App[g + 1];
            l.Approach = groups[g].approach;
            l.ImmRight = groups[g].immRight;
            l.ALeft = groups[g].aLeft;
            l.Left = groups[g].left;
            l.Opposing = {99, 98};
        }
        ctx.model.Intersections[static_cast<std::size_t>(node)] = std::move(r);
    }
    const IntersectionRecord* At(int node) const { return ctx.model.Intersections[static_cast<std::size_t>(node)].get(); }
    void Files(const std::string& nodes, const std::string& links) {
        p.Write(p.temp(), "ComplexIntNodes.tmp", nodes);
        p.Write(p.temp(), "ComplexIntLinks.tmp", links);
    }

    ScratchProject p;
    Context& ctx = p.ctx;
};

// Center 10 of members 5 and 6, joined by interior link 3 (5 to 6), which continues
// as link 1 at node 5 and as link 4 at node 6.
TEST_F(ComplexIntersections, TwoMembersByHand) {
    Record(5, {{1, 0, 0, 11}, {3, 0, 0, 12}, {7, 1, 9, 13}, {8, 0, 1, 14}});
    Record(6, {{4, 0, 0, 21}, {3, 0, 0, 22}, {5, 4, 6, 23}, {6, 0, 4, 24}});
    Record(10, {{2, 0, 0, 1}});  // the center's own record is replaced
    Files("10 2\r\n5 1\r\n6 2\r\n", "3 10 5 6 1 4\r\n");
    ASSERT_TRUE(ReadComplexIntersections(ctx)) << p.LastError();
    EXPECT_EQ(At(5), nullptr);
    EXPECT_EQ(At(6), nullptr);
    const IntersectionRecord* r = At(10);
    ASSERT_NE(r, nullptr);
    // Node 5's groups other than the interior link, then node 6's.
    struct Expected {
        int approach, opposing, immRight, aLeft, origLeft;
        double left;
    };
    const Expected expected[] = {
        {1, 4, 0, 0, 0, 22},  // a: opposes b, takes node 6's left turns from link 3
        {7, 5, 1, 5, 9, 13},  // r1: opposes r2, its left turns now enter r2's approach
        {8, 2, 4, 1, 0, 14},  // l1: opposes r1, its immediate right is link 4
        {4, 1, 0, 0, 0, 12},  // b: opposes a, takes node 5's left turns from link 3
        {5, 2, 4, 7, 6, 23},  // r2
        {6, 5, 1, 4, 0, 24},  // l2
    };
    ASSERT_EQ(r->NumberApproaches, 6);
    EXPECT_EQ(r->App.size(), 13u);
    for (std::size_t g = 0; g < std::size(expected); ++g) {
        SCOPED_TRACE(g + 1);
        const LaneGroupRecord& l = r->App[g + 1];
        EXPECT_EQ(l.Approach, expected[g].approach);
        EXPECT_EQ(l.Opposing, (std::array<int, 2>{expected[g].opposing, 0}));
        EXPECT_EQ(l.ImmRight, expected[g].immRight);
        EXPECT_EQ(l.ALeft, expected[g].aLeft);
        EXPECT_EQ(l.OrigLeft, expected[g].origLeft);
        EXPECT_EQ(l.Left, expected[g].left);
    }
}

// Center 20 of members 11..14 in bearing order, joined by links 21 (11-12), 22 (12-13),
// 23 (13-14) and 24 (14-11), which continue at their A ends as links 31..34. Member
// 11+n has a group on link 31+n (immediate right 41+n) and one on interior link 21+n.
TEST_F(ComplexIntersections, FourMembersByHand) {
    for (int n = 0; n < 4; ++n) Record(11 + n, {{31 + n, 41 + n, 0, 100.0 + n}, {21 + n, 0, 0, 200.0 + n}});
    // Listed out of bearing order: 12 (position 2) before 11 (position 1).
    const std::string nodes = "20 4\r\n12 2\r\n11 1\r\n13 3\r\n14 4\r\n";
    const std::string links = "21 20 11 12 31 0\r\n22 20 12 13 32 0\r\n23 20 13 14 33 0\r\n24 20 14 11 34 0\r\n";
    Files(nodes, links);
    ASSERT_TRUE(ReadComplexIntersections(ctx)) << p.LastError();
    for (int n = 11; n <= 14; ++n) EXPECT_EQ(At(n), nullptr);
    const IntersectionRecord* r = At(20);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->NumberApproaches, 4);
    // Group n + 1 (link 31+n) opposes the group across (n + 2 mod 4), turns left into its
    // immediate right, and takes the left turns arriving at that member on its interior link.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const int o = (n + 2) % 4;
        const LaneGroupRecord& l = r->App[static_cast<std::size_t>(n + 1)];
        EXPECT_EQ(l.Approach, 31 + n);
        EXPECT_EQ(l.Opposing, (std::array<int, 2>{o + 1, 0}));
        EXPECT_EQ(l.ALeft, 41 + o);
        EXPECT_EQ(l.Left, 200.0 + o);
    }

    // A ring missing link 24: the center gets a record without lane groups.
    SetUp();
    for (int n = 0; n < 4; ++n) Record(11 + n, {{31 + n, 41 + n, 0, 100.0 + n}});
    Files(nodes, links.substr(0, links.find("24 ")));
    ASSERT_TRUE(ReadComplexIntersections(ctx));
    ASSERT_NE(At(20), nullptr);
    EXPECT_EQ(At(20)->NumberApproaches, 0);
    EXPECT_EQ(At(11), nullptr);
}

TEST_F(ComplexIntersections, CentersLeftWithoutAMerge) {
    // A pair without a joining link loses its members' records and gets none.
    Record(5, {{1, 0, 0, 1}});
    Record(6, {{4, 0, 0, 1}});
    // A center of three members is left as it is.
    Record(7, {{8, 0, 0, 1}});
    Record(9, {{2, 0, 0, 1}});
    Files("10 2\r\n5 1\r\n6 2\r\n15 3\r\n7 1\r\n9 2\r\n3 3\r\n", "12 15 7 9 0 0\r\n");
    ASSERT_TRUE(ReadComplexIntersections(ctx)) << p.LastError();
    EXPECT_EQ(At(5), nullptr);
    EXPECT_EQ(At(6), nullptr);
    EXPECT_EQ(At(10), nullptr);
    EXPECT_NE(At(7), nullptr);
    EXPECT_NE(At(9), nullptr);
    EXPECT_EQ(At(15), nullptr);
}

TEST_F(ComplexIntersections, StopsNameTheFile) {
    struct Case {
        const char* name;
        std::string nodes, links;
        std::string box;  // after the message, the file
    };
    const std::string nodesFile = p.temp() + "ComplexIntNodes.tmp";
    const std::string linksFile = p.temp() + "ComplexIntLinks.tmp";
    const Case cases[] = {
        {"five members", "10 5\r\n", "", "Problem reading work file.\n\r" + nodesFile + " 1"},
        {"a member line missing", "10 2\r\n5 1\r\n", "", "Problem reading work file.\n\r" + nodesFile + " 2"},
        {"a position beyond the count", "10 2\r\n5 1\r\n6 3\r\n", "", "Problem reading work file.\n\r" + nodesFile + " 3"},
        {"a link outside the network", "", "51 10 5 6 0 0\r\n", "Problem reading work file.\n\r" + linksFile + " 1"},
        {"a fifth interior link", "10 4\r\n1 1\r\n2 2\r\n3 3\r\n4 4\r\n",
         "1 10 1 2 0 0\r\n2 10 2 3 0 0\r\n3 10 3 4 0 0\r\n4 10 4 1 0 0\r\n5 10 1 3 0 0\r\n",
         "Too many interior links at a complex intersection!\n\r" + linksFile + " 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.run.RunStopped = false;
        Files(c.nodes, c.links);
        EXPECT_FALSE(ReadComplexIntersections(ctx));
        EXPECT_TRUE(ctx.Stopped());
        EXPECT_EQ(p.LastError(), c.box);
    }
}

}  // namespace
}  // namespace kez
