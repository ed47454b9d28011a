// The loaded-network writer on a twelve-link network of every link type (extended
// layout) and a plain-layout network: link times by hand (t0 10, Q/C 1, multiplier
// 0.15, exponent 4 gives 11.5), loaded volumes, capacities that keep the time, the
// second-way share at capacities 2699 and 2700, the first pass's approach delay, a
// metered ramp, zone values, records copied unchanged, the free-flow and perturbed
// calls, counts and the count files, the stops, and records too short to carry
// their volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "assign/assign_services.h"
#include "assign/network/loaded_network_state.h"
#include "model/network/network_written.h"
#include "support/loaded_network_project.h"

namespace kez {
namespace {

using fixture::LoadedProject;
using fixture::Network;
using fixture::Num;

// Values of a one-way link (19) and a two-way link (31) of the extended layout.
std::vector<std::string> OneWay(const std::string& code, double time, double capacity, double freeFlow,
                                double length) {
    std::vector<std::string> v(19, "0");
    v[0] = code;
    v[1] = "60";
    v[2] = Num(time);
    v[4] = Num(capacity);
    v[5] = Num(freeFlow);
    v[7] = Num(length);
    return v;
}
std::vector<std::string> TwoWay(const std::string& code, double timeAB, double timeBA, double capacityAB,
                                double capacityBA) {
    std::vector<std::string> v(31, "0");
    v[0] = code;
    v[1] = "60";
    v[2] = Num(timeAB);
    v[3] = Num(timeBA);
    v[6] = Num(capacityAB);
    v[7] = "10";  // free-flow time
    v[8] = Num(capacityBA);
    v[9] = "10";  // length
    return v;
}

// Intersections 1..6, zones 7 (type 2) and 8 (type 6), a plain node 9; links by number:
//  1 one-way 1-2, t0 10, capacity 1000          7 connector 7-1 (type 3)
//  2 two-way 2-3, capacities 2699 / 2700        8 type 5, 8-2
//  3 two-way 3-4, capacity A to B 0             9 type 6, 3-5
//  4 type 4, 4-5, capacities 1000 / -5          10 type 7, 4-6
//  5 two-way 5-6, no volume                     11 string link (type 8), 1-3
//  6 one-way 6-9, two-lane metered ramp         12 type 11, 2-4, kept as read
Network TwelveLinks() {
    Network net;
    fixture::UseExtendedClasses(net);
    net.scale = 1;
    net.systemSpeed = 60;
    net.startHour = 7;
    net.endHour = 7;
    for (int n = 1; n <= 6; ++n) {
        net.nodes.push_back({n, 100 * n, 0, 1, fixture::Values({0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0}), ""});
    }
    auto zone = fixture::Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    net.nodes.push_back({7, 0, 100, 2, zone, "Zone A"});
    net.nodes.push_back({8, 0, 200, 6, zone, "Zone B"});
    net.nodes.push_back({9, 700, 0, 4, fixture::Values({0, 0, 0}), ""});  // the ramp's end, no intersection
    net.links = {
        {1, 2, 1, OneWay("1S3M   d", 10, 1000, 10, 10), "One way", {}},
        {2, 3, 2, TwoWay("1S3MS3 d", 10, 10, 2699, 2700), "Second way", {}},
        {3, 4, 2, TwoWay("1S3mS3 D", 7, 0, 0, 1000), "No capacity", {}},
        {4, 5, 4, TwoWay("1S3cS3", 10, 9, 1000, -5), "Negative capacity", {}},
        {5, 6, 2, TwoWay("1S3cS3 B", 0, 0, 1000, 1000), "Approach delay", {}},
        {6, 9, 1, OneWay("1M3F   d", 10, 1000, 10, 10), "Ramp", {}},
        {7, 1, 3, fixture::Values({0, 60, 3, 3, 5, 0, 0}), "", {}},
        {8, 2, 5, {"1S3M    ", "0"}, "Dummy", {}},
        {3, 5, 6, {"1S3MS3  ", "0", "0"}, "Two dummies", {}},
        {4, 6, 7, fixture::Values({1, 0, 0}), "", {}},
        {1, 3, 8, {}, "String", {}},
        {2, 4, 11, {"abc", "not a number"}, "Other type", {{150, 50, 1, 2}}},
    };
    return net;
}

// The twelve links read, with their volumes, parameters, movements and delays.
void PrepareTwelveLinks(LoadedProject& t, const Network& net) {
    t.Read(net);
    t.ctx.params.SecondWayAdd = 0.5;
    t.ctx.params.RampTwoLaneCapacity = 2000;
    t.ctx.params.VHTClasses = 'Y';
    t.SetVolume(1, 1000, 0);
    t.SetVolume(2, 1349, 2700);
    t.SetVolume(3, 500, 500);
    t.SetVolume(4, 1000, 0);
    t.SetVolume(6, 2000, 0);
    t.SetVolume(7, 40, 60);
    t.SetVolume(8, 70, 0);
    t.SetVolume(9, 80, 90);
    t.SetVolume(10, 5, 6);
    t.ctx.model.loadedDemand.IntrazonalTrips = {0, 12.5, 0};
    // Node 6 has two lane groups; the one approaching on link 5 gets 120 s of
    // delay, 180 s before the left-turn penalties took their part.
    t.Write("Move1.tmp",
            "6 5 1 0 0 0  1.0000000E+0000  2.0000000E+0000  3.0000000E+0000  0.0000000E+0000 0\r\n"
            "6 10 2 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 0\r\n");
    t.delays = {{6, 5, 120, 180}};
}

class LoadedNetwork : public ::testing::Test {
protected:
    void SetUp() override { PrepareTwelveLinks(t, TwelveLinks()); }
    // Times and volumes of a link of the written network: {time A to B, time B to A, volumes...}.
    std::vector<double> Link(int n, const std::string& file = "Output.dta") {
        auto links = t.Links(file);
        return links.count(n) ? links[n] : std::vector<double>{};
    }
    LoadedProject t;
};

TEST_F(LoadedNetwork, TimesAndVolumesByLinkType) {
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    auto links = t.Links();
    ASSERT_EQ(links.size(), 12u);
    struct Case {
        int link;
        std::vector<std::pair<int, double>> values;  // value number, expected value
    };
    const Case cases[] = {
        // t0 10, Q/C 1: 10 + 0.15 x 10 = 11.5; the volume as the last value.
        {1, {{3, 11.5}, {19, 1000}}},
        // Capacity 2699 adds half of the other way's 2700 to 1349; capacity 2700 adds nothing.
        {2, {{3, 11.5}, {4, 11.5}, {30, 1349}, {31, 2700}}},
        // Capacity A to B 0: neither direction is timed, and the time of 0 stays (the
        // default time of a link is for its own computations only).
        {3, {{3, 7}, {4, 0}, {30, 500}, {31, 500}}},
        // Capacity B to A -5 keeps that direction's time.
        {4, {{3, 11.5}, {4, 9}, {30, 1000}, {31, 0}}},
        // No flow: t0 + the approach's 2 minutes of delay at node 6; B to A t0 alone.
        {5, {{3, 12}, {4, 10}}},
        // The ramp capacity 2000 (Q/C 1) and the ramp delay of 0.5.
        {6, {{3, 12}, {19, 2000}}},
        // The connector's 7 values stay (6 and 7 its added times: the network has
        // capacity changes), its volumes after them in 8 and 9.
        {7, {{3, 3}, {6, 0}, {7, 0}, {8, 40}, {9, 60}}},
        {8, {{2, 70}}},
        {9, {{2, 80}, {3, 90}}},
        {10, {{2, 5}, {3, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("link " + std::to_string(c.link));
        for (const auto& [k, value] : c.values) EXPECT_NEAR(links[c.link][static_cast<std::size_t>(k)], value, 1e-9) << k;
    }
    const std::string out = t.Text("Output.dta");
    // Volumes in the short form, attributes of 0 as 0.0.
    EXPECT_NE(out.find("\r\n 1.15000000000000E+0001\r\n0.0\r\n 1.00000000000000E+0003\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\n 1.0000000E+0003\r\n"), std::string::npos);
    // The zone values of intrazonal trips: 12.5 for zone A (value 9), 0 in the long form for zone B (value 10).
    EXPECT_NE(out.find("Zone A\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n 1.25000000000000E+0001\r\n10\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("Zone B\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n 0.00000000000000E+0000\r\n11\r\n"),
              std::string::npos);
    // Records without volumes as read, a type-11 record with all its lines.
    EXPECT_NE(out.find("\r\n1 100 0 300 0 8 1 3 0 0\r\nString\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\n1 200 0 400 0 11 2 4 2 1\r\nOther type\r\nabc\r\nnot a number\r\n150 50 1 2\r\n"),
              std::string::npos);
    ASSERT_GE(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[0], "ClearEmissions");
    EXPECT_EQ(t.calls[1], "ReadSplitLinks(1)");
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), "AverageRampDelay(2000,2000,2)"), t.calls.end());
}

// The functional classes of the links read (the fourth character of their codes:
// F, M, m and c here) stay known once the link tables are released, for the hour
// factors' History lines.
TEST_F(LoadedNetwork, TheClassesOfTheLinksReadOutlastTheLinkTables) {
    const NetworkState& net = t.ctx.model.network;
    ASSERT_TRUE(net.FunctionalClassPresent);
    t.ctx.model.network.ReleaseNodesAndLinks();
    for (const FunctionalClasses c : {FunctionalClasses::Freeway, FunctionalClasses::Major, FunctionalClasses::Minor,
                                      FunctionalClasses::Collector}) {
        EXPECT_TRUE(net.LinkClassesRead[static_cast<std::size_t>(c)]) << static_cast<int>(c);
    }
    for (const FunctionalClasses c : {FunctionalClasses::Expressway, FunctionalClasses::Local, FunctionalClasses::UserA,
                                      FunctionalClasses::UserR}) {
        EXPECT_FALSE(net.LinkClassesRead[static_cast<std::size_t>(c)]) << static_cast<int>(c);
    }
}

TEST_F(LoadedNetwork, OrdinaryCallAloneReportsAndEveryCallOfTheFirstPassComputesDelays) {
    auto count = [&](std::string_view prefix) {
        return std::count_if(t.calls.begin(), t.calls.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    struct Case {
        bool freeFlow;
        int perturbation;
        const char* delays;
        bool reports;
    };
    const Case cases[] = {{false, 0, "ComputeIntersectionDelays(1,N,0)", true},
                          {true, 0, "ComputeIntersectionDelays(1,F,0)", false},
                          {false, 7, "ComputeIntersectionDelays(1,N,7)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delays);
        t.calls.clear();
        CreateLoadedNetwork(t.ctx, 1, c.freeFlow, c.perturbation);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
        EXPECT_EQ(count(c.delays), 1);
        for (const char* report : {"ClearEmissions", "AddLinkEmissions", "WriteTimeRatioReport(1)", "WriteMOEReport",
                                   "WriteLinkRMSE(1)"}) {
            EXPECT_EQ(count(report) > 0, c.reports) << report;
        }
    }
    // A later pass computes no intersection delay here (the averaging does).
    t.calls.clear();
    t.ctx.params.EquilibriumIter = 2;
    t.ctx.run.RemainingPasses = 1;
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    EXPECT_EQ(count("ComputeIntersectionDelays"), 0);
    EXPECT_EQ(Link(5)[3], 10);  // no approach delay either
}

TEST_F(LoadedNetwork, MeasuresOfTheOrdinaryCall) {
    t.ctx.params.BaseInMOE = 'N';
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    // Vehicle distance and minutes by class: link 1 (Major, 2) 10 x 1000 and 11.5 x
    // 1000, link 2 (Major) 10 x (1349 + 2700) and 11.5 x 4049; link 3 (Minor, 3) 10 x
    // 1000 and 7 x 500 + 7 x 500 (its time B to A of 0 taken as the time A to B);
    // links 4 and 5 (Collector, 4) 10 x 1000 and 11.5 x 1000; link 6 (Freeway, 0)
    // 10 x 2000 and 12 x 2000. Connector 7: 5 x 100 and 3 x 40 + 3 x 60.
    const std::string moe = "WriteMOEReport(0:20000/24000,2:50490/58063.5,3:10000/7000,4:10000/11500,connectors 500/300,1)";
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), moe), t.calls.end());
    // Emissions per direction with the time plus the extra delay: link 1 of class 1.
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), "AddLinkEmissions(10,11.5,1000,2,1)"), t.calls.end());
}

