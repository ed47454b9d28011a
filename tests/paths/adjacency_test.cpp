// Adjacency and turn ranks: the order of the entries and each node's range, the
// 250-link limit and the node it names, the link whose ends are one node, the
// batch procedure's adjacency on generated networks, bearings and the ranks by
// bearing for right- and left-hand traffic with connectors taken out.
#include "paths/preparation/adjacency.h"

#include <gtest/gtest.h>

#include <random>

#include "support/memory_network.h"
#include "support/preparation_reference.h"

namespace kez {
namespace {

using fixture::MemoryNetwork;
using Entries = std::vector<std::string>;

TEST(Adjacency, EntriesByNodeThenLinkWithEachNodesRange) {
    MemoryNetwork m;
    m.Node(1, 0, 0);
    m.Node(2, 10, 0);
    m.Node(3, 0, 10);
    m.Node(4, 50, 50);  // no link
    m.Node(5, -10, 0);
    m.Link(2, 1);  // 1
    m.Link(1, 3);  // 2
    m.Link(5, 1);  // 3
    m.Link(3, 2);  // 4
    m.Link(3, 3);  // 5: both ends at node 3
    m.Ready();
    AnalyzeConnections(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped());
    EXPECT_EQ(m.Entries(1), (Entries{"1>2", "2>3", "3>5"}));
    EXPECT_EQ(m.Entries(2), (Entries{"1>1", "4>3"}));
    // The one-node link gets two entries, its A end and then its B end.
    EXPECT_EQ(m.Entries(3), (Entries{"2>1", "4>2", "5>3", "5>3"}));
    EXPECT_EQ(m.Entries(5), (Entries{"3>1"}));
    const auto& nodes = m.net().NetworkNodes;
    const int ll[] = {1, 1, 4, 6, 10, 10};
    const int nl[] = {-1, 2, 1, 3, -1, 0};
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(nodes[static_cast<std::size_t>(n)].Ll, ll[n]);
        EXPECT_EQ(nodes[static_cast<std::size_t>(n)].Nl, nl[n]);
    }
}

// A hub (node 1) with `spokes` links to nodes 2 .. spokes + 1.
void Hub(MemoryNetwork& m, int spokes) {
    m.Node(1, 0, 0);
    for (int i = 1; i <= spokes; ++i) {
        m.Node(i + 1, i, 1);
        m.Link(1, i + 1);
    }
}

TEST(Adjacency, TwoHundredFiftyLinksAtANodeAreAcceptedAndTheNextStopsTheRun) {
    MemoryNetwork full;
    Hub(full, 250);
    full.Ready();
    AnalyzeConnections(full.ctx);
    EXPECT_FALSE(full.ctx.Stopped());
    EXPECT_EQ(full.net().NetworkNodes[1].Nl, 249);

    MemoryNetwork over;
    Hub(over, 251);
    over.Ready();
    AnalyzeConnections(over.ctx);
    EXPECT_TRUE(over.ctx.Stopped());
    EXPECT_EQ(over.LastError(), "Too many connections to a single node!\n\rNode is 1");
}

// Generated networks: the adjacency and the overfull node agree with the batch procedure.
TEST(Adjacency, AgreesWithTheBatchProcedureOnGeneratedNetworks) {
    struct Case {
        const char* name;
        int nodes, links;
        std::vector<std::pair<int, int>> hubs;  // node, extra links, added after the random ones
        int overfull;                           // the node the run stop names, 0 for none
    };
    const Case cases[] = {
        {"random", 1200, 5000, {}, 0},
        {"a hub of 250", 700, 2000, {{700, 250}}, 0},
        // Node 300 fills first in link order, but node 10's batch comes first.
        {"overfull in two batches", 700, 100, {{300, 260}, {10, 260}}, 10},
        // In one batch the node whose 251st link comes first is named, not the lower number.
        {"overfull twice in a batch", 700, 100, {{7, 260}, {3, 260}}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNetwork m;
        std::mt19937 random(17);
        // The last node only ever takes a hub's links.
        std::uniform_int_distribution<int> node(1, c.nodes - 1);
        for (int n = 1; n <= c.nodes; ++n) m.Node(n, n, n);
        for (int l = 0; l < c.links; ++l) {
            const int a = node(random);
            int b = node(random);
            while (b == a) b = node(random);
            m.Link(a, b);
        }
        for (const auto& [hub, extra] : c.hubs) {
            for (int i = 0; i < extra; ++i) m.Link(hub, hub % (c.nodes - 5) + 1 + i % 5);
        }
        m.Ready();
        AnalyzeConnections(m.ctx);
        const fixture::BatchAdjacency batch = fixture::BatchAnalyzeConnections(m.net());
        EXPECT_EQ(batch.overfullNode, c.overfull);
        if (batch.overfullNode != 0) {
            EXPECT_EQ(m.LastError(), "Too many connections to a single node!\n\rNode is " +
                                         std::to_string(batch.overfullNode));
            continue;
        }
        ASSERT_FALSE(m.ctx.Stopped());
        for (int n = 1; n <= c.nodes; ++n) {
            const NodeRecord& record = m.net().NetworkNodes[static_cast<std::size_t>(n)];
            ASSERT_EQ(record.Ll, batch.ll[static_cast<std::size_t>(n)]) << n;
            ASSERT_EQ(record.Nl, batch.nl[static_cast<std::size_t>(n)]) << n;
        }
        for (int p = 1; p <= 2 * m.net().LinkCount; ++p) {
            ASSERT_EQ(m.ctx.run.pass.AdjacentLinks[p], batch.links[static_cast<std::size_t>(p)]) << p;
            ASSERT_EQ(m.ctx.run.pass.AdjacentNodes[p], batch.nodes[static_cast<std::size_t>(p)]) << p;
        }
    }
}

TEST(Adjacency, BearingsRightAndLeftHand) {
    struct Case {
        int x2, y2;
        double right, left;
    };
    const Case cases[] = {
        {10, 0, 0, 360},     // east
        {0, -10, 90, 270},   // north on the screen (smaller y)
        {-10, 0, 180, 180},  // west
        {0, 10, 270, 90},    // south
        {10, -10, 45, 315},  // north-east
        {-10, 10, 225, 135},
        {0, 0, 270, 90},  // the same point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x2 << "," << c.y2);
        EXPECT_DOUBLE_EQ(Bearing(0, 0, c.x2, c.y2, false), c.right);
        EXPECT_DOUBLE_EQ(Bearing(0, 0, c.x2, c.y2, true), c.left);
    }
}

TEST(Adjacency, RanksByBearingWithConnectorsAt251) {
    for (const char hand : {'N', 'Y'}) {
        SCOPED_TRACE(hand);
        MemoryNetwork m;
        m.ctx.params.LeftHand = hand;
        m.Node(1, 0, 0);
        m.Node(2, 10, 0);    // east
        m.Node(3, 10, -10);  // north-east
        m.Node(4, 0, -10);   // north
        m.Node(5, -10, 0);   // west
        m.Node(6, -10, 10);  // south-west
        m.Node(7, 20, 0);    // a node of two links
        m.Link(1, 2);
        m.Link(1, 3, 3);
        m.Link(4, 1);
        m.Link(1, 5);
        m.Link(6, 1, 3);
        m.Link(2, 7);
        m.Prepare();
        const Entries right{"1>2#0", "2>3#251", "3>4#1", "4>5#2", "5>6#251"};
        const Entries left{"1>2#2", "2>3#251", "3>4#1", "4>5#0", "5>6#251"};
        EXPECT_EQ(m.Entries(1, true), hand == 'Y' ? left : right);
        // Nodes of two links carry no rank.
        EXPECT_EQ(m.Entries(2, true), (Entries{"1>1#0", "6>7#0"}));
    }
}

TEST(Adjacency, EqualBearingsKeepTheExchangeSortsOrder) {
    MemoryNetwork m;
    m.Node(1, 0, 0);
    m.Node(2, 100, -17);  // bearing about 10
    m.Node(3, 100, -9);   // bearing about 5
    m.Link(1, 2);
    m.Link(1, 2);
    m.Link(1, 3);
    m.Prepare();
    // Bearings 10, 10, 5 in entry order sort to the third, the second, the first.
    EXPECT_EQ(m.Entries(1, true), (Entries{"1>2#2", "2>2#1", "3>3#0"}));
}

}  // namespace
}  // namespace kez
