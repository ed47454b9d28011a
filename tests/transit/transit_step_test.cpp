// The transit step on a hand-checked network: two zones, a stop on each side of
// a transfer point served by two routes.
#include <gtest/gtest.h>

#include <map>

#include "model/run_end_files.h"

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


TEST(TransitStep, FilesDoNotDependOnTheThreadCount) {
    const int zones = 7;
    std::vector<std::string> labels;
    std::vector<std::tuple<int, int, double>> cells;
    for (int z = 1; z <= zones; ++z) {
        labels.push_back("Z" + std::to_string(z));
        for (int y = 1; y <= zones; ++y) cells.emplace_back(z, y, 1.0 / 3 + z * 7 + y);
    }
    std::map<std::string, std::string> first;
    for (const int threads : {0, 1, 7}) {
        TransitProject t(labels);
        t.WriteNetwork(fixture::EqualTimesTransitNetwork(zones));
        t.ctx.params.Theta = 0.3;
        t.ctx.params.StopLimitIn = t.ctx.params.TransferLimitIn = t.ctx.params.CoordLimitIn = 20;
        t.ctx.run.ThreadCount = threads;
        RunTransit(t.ctx, 1);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        t.WriteTrips(zones, cells);
        RunTransit(t.ctx, 2);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        std::map<std::string, std::string> files;
        for (const char* name : {"TranDis.bin", "TResult.dta", "TranLoad.txt", "TranVols.txt", "StatLoad.txt",
                                 "Revenue.txt", "SystemSt.txt"}) {
            files[name] = t.p.Read(t.p.reports(), name);
        }
        files["TTimes.tmp"] = t.p.Read(t.p.temp(), "TTimes.tmp");
        EXPECT_NE(files["TranLoad.txt"].find("Express"), std::string::npos);
        if (threads == 0) {
            first = files;
        } else {
            for (const auto& [name, text] : files) EXPECT_EQ(text, first[name]) << name << " with " << threads;
        }
    }
}

TEST(TransitStep, WorkFilesStayForTheEndOfTheRun) {
    TransitProject t({"Z1", "Z2"});
    t.ctx.params.NodeLabl = 'N';
    t.ctx.params.Intermediate = 'N';
    t.WriteNetwork(HandNetwork());
    RunTransit(t.ctx, 1);
    t.WriteTrips(2, {{2, 1, 100}});
    RunTransit(t.ctx, 2);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_TRUE(t.p.Exists(t.p.reports(), "NodeLabl.txt"));
    EXPECT_TRUE(t.p.Exists(t.p.temp(), "TranTrip.tmp"));
    DeleteRunEndFiles(t.ctx);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "NodeLabl.txt"));
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "TranTrip.tmp"));
}

TEST(TransitStep, AStoppedLoadingWritesNoResults) {
    TransitProject t({"Z1", "Z2"});
    t.WriteNetwork(HandNetwork());
    RunTransit(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped());
    // A trip table of one zone falls short of the two labelled zones.
    t.WriteTrips(1, {{1, 1, 5}});
    RunTransit(t.ctx, 2);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("TranTrip.tmp"), std::string::npos) << t.p.LastError();
    for (const char* name : {"TResult.dta", "Revenue.txt", "SystemSt.txt", "TranLoad.txt"}) {
        EXPECT_FALSE(t.p.Exists(t.p.reports(), name)) << name;
    }
    EXPECT_TRUE(t.p.host.historyLines.empty());
}

TEST(TransitStep, RidershipCopyOfTheNetworkFile) {
    TransitProject t({"Z1", "Z2"});
    t.WriteNetwork(HandNetwork());
    RunTransit(t.ctx, 1);
    t.WriteTrips(2, {{2, 1, 100}});
    RunTransit(t.ctx, 2);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string copy = t.p.Read(t.p.reports(), "TResult.dta");
    EXPECT_NE(copy.find(Padded("RIDERSHIP A TO B ==>") + "1\r\n"), std::string::npos);
    // The first class that holds both captions gets only its time caption renamed.
    EXPECT_NE(copy.find(Padded("Headway (minutes)") + "2\r\n"), std::string::npos);
    // Route links carry their volumes; the connectors are left out.
    EXPECT_NE(copy.find("Red A-T\r\n 1.00000000000000E+0002\r\n 0.00000000000000E+0000\r\n1\r\n"), std::string::npos);
    EXPECT_EQ(copy.find("1 0 0 0 0 5 1 3 2 0"), std::string::npos);
    EXPECT_NE(copy.find("0 0 0 0 0 0 0 0 0 0\r\nEND OF NETWORK\r\n"), std::string::npos);
}

// The first line of "SystemSt.txt" (the trips put on the network) and its third (revenue riders).
std::pair<std::string, std::string> AssignedAndRevenue(TransitProject& t) {
    const std::string text = t.p.Read(t.p.reports(), "SystemSt.txt");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (lines.size() < 6) return {};
    return {lines[2].substr(0, 10), lines[4].substr(0, 10)};
}

