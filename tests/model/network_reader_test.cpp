// The network reader over small networks of every version: what the tables hold after
// the read (zones, times, lengths, codes and classes of the links).
#include <gtest/gtest.h>

#include <functional>

#include "model/network/network_reader.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Project;
using fixture::Values;

TEST(NetworkReader, SmallNetworkOfEveryVersionLoads) {
    for (const char* tag : {"Vux 1.0", "Vux 1.03", "Vux 1.04", "Vux 1.05", "Vux 1.06", "Vux 1.07", "Vux 1.08", "Vux 1.09"}) {
        SCOPED_TRACE(tag);
        Project p;
        p.Read(fixture::SmallNetwork(tag));
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
        const NetworkState& net = p.ctx.model.network;
        EXPECT_EQ(net.NodeCount, 7);
        EXPECT_EQ(net.LinkCount, 7);
        EXPECT_EQ(net.NetworkCentroidCount, 2);
        EXPECT_EQ(net.ExternalCount, 1);
        EXPECT_EQ(net.CentroidCount, 3);
        EXPECT_EQ(net.NetworkNodes[7].CentroidNumber, 3);
        EXPECT_EQ(net.NetworkNodes[7].NodeType, 2);
    }
}

// Times, lengths, codes and classes of links after the read. The small network has
// scale 100 and system speed 30; the factor of link times is 1 + 5 / 10 = 1.5.
TEST(NetworkReader, LinkTimesLengthsCodesAndClasses) {
    struct Case {
        const char* name;
        std::function<void(fixture::Network&, Context&)> change;
        int link;
        double ab, ba, length;
        int through;
        FunctionalClasses cls;
    };
    const std::vector<Case> cases = {
        // Link 5, one-way from (100, 400) to (100, 0): the polyline gives 4, the system speed 8 minutes.
        {"one-way from its geometry", [](fixture::Network& n, Context&) { n.links[4].values = Values({33, 0, 0, 0, 0, 0, 0, 0}); },
         5, 8, 99999, 4, 3, FunctionalClasses::Other},
        // Numeric code 42: through code 2 and the code "0E3OE3U", whose fourth character is no class letter.
        {"numeric code 42", [](fixture::Network& n, Context&) { n.links[1].values = Values({42, 30, 2, 0, 0, 0, 0, 0}); },
         2, 3, 99999, 4, 2, FunctionalClasses::Other},
        {"two-way B to A from A to B", [](fixture::Network& n, Context&) { n.links[2].values = Values({11, 25, 2, 0, 0, 0, 0, 0, 0, 0}); },
         3, 3, 3, 4, 1, FunctionalClasses::Other},
        {"two-way closed by its class",
         [](fixture::Network& n, Context& ctx) {
             n.links[2].values = Values({11, 25, 2, 0, 0, 0, 0, 0, 0, 0});
             ctx.params.AllowClass[static_cast<std::size_t>(FunctionalClasses::Other) + 1] = 'N';
         },
         3, 99999, 99999, 4, 1, FunctionalClasses::Other},
        // Connectors carry no code: the through code comes from the end nodes' positions.
        {"connector along a row", nullptr, 1, 2, 2, 1, 2, FunctionalClasses::Freeway},
        {"connector falling to the right", nullptr, 6, 60 * 7.810249675906654 / 30, 60 * 7.810249675906654 / 30,
         7.810249675906654, 4, FunctionalClasses::Freeway},
        {"string link", [](fixture::Network& n, Context&) { n.links.push_back({3, 5, 8, {}, "", {}}); }, 8, 99999, 99999, 99999,
         4, FunctionalClasses::Freeway},
        {"free connector of a text-coded network",
         [](fixture::Network& n, Context&) {
             fixture::UseExtendedClasses(n);
             n.links[0].values = {"y", "30", "2", "2", "5"};
         },
         1, 0, 0, 0, 2, FunctionalClasses::Freeway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.ctx.params.AutoCostRate = 5;
        fixture::Network net = fixture::SmallNetwork("Vux 1.09");
        if (c.change) c.change(net, p.ctx);
        p.Read(net);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
        const LinkRecord& link = p.ctx.model.network.NetworkLinks[static_cast<std::size_t>(c.link)];
        EXPECT_DOUBLE_EQ(link.TimeAB[0], c.ab);
        EXPECT_DOUBLE_EQ(link.TimeBA[0], c.ba);
        EXPECT_DOUBLE_EQ(link.LLength, c.length);
        EXPECT_EQ(link.ThroughCode, c.through);
        EXPECT_EQ(link.FunctionalClass, c.cls);
    }
}

// External stations become the zones after every centroid even when the file lists
// one first; "NodeLabl.txt" lists them in the same order.
TEST(NetworkReader, ExternalStationsAreNumberedAfterTheCentroids) {
    Project p;
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    std::swap(net.nodes[0].type, net.nodes[6].type);  // node 1 the external station, node 7 a centroid
    std::swap(net.nodes[0].values, net.nodes[6].values);
    std::swap(net.nodes[0].label, net.nodes[6].label);
    p.Read(net);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    const NetworkState& n = p.ctx.model.network;
    EXPECT_EQ(n.NetworkCentroidCount, 2);
    EXPECT_EQ(n.CentroidCount, 3);
    EXPECT_EQ(n.NetworkNodes[2].CentroidNumber, 1);
    EXPECT_EQ(n.NetworkNodes[7].CentroidNumber, 2);
    EXPECT_EQ(n.NetworkNodes[1].CentroidNumber, 3);
    EXPECT_EQ(n.ZoneNodeIndex[2], 1);
    EXPECT_EQ(n.ZoneIntrazonalTime[2], 0);
    EXPECT_EQ(p.FileText("NodeLabl.txt"), "H Zone two\r\nC Zone one\r\nE East gate\r\n");
    // The control file counts the centroids alone.
    EXPECT_NE(p.FileText("KezContl.txt").find("\r\n2\r\n1\r\n0\r\n0\r\nY\r\n"), std::string::npos);
}

// A text-coded link record without value lines has a blank code: no sign, class Other,
// and the stored code in "Saturate.tmp" is six blanks.
TEST(NetworkReader, TextCodedLinkWithoutValuesHasABlankCode) {
    Project p;
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    fixture::UseExtendedClasses(net);
    net.links[1].values = Values({0, 30, 2, 120, 1700, 0, 0.5, 4.5, 0, 11, 12, 13, 2, 4, 300, 444, 0.8, 18, 19});
    net.links[1].values[0] = "3MRM   D";
    net.links[4].values.clear();  // link 5, one-way from node 6 to the intersection 3
    p.Read(net);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    const LinkRecord& link = p.ctx.model.network.NetworkLinks[5];
    EXPECT_FALSE(link.SignPresent);
    EXPECT_EQ(link.FunctionalClass, FunctionalClasses::Other);
    const std::string saturate = p.FileText("Saturate.tmp");
    const auto line = saturate.find("\r\n5 6 3 ");
    ASSERT_NE(line, std::string::npos);
    const std::string tail = " 0.0       \r\n";
    EXPECT_EQ(saturate.substr(saturate.find("\r\n", line + 2) + 2 - tail.size(), tail.size()), tail);
}

}  // namespace
}  // namespace kez