// A free connector (code 'Y'), which the paths take as time and length 0, counts
// in the connector totals with its length and times as coded.
TEST(LoadedNetworkFreeConnector, CountsInTheTotalsAsCoded) {
    Network net = TwelveLinks();
    net.links[6].values[0] = "Y";
    LoadedProject t;
    PrepareTwelveLinks(t, net);
    t.ctx.params.BaseInMOE = 'N';
    const LinkRecord& connector = t.ctx.model.network.NetworkLinks[7];
    EXPECT_EQ(connector.TimeAB[0], 0);
    EXPECT_EQ(connector.TimeBA[0], 0);
    EXPECT_EQ(connector.LLength, 0);
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    // Length 5 x (40 + 60), times 3 x 40 + 3 x 60, as for the connector of code "0".
    const auto moe = std::find_if(t.calls.begin(), t.calls.end(),
                                  [](const std::string& call) { return call.starts_with("WriteMOEReport("); });
    ASSERT_NE(moe, t.calls.end());
    EXPECT_NE(moe->find(",connectors 500/300,"), std::string::npos) << *moe;
}

TEST_F(LoadedNetwork, FreeFlowCallWritesFreeFlowTimesWithTheLoadedVolumes) {
    CreateLoadedNetwork(t.ctx, 1, true, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    EXPECT_FALSE(fixture::FileExists(t.p.folder + "Output.dta"));
    auto links = t.Links("OutputFreeFlow.dta");
    EXPECT_EQ(links[1][3], 10);
    EXPECT_EQ(links[1][19], 1000);
    EXPECT_EQ(links[2][4], 10);
    EXPECT_EQ(links[5][3], 12);    // t0 and the approach delay
    EXPECT_EQ(links[6][3], 10.5);  // t0 and the ramp delay of the loaded volume
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), "AverageRampDelay(2000,2000,2)"), t.calls.end());
}

