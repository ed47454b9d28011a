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

}  // namespace
}  // namespace kez
