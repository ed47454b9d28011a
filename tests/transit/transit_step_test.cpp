// The transit step on a hand-checked network: two zones, a stop on each side of
// a transfer point served by two routes.
#include <gtest/gtest.h>

#include "platform/recording_host.h"
#include "support/transit_fixture.h"
#include "transit/transit_services.h"

namespace kez {
namespace {

using fixture::Connector;
using fixture::CrLfLines;
using fixture::RouteLink;
using fixture::TransitNetworkSpec;
using fixture::TransitProject;

// Z1, Z2; stop A; transfer point T (kind 0, "<S>"); stop B. Route 1 runs A-T in
// 10 minutes every 10, route 2 T-B in 6 minutes every 20; each zone reaches its
// stop in 2 minutes.
TransitNetworkSpec HandNetwork() {
    TransitNetworkSpec spec;
    spec.nodes = {fixture::Centroid("Z1"), fixture::Centroid("Z2"), fixture::Stop("Stop A"),
                  fixture::TransferPoint("Transfer <S>"), fixture::Stop("Stop B")};
    spec.links = {RouteLink(2, 3, 4, "Red A-T", 10, 10, 1), RouteLink(2, 4, 5, "Blue T-B", 6, 20, 2),
                  Connector(1, 3, 100, 2), Connector(2, 5, 100, 2)};
    return spec;
}

std::string Padded(std::string s) {
    s.resize(30, ' ');
    return s;
}

TEST(TransitStep, ImpedancesOfTheHandNetwork) {
    TransitProject t({"Z1", "Z2"});
    t.WriteNetwork(HandNetwork());
    RunTransit(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // Line i holds the impedances from zone i: 14 to itself (2 + 10 wait + 2), 50 to zone 2.
    EXPECT_EQ(t.p.Read(t.p.temp(), "TTimes.tmp"), " 14 45\r\n 50 24\r\n");
    EXPECT_EQ(t.p.Read(t.p.reports(), "RoutLabl.txt"),
              CrLfLines({Padded("Red A-T") + "      1", Padded("Blue T-B") + "      2"}));
    EXPECT_EQ(t.p.Read(t.p.temp(), "Splits.tmp"),
              CrLfLines({"    1.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000"
                         "    0.0000    0.0000",
                         "    1.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000"
                         "    0.0000    0.0000"}));
    EXPECT_TRUE(t.p.host.historyLines.empty());
    EXPECT_EQ(t.ctx.model.network.ZoneCount, 2);
    EXPECT_EQ(t.ctx.model.network.CentroidCount, 2);
}

TEST(TransitStep, LoadingOfTheHandNetwork) {
    TransitProject t({"Z1", "Z2"});
    t.WriteNetwork(HandNetwork());
    RunTransit(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    t.WriteTrips(2, {{2, 1, 100}});
    RunTransit(t.ctx, 2);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string r = t.p.reports();
    EXPECT_EQ(t.p.Read(r, "Revenue.txt"), CrLfLines({"RIDERSHIP BY ROUTE", "", "          Revenue   Total",
                                                     "  Route   Riders    Riders", "", "     1     100.0     100.0",
                                                     "     2       0.0     100.0"}));
    EXPECT_EQ(t.p.Read(r, "SystemSt.txt"),
              CrLfLines({"SYSTEM STATISTICS", "", "     100.0 Total revenue riders", "     200.0 Total boardings",
                         "     100.0 Assigned revenue riders", "     200.0 Assigned boardings"}));
    EXPECT_EQ(t.p.Read(r, "TranLabl.txt"), CrLfLines({Padded("Transfer <S>") + "      4"}));
    EXPECT_EQ(t.p.Read(r, "TranLoad.txt"),
              CrLfLines({"TRANSIT LINK LOADS AND LOAD FACTORS", "",
                         std::string(36, ' ') + "   Load      Load      Factor    Factor",
                         "         Link Label             Route  A ==> B   B ==> A   A ==> B   B ==> A ", "",
                         Padded("Red A-T") + "     1     100.0       0.0     0.417     0.000",
                         Padded("Blue T-B") + "     2     100.0       0.0     0.833     0.000"}));
    EXPECT_EQ(t.p.Read(r, "TranVols.txt"),
              CrLfLines({"TRANSFER VOLUMES", "", std::string(31, ' ') + " Route Route  Volume    Volume  ",
                         "         Node Label               A     B    A ==> B   B ==> A ", "",
                         Padded("Transfer <S>") + "     1     2     100.0       0.0"}));
    EXPECT_EQ(t.p.Read(r, "StatLoad.txt"),
              CrLfLines({"STATION VOLUMES", "", "         Node Label             Route  Access    Egress  ", "",
                         Padded("Transfer <S>") + "     1       0.0       0.0",
                         Padded("Transfer <S>") + "     2       0.0       0.0"}));
    EXPECT_FALSE(t.p.Exists(r, "WorkFile.txt"));
    EXPECT_EQ(t.p.host.historyLines, (std::vector<std::string>{"Transit Nodes: 7  Transit Links: 7",
                                                             "Auto Centroids: 2  Transit Centroids: 2", "Matches: 2"}));
}

}  // namespace
}  // namespace kez
