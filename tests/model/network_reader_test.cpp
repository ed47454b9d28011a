// The network reader over small networks of every version: what the tables hold after
// the read (zones, times, lengths, codes and classes of the links).
#include <gtest/gtest.h>

#include "model/network_reader.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Project;
using fixture::Values;

TEST(NetworkReader, SmallNetworkOfEveryVersionLoads) {
    for (const char* tag : {"Vux 1.0", "Vux 1.03", "Vux 1.04", "Vux 1.05", "Vux 1.06", "Vux 1.07", "Vux 1.08", "Vux 1.09"}) {
        SCOPED_TRACE(tag);
        Project p("small-" + std::string(tag).substr(4));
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

// A text-coded link record without value lines has a blank code: no sign, class Other,
// and the stored code in "Saturate.tmp" is six blanks.
TEST(NetworkReader, TextCodedLinkWithoutValuesHasABlankCode) {
    Project p("blank-code");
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