TEST(TransitStep, PartialSharesSharedStopsAndUnmatchedZones) {
    // Zone 3 has no transit centroid; zone 1 reaches its stop with 60 % of its area.
    TransitProject t({"Z1", "Z2", "Z3"});
    TransitNetworkSpec spec = HandNetwork();
    spec.links[2] = Connector(1, 3, 60, 2);
    t.WriteNetwork(spec);
    RunTransit(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(t.p.Read(t.p.temp(), "TTimes.tmp"), " 14 45 7200\r\n 50 24 7200\r\n 7200 7200 7200\r\n");
    t.WriteTrips(3, {{2, 1, 100}, {2, 3, 50}, {3, 1, 40}});
    RunTransit(t.ctx, 2);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(AssignedAndRevenue(t), std::make_pair(std::string("      60.0"), std::string("      60.0")));

    // Two zones on one stop: the trips count as assigned but board nowhere.
    TransitProject shared({"Z1", "Z2"});
    TransitNetworkSpec one = HandNetwork();
    one.links[3] = Connector(2, 3, 100, 2);
    shared.WriteNetwork(one);
    RunTransit(shared.ctx, 1);
    shared.WriteTrips(2, {{2, 1, 10}});
    RunTransit(shared.ctx, 2);
    ASSERT_FALSE(shared.ctx.Stopped()) << shared.p.LastError();
    EXPECT_EQ(AssignedAndRevenue(shared), std::make_pair(std::string("      10.0"), std::string("       0.0")));
}

TEST(TransitStep, OneWayToOneWayAtATypeFourStopIsCut) {
    // A -> M on route 1 and M -> B on route 2, both one-way: through a plain stop
    // zone 1 reaches zone 2; through a stop of type 4 the change costs 99999.
    for (const int type : {0, 4}) {
        TransitProject t({"Z1", "Z2"});
        TransitNetworkSpec spec;
        spec.nodes = {fixture::Centroid("Z1"), fixture::Centroid("Z2"), fixture::Stop("A"),
                      fixture::TransitNodeSpec{1, type, "M", {}}, fixture::Stop("B")};
        spec.links = {RouteLink(1, 3, 4, "", 10, 10, 1), RouteLink(1, 4, 5, "", 10, 10, 2), Connector(1, 3, 100, 2),
                      Connector(2, 5, 100, 2)};
        t.WriteNetwork(spec);
        RunTransit(t.ctx, 1);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        const std::string times = t.p.Read(t.p.temp(), "TTimes.tmp");
        const std::string firstLine = times.substr(0, times.find("\r\n"));
        if (type == 0) {
            EXPECT_EQ(firstLine, " 14 34");  // 2 + 10 wait at A + 10 + 10 + 2
        } else {
            EXPECT_EQ(firstLine, " 14 7200");
        }
    }
}

TEST(TransitStep, ATransferPointRootStartsEveryRouteAtZero) {
    // Zone 2 reaches the transfer point itself: its trees start on both route sub-nodes.
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec = HandNetwork();
    spec.links[3] = Connector(2, 4, 100, 2);
    t.WriteNetwork(spec);
    RunTransit(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // Zone 1: 2 + 10 wait at A + 10 + 2. Zone 2 to itself: the mean headway 15 at the root + 2 + 2.
    EXPECT_EQ(t.p.Read(t.p.temp(), "TTimes.tmp"), " 14 24\r\n 24 19\r\n");
}

TEST(TransitStep, NegativeImpedancesStopTheTreesWithOneBox) {
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec = HandNetwork();
    spec.links[2] = Connector(1, 3, 100, -50);
    spec.links[3] = Connector(2, 5, 100, -50);
    t.WriteNetwork(spec);
    RunTransit(t.ctx, 1);
    EXPECT_TRUE(t.ctx.Stopped());
    int boxes = 0;
    for (const auto& box : t.p.host.messageBoxes) boxes += box.text.find("Negative disutility detected!") != std::string::npos;
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "TTimes.tmp"));
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "Splits.tmp"));
}

// The zones' trees are built on the workers, zone by zone in any order. The stop
// names the first pair with a negative disutility (by origin, then destination)
// whatever the thread count: here the last zone's connector makes every pair to it
// negative, and zone 1, with a connector to every stop, is the slowest to finish.
TEST(TransitStep, ANegativeImpedanceNamesTheFirstPairForAnyThreadCount) {
    constexpr int kZones = 24;
    std::vector<std::string> labels;
    for (int z = 1; z <= kZones; ++z) labels.push_back("Z" + std::to_string(z));
    TransitNetworkSpec spec = fixture::EqualTimesTransitNetwork(kZones);
    for (int stop = kZones + 1; stop <= 4 * kZones; ++stop) spec.links.push_back(Connector(1, stop, 1, 1));
    spec.links.push_back(Connector(kZones, 4 * kZones, 100, -1000));
    std::vector<std::string> boxes;
    for (const int threads : {0, 1, 3, 7}) {
        SCOPED_TRACE(threads);
        TransitProject t(labels);
        t.WriteNetwork(spec);
        t.ctx.run.ThreadCount = threads;
        RunTransit(t.ctx, 1);
        ASSERT_TRUE(t.ctx.Stopped());
        std::string box = t.p.LastError();
        box.erase(0, box.rfind('/') + 1);  // the scratch folder differs
        boxes.push_back(box);
    }
    EXPECT_EQ(boxes[0], "Transit.dta: from centroid Z1 to centroid Z24");
    for (const std::string& box : boxes) EXPECT_EQ(box, boxes[0]);
}

}  // namespace
}  // namespace kez