TEST_F(LoadedNetwork, PerturbedVolumesFollowThePattern) {
    // Five lane groups at node 3 on links 1..5 (directions by their A-to-B flag).
    t.Write("Move1.tmp",
            "3 1 1 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 0\r\n"
            "3 2 1 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 0\r\n"
            "3 3 1 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 1\r\n"
            "3 4 1 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 0\r\n"
            "3 5 1 0 0 0  1.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 1\r\n");
    t.SetVolume(5, 100, 100);
    std::vector<double> lefts;
    t.ctx.loadedNetwork->services.ComputeIntersectionDelays = [&](Context& c, int, bool, int) {
        lefts.clear();
        const IntersectionRecord& r = *c.model.Intersections[3];
        for (int g = 1; g <= r.NumberApproaches; ++g) lefts.push_back(r.App[static_cast<std::size_t>(g)].Left);
    };
    const double up = 1.4, down = 0.6;
    struct Case {
        int pattern;
        const char* file;
        std::vector<double> groups;  // factors of lane groups 1..5
        double others;               // every other link direction
    };
    const Case cases[] = {
        {1, "Output1Perturb.dta", {1, 1, 1, 1, 1}, up},          // 0000; 1 mod 3 = 1
        {3, "Output3Perturb.dta", {1, 1, down, 1, 1}, 1},        // 0002; 3 mod 3 = 0
        {5, "Output5Perturb.dta", {1, up, up, 1, 1}, down},      // 0011; 5 mod 3 = 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CreateLoadedNetwork(t.ctx, 1, false, c.pattern);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
        auto links = t.Links(c.file);
        const double* g = c.groups.data();
        EXPECT_NEAR(links[1][19], 1000 * g[0], 1e-9);
        EXPECT_NEAR(links[2][30], 1349 * g[1], 1e-9);
        EXPECT_NEAR(links[2][31], 2700 * c.others, 1e-9);
        EXPECT_NEAR(links[3][30], 500 * c.others, 1e-9);
        EXPECT_NEAR(links[3][31], 500 * g[2], 1e-9);
        EXPECT_NEAR(links[4][30], 1000 * g[3], 1e-9);
        EXPECT_NEAR(links[5][30], 100 * c.others, 1e-9);
        EXPECT_NEAR(links[5][31], 100 * g[4], 1e-9);
        EXPECT_NEAR(links[6][19], 2000 * c.others, 1e-9);
        EXPECT_EQ(links[7][8], 40);  // connectors and types 5, 6 and 7 are never perturbed
        EXPECT_EQ(links[8][2], 70);
        EXPECT_EQ(links[9][3], 90);
        EXPECT_EQ(lefts, c.groups);  // the lane groups' volumes (1 each) scaled alike
    }
}

TEST_F(LoadedNetwork, CountsComparedByTheirCodesAndWrittenToTheCountFiles) {
    // Counts: link 1 (one-way) 500; link 2 1000 / 2000; link 3 ('D') 400 A to B; link 4
    // (a code of six characters) 100 B to A; connector 7 30; link 8 (type 5) 50.
    t.ctx.params.UniformLinkWeights = 'N';
    struct Case {
        const char* name;
        const char* code2;  // link 2's code: two-direction 'B' or directional 'D'
        bool split;
        bool functionalClass;
    };
    const Case cases[] = {{"two-direction count", "1S3MS3 B", false, true},
                          {"two-direction count of a split link", "1S3MS3 B", true, true},
                          {"directional counts", "1S3MS3 D", false, true},
                          {"no Functional Class attribute", "1S3MS3 B", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net = TwelveLinks();
        net.links[1].values[0] = c.code2;
        if (!c.functionalClass) net.linkClasses[1].attributes[0].sheet[4] = "Spare 2";
        t.Read(net);
        t.Write("GrdCount1.tmp",
                "1 0  5.00000000000000E+0002\r\n2 0  1.00000000000000E+0003\r\n2 1  2.00000000000000E+0003\r\n"
                "3 0  4.00000000000000E+0002\r\n4 1  1.00000000000000E+0002\r\n7 0  3.00000000000000E+0001\r\n"
                "8 0  5.00000000000000E+0001\r\n");
        t.Write("GrdWeight.tmp", "1  2.00000000000000E+0000 d\r\n");
        t.Write("Move1.tmp", "");
        EXPECT_EQ(t.ctx.model.network.FunctionalClassPresent, c.functionalClass);
        t.ctx.loadedNetwork->services.ReadSplitLinks = [&](Context&, std::vector<bool>& flags, int) {
            std::fill(flags.begin(), flags.end(), false);
            flags[2] = c.split;
        };
        CreateLoadedNetwork(t.ctx, 1, false, 0);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
        const bool both = c.code2[7] == 'B';
        const std::string flag2 = both ? " 1" : " 0";
        EXPECT_EQ(t.Text("groundvol1.tmp"), "1 0  1.00000000000000E+0003 0\r\n"
                                            "2 0  1.34900000000000E+0003" + flag2 + "\r\n"
                                            "2 1  2.70000000000000E+0003" + flag2 + "\r\n"
                                            "3 0  5.00000000000000E+0002 0\r\n"
                                            "4 1  0.00000000000000E+0000 0\r\n"
                                            "7 0  4.00000000000000E+0001 0\r\n"
                                            "8 0  7.00000000000000E+0001 0\r\n");
        // Link 5 carries a two-direction code without counts.
        EXPECT_EQ(t.Text("bidirectvol1.tmp"), "5 0  0.00000000000000E+0000 1\r\n5 1  0.00000000000000E+0000 1\r\n");
        // Range 1 (below 500): link 3 A to B (400 / 500) and link 4 B to A (100 / 0);
        // range 2: link 1 (500 / 1000, weight 2); range 4: link 2 both ways (3000 / 4049)
        // unless split or counted by direction (range 2: 1000 / 1349; range 3: 2000 / 2700).
        const CountRangeStatistics& s = t.reported;
        EXPECT_EQ(s.RangeLinkCount[1], 2);
        EXPECT_EQ(s.RangeObservations[1], 2);
        EXPECT_EQ(s.RangeSquaredError[1], 100.0 * 100 + 100 * 100);
        EXPECT_EQ(s.RangeCountTotal[1], 500);
        EXPECT_EQ(s.RangeVolumeTotal[1], 500);
        const bool directional = !both;
        EXPECT_EQ(s.RangeLinkCount[2], directional ? 2 : 1);
        EXPECT_EQ(s.RangeObservations[2], directional ? 3 : 2);
        EXPECT_EQ(s.RangeSquaredError[2], 2 * 500.0 * 500 + (directional ? 349.0 * 349 : 0));
        EXPECT_EQ(s.RangeCountTotal[2], directional ? 2000 : 1000);
        EXPECT_EQ(s.RangeVolumeTotal[2], directional ? 3349 : 2000);
        EXPECT_EQ(s.RangeLinkCount[3], directional ? 1 : 0);
        EXPECT_EQ(s.RangeSquaredError[3], directional ? 700.0 * 700 : 0);
        const bool compared = both && !c.split;
        EXPECT_EQ(s.RangeLinkCount[4], compared ? 1 : 0);
        EXPECT_EQ(s.RangeSquaredError[4], compared ? 1049.0 * 1049 : 0);
        EXPECT_EQ(s.RangeCountTotal[4], compared ? 3000 : 0);
        EXPECT_EQ(s.RangeVolumeTotal[4], compared ? 4049 : 0);
    }
}

TEST_F(LoadedNetwork, StopsNameTheLink) {
    struct Case {
        const char* name;
        std::function<void(Network&)> network;
        double volume;
        const char* box;
    };
    const Case cases[] = {
        {"heavy-vehicle proportion above 1", [](Network& n) { n.links[0].values[9] = "1.5"; }, 1000,
         "HV Proportion > One!\n\r@Net.dta: Link is 1"},
        {"excessive volume over capacity", [](Network&) {}, 1e30, "Excessive volume/capacity on a link!\n\r@Net.dta: Link is 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedProject s;
        Network net = TwelveLinks();
        c.network(net);
        s.Read(net);
        s.SetVolume(1, c.volume, 0);
        CreateLoadedNetwork(s.ctx, 1, false, 0);
        EXPECT_TRUE(s.ctx.Stopped());
        // The stops name the network file ("@" its folder) and the link.
        std::string box = c.box;
        box.replace(box.find('@'), 1, s.p.folder);
        EXPECT_EQ(s.p.LastBox(), box);
        EXPECT_FALSE(fixture::FileExists(s.p.folder + "Output.dta"));  // no half-written network is left
        EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "WriteLinkRMSE(1)"), 0);
    }
}

TEST_F(LoadedNetwork, BadWorkFilesAndACopyThatIsNotTheNetworkReadStopTheRun) {
    struct Case {
        const char* name;
        std::function<void(LoadedProject&)> set;
        std::string box;  // after the folder
    };
    const Case cases[] = {
        {"a count that is no number", [](LoadedProject& s) { s.Write("GrdCount1.tmp", "1 0 x\r\n"); },
         "GrdCount1.tmp 1"},
        {"a weight missing",
         [](LoadedProject& s) {
             s.ctx.params.UniformLinkWeights = 'N';
             s.Write("GrdWeight.tmp", "1 1.0 d\r\n2\r\n");
         },
         "GrdWeight.tmp 2"},
        {"a capacity change of a link outside the network",
         [](LoadedProject& s) {
             s.ctx.run.DynamicRun = true;
             s.ctx.params.AddCapacity = 'Y';
             s.Write("CapChange1.tmp", "13 0 5\r\n");
         },
         "CapChange1.tmp 1"},
        {"a green change of kind 4",
         [](LoadedProject& s) {
             s.ctx.run.DynamicRun = true;
             s.ctx.params.AddTiming = 'Y';
             s.Write("TimeChange1.tmp", "1 0 30\r\n1 4 5\r\n");
         },
         "TimeChange1.tmp 2"},
        // The read keeps the timing file for the writer: a hook library's turn rewrites it.
        {"a cycle line cut short",
         [](LoadedProject& s) {
             ++s.ctx.run.LibraryHookTurns;
             s.Write("Cycle.tmp", "5 90 60 0 0\r\n");
         },
         "Cycle.tmp 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedProject s;
        s.Read(TwelveLinks());
        c.set(s);
        CreateLoadedNetwork(s.ctx, 1, false, 0);
        EXPECT_TRUE(s.ctx.Stopped());
        EXPECT_EQ(s.p.LastBox(), "Problem reading work file.\n\r" + s.p.folder + c.box);
    }

    // A network file with more zones than a network can hold, or more links than the
    // network read, in place of the network read at the pass.
    Network zones;
    fixture::UsePlainClasses(zones);
    zones.endHour = 7;  // the header values the copy sets are those of the network read
    for (int n = 1; n <= 6001; ++n) zones.nodes.push_back({n, n, 0, 2, fixture::Values({0, 0, 0, 0, 0, 0}), "Z"});
    Network more = TwelveLinks();
    more.links.push_back(more.links[0]);
    more.links.back().label = "Past the read";
    // The link past those read is named by its record line, above its label.
    const std::string text = more.Text();
    const auto at = static_cast<std::ptrdiff_t>(text.find("Past the read"));
    const auto label = std::count(text.begin(), text.begin() + at, '\n');
    const std::pair<Network, std::string> files[] = {
        {zones, "Too many centroids and externals!\n\rMaximum is 6000"},
        {more, "Problem reading network file.\n\r" + t.p.folder + "Other.dta line " + std::to_string(label) +
                   ": more links than the network read, link 13"}};
    for (const auto& [net, box] : files) {
        SCOPED_TRACE(box);
        t.ctx.run.RunStopped = false;
        net.WriteTo(t.p.folder + "Other.dta");
        t.ctx.model.network.NetworkFileName = t.p.folder + "Other.dta";
        CreateLoadedNetwork(t.ctx, 1, false, 0);
        EXPECT_TRUE(t.ctx.Stopped());
        EXPECT_EQ(t.p.LastBox(), box);
        EXPECT_FALSE(fixture::FileExists(t.p.folder + "Output.dta"));
    }
}

// A written record's values (1..v) with zeros put before its `volumes` last ones (at
// its end when it has fewer values) up to `count` values.
std::vector<double> WithZerosBeforeVolumes(std::vector<double> values, int volumes, std::size_t count) {
    const auto last = static_cast<std::size_t>(volumes);
    const std::size_t at = values.size() > last + 1 ? values.size() - last : values.size();
    if (values.size() < count + 1) {
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), count + 1 - values.size(), 0.0);
    }
    return values;
}

// A record of each link type with fewer values than the room its volumes need past
// every value read (a one-way link cut to 6 values, a two-way link to 8, a connector
// and a link of type 7 without any, links of types 5 and 6 with their code alone)
// writes the loaded network of the same records with their missing values written
// as 0; the volumes read back from it are those loaded; and that network, read as
// the pass's network, is written with records as long again.
TEST(LoadedNetworkRecordLengths, ARecordCutShortIsWrittenAsItsCopyWithZeros) {
    const std::pair<std::size_t, std::size_t> kept[] = {{1, 6}, {2, 8}, {7, 0}, {8, 1}, {9, 1}, {10, 0}};
    Network cut = TwelveLinks();
    Network filled = TwelveLinks();
    for (const auto& [link, count] : kept) {
        cut.links[link - 1].values.resize(count);
        std::vector<std::string>& values = filled.links[link - 1].values;
        std::fill(values.begin() + static_cast<std::ptrdiff_t>(count), values.end(), "0");
    }
    LoadedProject t, zeros;
    std::map<int, std::vector<double>> written[2];
    for (const auto& [k, project, net] : {std::tuple{0, &t, &cut}, std::tuple{1, &zeros, &filled}}) {
        PrepareTwelveLinks(*project, *net);
        CreateLoadedNetwork(project->ctx, 1, false, 0);
        ASSERT_FALSE(project->ctx.Stopped()) << project->p.LastBox();
        written[k] = project->Links();
    }
    ASSERT_EQ(written[0].size(), 12u);
    ASSERT_EQ(written[1].size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE("link " + std::to_string(n));
        const int type = cut.links[static_cast<std::size_t>(n - 1)].type;
        const int volumes = type == 1 || type == 5 ? 1 : (type <= 7 ? 2 : 0);
        const std::size_t count = std::max(written[0][n].size(), written[1][n].size()) - 1;
        EXPECT_EQ(WithZerosBeforeVolumes(written[0][n], volumes, count),
                  WithZerosBeforeVolumes(written[1][n], volumes, count));
    }
    std::vector<double> ab(13, -1), ba(13, -1);
    int directions = 0;
    ReadLinkVolumes(t.ctx, 0, ab, ba, true, directions);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    const double loaded[11][2] = {{0, 0},    {1000, 0}, {1349, 2700}, {500, 500}, {1000, 0}, {0, 0},
                                  {2000, 0}, {40, 60},  {70, 0},      {80, 90},   {5, 6}};
    for (std::size_t n = 1; n <= 10; ++n) {
        EXPECT_EQ(ab[n], loaded[n][0]) << "link " << n;
        EXPECT_EQ(ba[n], loaded[n][1]) << "link " << n;
    }
    t.Write("Again.dta", t.Text("Output.dta"));
    t.ctx.model.network.NetworkFileName = t.p.folder + "Again.dta";
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    const std::map<int, std::vector<double>> again = t.Links();
    ASSERT_EQ(again.size(), 12u);
    for (const auto& [n, values] : again) EXPECT_EQ(values.size(), written[0][n].size()) << "link " << n;
}

// The plain layout: no lengths, equivalents or heavy-vehicle shares; lengths from the
// shape (scale 100), times from the speed, one capacity for both directions.
TEST(LoadedNetworkPlain, LengthsFromTheShapeAndTimesFromTheSpeed) {
    Network net;
    fixture::UsePlainClasses(net);
    net.scale = 100;
    net.systemSpeed = 60;
    net.startHour = 7;
    net.endHour = 7;
    net.nodes = {{1, 0, 0, 1, fixture::Values({0, 0, 0, 0, 0, 0, 0}), ""},
                 {2, 300, 400, 1, fixture::Values({0, 0, 0, 0, 0, 0, 0}), ""},
                 {3, 300, 0, 1, fixture::Values({0, 0, 0, 0, 0, 0, 0}), ""},
                 {4, 0, 400, 2, fixture::Values({0, 0, 0, 0, 0, 0}), "Zone"}};
    net.links = {{1, 2, 1, fixture::Values({10, 60, 0, 0, 1000, 0, 0, 0}), "", {{300, 0, 0, 0}}},
                 {2, 3, 2, fixture::Values({10, 60, 0, 0, 0, 0, 1000, 0, 0, 0}), "", {}},
                 {4, 1, 3, fixture::Values({0, 60, 0, 0, 0}), "", {}}};
    LoadedProject t;
    t.Read(net);
    t.SetVolume(1, 1000, 0);
    t.SetVolume(2, 1000, 0);
    CreateLoadedNetwork(t.ctx, 1, false, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    auto links = t.Links();
    // Link 1: 300 + 400 units through its shape point = 7, at 60: 7 minutes, 7 x 1.15.
    EXPECT_NEAR(links[1][3], 8.05, 1e-12);
    // Link 2: 4 long; A to B 4 x 1.15; B to A has no flow: 4.
    EXPECT_NEAR(links[2][3], 4.6, 1e-12);
    EXPECT_NEAR(links[2][4], 4, 1e-12);
    EXPECT_EQ(links[2][9], 1000);
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(),
                        "WriteMOEReport(6:11000/12650,connectors 0/0,1)"),
              t.calls.end());
}

}  // namespace
}  // namespace kez
