// The network update after averaging on a five-link network (two parallel one-way
// routes, a two-way link whose B-to-A capacity is negative, a connector and a type-5
// link, two zones): the method of successive averages over passes 2 to 4 against
// the recurrence by hand, times from the averaged volumes (t0 10, capacity 1000,
// multiplier 0.15, exponent 4), the RMS change, zone values, base volumes on the last
// pass, the labelled volume list, the free-flow network and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "assign/assign_services.h"
#include "assign/network/link_volume_line.h"
#include "assign/network/loaded_network_state.h"
#include "model/network/network_files.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/run_drivers.h"
#include "support/loaded_network_project.h"

namespace kez {
namespace {

using fixture::LoadedProject;
using fixture::Network;
using fixture::Num;

// The values of one pass's loading.
struct Loads {
    double route1 = 0, route2 = 0, ab = 0, ba = 0, connectorAB = 0, connectorBA = 0, dummy = 0;
    double zoneA = 0, zoneB = 0;
};

std::vector<std::string> OneWay(const std::string& code, double capacity, double base, double volume) {
    std::vector<std::string> v(19, "0");
    v[0] = code;
    v[1] = "60";
    v[2] = "10";  // time
    v[3] = Num(base);
    v[4] = Num(capacity);
    v[5] = "10";  // free-flow time
    v[7] = "10";  // length
    v[18] = Num(volume);
    return v;
}

// Nodes 1..3 intersections, 4 a zone (type 2), 5 a zone of type 6; links:
//  1 one-way 1-2 (route 1), base 100     4 connector 4-1 (type 3)
//  2 one-way 1-3 (route 2)               5 type 5, 5-2
//  3 two-way 2-3, capacity B to A -5 (its time 9 is kept)
Network UpdateNetwork(const Loads& x, double capacity1 = 1000) {
    Network net;
    fixture::UseExtendedClasses(net);
    net.scale = 1;
    net.systemSpeed = 60;
    net.startHour = 7;
    net.endHour = 7;
    for (int n = 1; n <= 3; ++n) {
        net.nodes.push_back({n, 100 * n, 0, 1, fixture::Values({0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0}), ""});
    }
    auto zone = [](double trips, int at) {
        std::vector<std::string> v = fixture::Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        v[static_cast<std::size_t>(at - 1)] = Num(trips);
        return v;
    };
    net.nodes.push_back({4, 0, 100, 2, zone(x.zoneA, 9), "Zone A"});
    net.nodes.push_back({5, 0, 200, 6, zone(x.zoneB, 10), "Zone B"});
    std::vector<std::string> two(31, "0");
    two[0] = "1S3cS3";
    two[1] = "60";
    two[2] = "10";
    two[3] = "9";
    two[6] = "1000";
    two[7] = "10";
    two[8] = "-5";
    two[9] = "10";
    two[29] = Num(x.ab);
    two[30] = Num(x.ba);
    net.links = {
        {1, 2, 1, OneWay("1S3M   d", capacity1, 100, x.route1), "Route 1", {}},
        {1, 3, 1, OneWay("1S3M   d", 1000, 0, x.route2), "Route 2", {}},
        {2, 3, 2, two, "Two way", {}},
        // The connector as the loaded networks write it: its added times 6 and 7 (the
        // network has capacity changes), the volumes after them.
        {4, 1, 3, fixture::Values({0, 60, 3, 3, 5, 0, 0, x.connectorAB, x.connectorBA}), "", {}},
        {5, 2, 5, {"1S3M    ", Num(x.dummy)}, "Dummy", {}},
    };
    return net;
}

// t0 (1 + 0.15 (V / 1000)^4) with t0 10.
double Time(double flow) { return 10 + 1.5 * std::pow(flow / 1000, 4); }

// A project after a pass's loading: the network read, the parameters of an averaging
// with E 1 on the second pass.
class UpdateProject {
public:
    UpdateProject() {
        t.Read(UpdateNetwork({}));
        ctx.params.Select = 'N';  // the loading of these tests writes no select-link or ground-count records
        ctx.params.TableRefine = 'N';
        ctx.params.Output = 'Y';
        ctx.params.EquilibriumIter = 10;
        ctx.params.IncrementalExponent = 1;
        ctx.run.RemainingPasses = 9;
        t.Write("Move2.tmp", "");
    }
    void Files(const Network& working, const Network& output) {
        working.WriteTo(t.p.folder + "Working.dta");
        output.WriteTo(t.p.folder + "Output.dta");
    }
    // The next pass: the averaged network becomes the Working one, and the pass loads `x`.
    void NextPass(const Loads& x) {
        std::filesystem::rename(t.p.folder + "Output.dta", t.p.folder + "Working.dta");
        UpdateNetwork(x).WriteTo(t.p.folder + "Output.dta");
        ctx.run.RemainingPasses -= 1;
    }
    std::vector<double> Link(int n, const std::string& file = "Output.dta") {
        auto links = t.Links(file);
        return links.count(n) ? links[n] : std::vector<double>{};
    }
    // Value `k` of the node record labelled `label` in a written network.
    double NodeValue(const std::string& label, int k, const std::string& file = "Output.dta") {
        std::istringstream in(t.Text(file));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(label, 0) != 0) continue;
            for (int i = 0; i < k; ++i) std::getline(in, line);
            return std::stod(line);
        }
        return -1;
    }
    std::vector<std::string> History() const { return t.p.host.historyLines; }

    LoadedProject t;
    Context& ctx = t.ctx;
};

class NetworkUpdate : public ::testing::Test, public UpdateProject {};

TEST_F(NetworkUpdate, SuccessiveAveragesOverThreePassesFollowTheRecurrence) {
    // Loads of passes 1..4 on the two routes; the averaged volumes are their means.
    const double route1[] = {1000, 0, 1000, 1000};
    Files(UpdateNetwork({route1[0], 1000 - route1[0]}), UpdateNetwork({route1[1], 1000 - route1[1]}));
    double old1 = route1[0];
    for (int pass = 2; pass <= 4; ++pass) {
        SCOPED_TRACE(pass);
        if (pass > 2) NextPass({route1[pass - 1], 1000 - route1[pass - 1]});
        t.p.host.historyLines.clear();
        AverageVolumes(ctx, 0);
        ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
        double mean = 0;
        for (int k = 0; k < pass; ++k) mean += route1[k] / pass;
        const std::vector<double> l1 = Link(1), l2 = Link(2);
        EXPECT_NEAR(l1[19], mean, 1e-4);
        EXPECT_NEAR(l2[19], 1000 - mean, 1e-4);
        // Route 1 carries its base volume of 100 too. The networks hold their volumes
        // to 8 significant digits.
        EXPECT_NEAR(l1[3], Time(mean + 100), 1e-7);
        EXPECT_NEAR(l2[3], Time(1000 - mean), 1e-7);
        // RMS over the 7 averaged link directions: w times the RMS of new minus old.
        const double w = 1.0 / pass;
        const double rms = w * std::sqrt(2 * std::pow(route1[pass - 1] - old1, 2) / 7);
        EXPECT_NEAR(ctx.model.IntervalRMSChange[0], rms, 1e-7 * rms);
        ASSERT_EQ(History().size(), 3u);
        EXPECT_EQ(History()[0], "Iter: " + std::to_string(pass - 1));
        ASSERT_EQ(History()[1].rfind("RMS change from previous iteration: ", 0), 0u) << History()[1];
        EXPECT_NEAR(std::stod(History()[1].substr(36)), rms, 1e-7 * rms);
        EXPECT_EQ(History()[2].rfind("Weight: ", 0), 0u);
        old1 = mean;
    }
}

// Whole runs of the run driver on the two-route network, 1000 trips from zone A:
// every pass "loads" all trips on the route that is quicker in the network of the
// pass (the first pass on route 1, a tie at the free-flow times), and writes the
// times of its own volumes as the loaded-network writer does with StepSize 1. Only
// the averaging and the network update are the program's.
class TwoRouteRun {
public:
    explicit TwoRouteRun(int equilibriumIter, int criterion) {
        ctx.params.EquilibriumIter = equilibriumIter;
        ctx.params.RMSChangeCriterion = criterion;
        ctx.params.Intermediate = 'Y';
        ctx.params.LabelFiles = 'N';
        ctx.params.TableRefine = 'N';
        ctx.run.RemainingPasses = -1;
        ModelSteps& steps = *ctx.steps;
        steps.PreparePass = [this](Context& c) {
            if (c.run.RemainingPasses < 0) {
                c.run.RemainingPasses = c.params.EquilibriumIter;
                return;
            }
            --c.run.RemainingPasses;
            // The averaged network of the earlier passes is the network of this one.
            std::filesystem::rename(u.t.p.folder + "Output.dta", u.t.p.folder + "Working.dta");
        };
        steps.RunModelPass = [this](Context& c) {
            const bool first = c.run.RemainingPasses == c.params.EquilibriumIter;
            const std::string network = first ? "Net.dta" : "Working.dta";
            if (!first) working.push_back(u.Link(1, network)[19]);
            const double route1 = u.Link(1, network)[3] <= u.Link(2, network)[3] ? 1000 : 0;
            loads.push_back(route1);
            Network output = UpdateNetwork({route1, 1000 - route1});
            output.links[0].values[2] = Num(Time(route1 + 100));
            output.links[1].values[2] = Num(Time(1000 - route1));
            output.WriteTo(u.t.p.folder + "Output.dta");
        };
        steps.AverageVolumes = [this](Context& c, int interval) {
            AverageVolumes(c, interval);
            averaged.push_back(u.Link(1)[19]);
            rms.push_back(c.model.IntervalRMSChange[0]);
        };
        steps.SendRunNotice = [](Context&) {};
    }
    // The History lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : u.History()) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    UpdateProject u;
    Context& ctx = u.ctx;
    std::vector<double> loads;     // route 1's load of each pass
    std::vector<double> working;   // route 1 in the Working network of passes 2, 3, ...
    std::vector<double> averaged;  // route 1 after the averaging of passes 2, 3, ...
    std::vector<double> rms;
};

TEST(NetworkUpdateRun, PassesTwoToFourFollowTheSuccessiveAveragesByHand) {
    TwoRouteRun run(3, 0);
    RunSinglePeriod(run.ctx);
    ASSERT_FALSE(run.ctx.Stopped()) << run.u.t.p.LastBox();
    // By hand: pass 1 route 1 (tie); its time 12.2 against 10 sends pass 2 to route 2,
    // x2 = 500; times 10.19 and 10.09 send pass 3 to route 2, x3 = 1000/3; times 10.05
    // and 10.30 send pass 4 to route 1, x4 = 500.
    EXPECT_EQ(run.loads, (std::vector<double>{1000, 0, 0, 1000}));
    const double byHand[] = {500, 1000.0 / 3, 500};
    ASSERT_EQ(run.averaged.size(), 3u);
    ASSERT_EQ(run.working.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("pass " + std::to_string(k + 2));
        const double w = 1.0 / static_cast<double>(k + 2);
        EXPECT_NEAR(run.averaged[k], byHand[k], 1e-4);
        // RMS over the 7 averaged link directions (the two routes change):
        // w times the RMS of this pass's loading minus the averaged state.
        const double change = run.loads[k + 1] - run.working[k];
        const double rms = w * std::sqrt(2 * change * change / 7);
        EXPECT_NEAR(run.rms[k], rms, 1e-6 * rms);
    }
    EXPECT_EQ(run.Lines("Iter: "), (std::vector<std::string>{"Iter: 1", "Iter: 2", "Iter: 3"}));
    EXPECT_EQ(run.Lines("Weight: "),
              (std::vector<std::string>{"Weight: 0.5", "Weight: 0.33333333", "Weight: 0.25"}));
    EXPECT_EQ(run.u.History().back().substr(0, 4), "Done");
}

TEST(NetworkUpdateRun, ACriterionAboveTheLastRMSMakesTheNextPassTheLast) {
    // RMS of pass 2: 267.3, of pass 3: 89.1 (see above). A criterion of 100 lies
    // between them: pass 3 is the first below it, so pass 4 is the last, and it
    // averages as the last pass, n = EquilibriumIter.
    TwoRouteRun run(10, 100);
    RunSinglePeriod(run.ctx);
    ASSERT_FALSE(run.ctx.Stopped()) << run.u.t.p.LastBox();
    ASSERT_EQ(run.rms.size(), 3u);
    EXPECT_GT(run.rms[0], 100);
    EXPECT_LT(run.rms[1], 100);
    EXPECT_EQ(run.loads.size(), 4u);
    EXPECT_EQ(run.Lines("Iter: "), (std::vector<std::string>{"Iter: 1", "Iter: 2", "Iter: 10"}));
    EXPECT_EQ(run.Lines("Weight: ").back(), "Weight: 0.09090909");
    EXPECT_NEAR(run.averaged[2], 1000.0 / 3 + (1000 - 1000.0 / 3) / 11, 1e-4);
    EXPECT_EQ(run.u.History().back().substr(0, 4), "Done");
}

TEST_F(NetworkUpdate, EveryValueKindIsAveragedAndTimedByItsType) {
    ctx.params.SecondWayAdd = 0;
    Files(UpdateNetwork({200, 400, 600, 100, 40, 60, 7, 10, 20}), UpdateNetwork({600, 800, 1000, 300, 80, 20, 9, 30, 40}));
    ctx.run.RemainingPasses = 9;  // w = 1/2
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    struct Case {
        int link;
        std::vector<std::pair<int, double>> values;  // value number, expected value
    };
    const Case cases[] = {
        {1, {{3, Time(400 + 100)}, {4, 100}, {19, 400}}},
        {2, {{3, Time(600)}, {19, 600}}},
        // A to B timed; capacity -5 keeps B to A's time of 9.
        {3, {{3, Time(800)}, {4, 9}, {30, 800}, {31, 200}}},
        // The connector's time values stay; its volumes are averaged.
        {4, {{3, 3}, {4, 3}, {6, 0}, {7, 0}, {8, 60}, {9, 40}}},
        {5, {{2, 8}}},
    };
    auto links = t.Links();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::vector<double>& v = links[c.link];
        for (auto [k, x] : c.values) EXPECT_NEAR(v.at(static_cast<std::size_t>(k)), x, 1e-6) << "value " << k;
    }
    // Zone values: attribute 9 of the type-2 zone, 10 of the type-6 zone.
    EXPECT_DOUBLE_EQ(NodeValue("Zone A", 9), 20);
    EXPECT_DOUBLE_EQ(NodeValue("Zone B", 10), 30);
}

TEST_F(NetworkUpdate, EachDirectionOfATwoWayLinkIsTimedByItsOwnCapacity) {
    // Link 3 (t0 10) with the capacities A to B (attribute 7) and B to A (attribute
    // 9) of the case; averaged volumes 150 A to B and 131.5 B to A, no second-way share.
    ctx.params.SecondWayAdd = 0;
    struct Case {
        const char* name;
        double capacityAB, capacityBA;
        double timeAB, timeBA, writtenBA;
    };
    const Case cases[] = {
        // A to B keeps its time 10; B to A: 10 + 1.5 (131.5 / 120)^4.
        {"A to B closed", 0, 120, 10, 10 + 1.5 * std::pow(131.5 / 120, 4), 120},
        // B to A takes the capacity A to B, and the averaged network holds it.
        {"B to A 0 means A to B", 1000, 0, Time(150), Time(131.5), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network working = UpdateNetwork({0, 0, 100, 100}), output = UpdateNetwork({0, 0, 200, 163});
        for (Network* n : {&working, &output}) {
            n->links[2].values[6] = Num(c.capacityAB);
            n->links[2].values[8] = Num(c.capacityBA);
        }
        Files(working, output);
        AverageVolumes(ctx, 0);
        ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
        const std::vector<double> link = Link(3);
        EXPECT_NEAR(link[30], 150, 1e-4);
        EXPECT_NEAR(link[31], 131.5, 1e-4);
        EXPECT_NEAR(link[3], c.timeAB, 1e-7);
        EXPECT_NEAR(link[4], c.timeBA, 1e-7);
        EXPECT_EQ(link[7], c.capacityAB);
        EXPECT_EQ(link[9], c.writtenBA);
    }
}

TEST_F(NetworkUpdate, AMeteredRampTakesTheMetersCapacityOnEveryPass) {
    // Route 1 a one-lane metered ramp: link capacity 1000, meter capacity 600. The
    // same volume of 500 (base volume apart) gives the ramp delay the same values
    // on the first pass and after averaging.
    ctx.params.RampOneLaneCapacity = 600;
    Network ramp = UpdateNetwork({500, 500});
    ramp.links[0].values[0] = "1m3F   d";
    ramp.nodes[1] = {2, 200, 0, 4, fixture::Values({0, 0, 0}), ""};  // the ramp ends at a merge, not an intersection
    auto rampCalls = [&] {
        std::vector<std::string> found;
        for (const std::string& call : t.calls) {
            if (call.rfind("AverageRampDelay(", 0) == 0) found.push_back(call);
        }
        t.calls.clear();
        return found;
    };
    t.Read(ramp);
    t.Write("Move2.tmp", "");
    t.SetVolume(1, 500, 0);
    ctx.run.RemainingPasses = ctx.params.EquilibriumIter;  // the first pass
    CreateLoadedNetwork(ctx, 1, false, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    const std::vector<std::string> first = rampCalls();
    EXPECT_EQ(first, std::vector<std::string>{"AverageRampDelay(500,600,1)"});
    ctx.run.RemainingPasses = ctx.params.EquilibriumIter - 1;
    Files(ramp, ramp);
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    EXPECT_EQ(rampCalls(), first);
}

TEST(NetworkUpdateCounts, CountedDirectionsGetTheirAveragedVolumesAndFlags) {
    // Counts on every kind of link; only a two-way link whose code ends in B flags
    // its directions as counted together.
    const std::string counts = "1 0 500\r\n3 0 700\r\n3 1 100\r\n4 1 50\r\n5 0 9\r\n";
    struct Case {
        const char* code;
        const char* flag;
    };
    const Case cases[] = {{"1S3cS3", " 0"}, {"1S3cS3 D", " 0"}, {"1S3cS3 B", " 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UpdateProject u;
        Network working = UpdateNetwork({200, 400, 600, 100, 40, 60, 7});
        Network output = UpdateNetwork({600, 800, 1000, 300, 80, 20, 9});
        working.links[2].values[0] = output.links[2].values[0] = c.code;
        u.t.Read(working);
        u.t.Write("Move2.tmp", "");
        u.t.Write("GrdCount1.tmp", counts);  // the count file of the network read
        u.Files(working, output);
        AverageVolumes(u.ctx, 0);
        ASSERT_FALSE(u.ctx.Stopped()) << u.t.p.LastBox();
        auto line = [](int link, int direction, double volume, const std::string& flag) {
            std::string out = std::to_string(link) + (direction == 0 ? " 0 " : " 1 ");
            AppendReal(out, volume);
            return out + flag + "\r\n";
        };
        EXPECT_EQ(u.t.Text("groundvol1.tmp"), line(1, 0, 400, " 0") + line(3, 0, 800, c.flag) +
                                                  line(3, 1, 200, c.flag) + line(4, 1, 40, " 0") +
                                                  line(5, 0, 8, " 0"));
    }
}

TEST_F(NetworkUpdate, BaseVolumesTakeTheAverageOnTheLastPassOnly) {
    struct Case {
        char accumulate;
        int remaining;
        double base;
    };
    const Case cases[] = {{'A', 0, 100 + 400}, {'M', 0, 400}, {'A', 5, 100}, {'N', 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.accumulate) + " " + std::to_string(c.remaining));
        ctx.params.AccumulateBase = c.accumulate;
        ctx.run.RemainingPasses = c.remaining;
        ctx.params.IncrementalExponent = 0;  // w 1: the average is the new loading
        Files(UpdateNetwork({200}), UpdateNetwork({400}));
        AverageVolumes(ctx, 0);
        ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
        EXPECT_DOUBLE_EQ(Link(1)[4], c.base);
    }
}

TEST_F(NetworkUpdate, TheLabelledVolumeListIsRewrittenWithTheAverages) {
    ctx.params.LinkVols = 'Y';
    t.Write("LinkVols.txt", "this pass's volumes\r\n");
    Files(UpdateNetwork({200, 400, 600, 100, 0, 0, 7}), UpdateNetwork({600, 800, 1000, 300, 0, 0, 9}));
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    // Every link with a label; the connector has none.
    const std::string expected = LinkVolumeLine(1, 400, 0) + "\r\n" + LinkVolumeLine(2, 600, 0) + "\r\n" +
                                 LinkVolumeLine(3, 800, 200) + "\r\n" + LinkVolumeLine(5, 8, 0) + "\r\n";
    EXPECT_EQ(t.Text("LinkVols.txt"), expected);
    EXPECT_FALSE(t.p.Has("WorkFile.txt"));
}

TEST_F(NetworkUpdate, TheFreeFlowNetworkTimesNoVolumeAndTheDelayDetailsStayAsTheMainUpdateLeftThem) {
    ctx.params.ReliabilityImpedance = 'Y';
    ctx.loadedNetwork->services.ComputeIntersectionDelays = [](Context& c, int, bool freeFlow, int) {
        c.model.DelayDetailsWritten = !freeFlow;
    };
    Files(UpdateNetwork({1000}), UpdateNetwork({0}));
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    EXPECT_TRUE(ctx.model.DelayDetailsWritten);
    EXPECT_NEAR(Link(1)[3], Time(500 + 100), 1e-9);
    const std::vector<double> free = Link(1, "OutputFreeFlow.dta");
    EXPECT_DOUBLE_EQ(free[3], 10);
    EXPECT_NEAR(free[19], 500, 1e-4);
}

TEST_F(NetworkUpdate, PerturbedNetworksLeaveTheRMSOfTheMainUpdate) {
    ctx.params.MatchTimes = 'Y';
    Files(UpdateNetwork({1000}), UpdateNetwork({0}));
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    EXPECT_TRUE(t.p.Has("Output81Perturb.dta"));
    EXPECT_NEAR(ctx.model.IntervalRMSChange[0], 0.5 * std::sqrt(1000.0 * 1000 / 7), 1e-9);
    int rmsLines = 0;
    for (const std::string& line : History()) rmsLines += line.rfind("RMS change", 0) == 0;
    EXPECT_EQ(rmsLines, 1);
}

TEST_F(NetworkUpdate, ClassNetworksCarryTheClassVolumesAndTheirDistance) {
    ctx.params.ClassList[2] = 'B';
    t.SetVolume(1, 50, 0, 2);
    t.SetVolume(3, 20, 10, 2);
    t.SetVolume(4, 5, 6, 2);
    const PassState& pass = ctx.run.pass;
    WriteClassVolumeNetwork(ctx, 1, 2, pass.ClassVolumesAB, pass.ClassVolumesBA, "ClassVols");
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    auto links = t.Links("ClassVolsB.dta");
    // The class's volumes; the times of timed links cleared, the connector's kept.
    EXPECT_EQ(links[1][19], 50);
    EXPECT_EQ(links[1][3], 0);
    EXPECT_EQ(links[1][4], 100);  // the base volume
    EXPECT_EQ(links[3][30], 20);
    EXPECT_EQ(links[3][31], 10);
    EXPECT_EQ(links[3][4], 0);
    EXPECT_EQ(links[4][8], 5);
    EXPECT_EQ(links[4][9], 6);
    EXPECT_EQ(links[4][3], 3);
    // Lengths 10 of the streets, 5 of the connector.
    const EmissionState& e = ctx.model.emissions;
    EXPECT_DOUBLE_EQ(e.ClassStreetVDT[2], 50 * 10 + 30 * 10);
    EXPECT_DOUBLE_EQ(e.ClassConnectorVDT[2], 11 * 5);
    // A select-link network changes no distance.
    WriteClassVolumeNetwork(ctx, 1, 2, pass.ClassVolumesAB, pass.ClassVolumesBA, "Select");
    EXPECT_TRUE(t.p.Has("SelectB.dta"));
    EXPECT_DOUBLE_EQ(e.ClassStreetVDT[2], 800);
}

TEST_F(NetworkUpdate, TheAveragedClassVolumesReachTheUpdateWhateverLinkVolsSays) {
    ctx.params.ClassList[2] = 'B';
    ctx.params.EmissionClassTables = true;
    const PassState& pass = ctx.run.pass;
    t.SetVolume(1, 100, 0, 2);
    WriteClassVolumeNetwork(ctx, 1, 2, pass.ClassVolumesAB, pass.ClassVolumesBA, "ClassVols");
    std::filesystem::rename(t.p.folder + "ClassVolsB.dta", t.p.folder + "WorkClassB.dta");
    t.SetVolume(1, 300, 0, 2);
    WriteClassVolumeNetwork(ctx, 1, 2, pass.ClassVolumesAB, pass.ClassVolumesBA, "ClassVols");
    Files(UpdateNetwork({1000}), UpdateNetwork({1000}));
    for (char linkVols : {'N', 'Y'}) {
        SCOPED_TRACE(linkVols);
        ctx.params.LinkVols = linkVols;
        t.Write("LinkVols.txt", "");
        if (linkVols == 'Y') {
            // The class's volume list is averaged too.
            t.Write("WorkClassB.txt", LinkVolumeLine(1, 100, 0) + "\r\n");
            t.Write("ClassVolsB.txt", LinkVolumeLine(1, 300, 0) + "\r\n");
            // The second round averages the averaged file with itself.
            std::filesystem::copy_file(t.p.folder + "ClassVolsB.dta", t.p.folder + "WorkClassB.dta");
            Files(UpdateNetwork({1000}), UpdateNetwork({1000}));
        }
        t.calls.clear();
        AverageVolumes(ctx, 0);
        ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
        EXPECT_FALSE(t.p.Has("WorkClassB.dta"));
        EXPECT_EQ(t.Links("ClassVolsB.dta")[1][19], 200);
        EXPECT_DOUBLE_EQ(ctx.model.emissions.ClassStreetVDT[2], 200 * 10);
        // Route 1's emissions: class B its averaged 200, class 1 the rest of 1000.
        int found = 0;
        for (const std::string& call : t.calls) {
            if (call.rfind("AddLinkEmissions(10,", 0) != 0) continue;
            found += call.find(",200,2,2)") != std::string::npos;
            found += call.find(",800,2,1)") != std::string::npos;
        }
        EXPECT_EQ(found, 2);
        if (linkVols == 'Y') {
            EXPECT_EQ(t.Text("ClassVolsB.txt"), LinkVolumeLine(1, 200, 0) + "\r\n");
        }
    }
}

// A movement line: node, approach, through code, links X, Y, Z, left, right, through,
// total base, A-to-B flag.
std::string MovementLine(std::initializer_list<long long> integers, std::initializer_list<double> reals, int flag) {
    std::string out;
    for (const long long v : integers) {
        AppendInt(out, v);
        out += ' ';
    }
    for (const double v : reals) {
        AppendReal16(out, v);
        out += ' ';
    }
    AppendInt(out, flag);
    return out + "\r\n";
}

TEST_F(NetworkUpdate, MovementsAreBlendedOnceByTheMainUpdate) {
    ctx.params.MatchTimes = 'Y';  // 83 updates
    t.Write("Move1.tmp", MovementLine({2, 1, 1, 3, 0, 0}, {10, 20, 30, 5}, 0) +
                             MovementLine({2, 3, 2, 1, 0, 0}, {0, 8, 4, 5}, 1));
    t.Write("Move2.tmp", MovementLine({2, 1, 9, 3, 0, 0}, {30, 0, 30, 7}, 1) +
                             MovementLine({2, 3, 2, 1, 0, 0}, {4, 0, 0, 6}, 0));
    Files(UpdateNetwork({1000}), UpdateNetwork({0}));
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    // Integers of Move1; averages with w 1/2; total base and flag of Move2.
    EXPECT_EQ(t.Text("Move1.tmp"), MovementLine({2, 1, 1, 3, 0, 0}, {20, 10, 30, 7}, 1) +
                                       MovementLine({2, 3, 2, 1, 0, 0}, {2, 4, 2, 6}, 0));
    EXPECT_FALSE(t.p.Has("Move3.tmp"));
    EXPECT_TRUE(t.p.Has("Move2.tmp"));
}

TEST_F(NetworkUpdate, StopsWithTheMessageOfEachFault) {
    struct Case {
        const char* name;
        std::function<void(UpdateProject&)> setUp;
        std::string message;
    };
    const Case cases[] = {
        {"no Working network",
         [](UpdateProject& u) {
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
             std::filesystem::remove(u.t.p.folder + "Working.dta");
         },
         "Cannot find "},
        {"no Output network",
         [](UpdateProject& u) {
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
             std::filesystem::remove(u.t.p.folder + "Output.dta");
         },
         "Output.dta"},
        {"capacity differs", [](UpdateProject& u) { u.Files(UpdateNetwork({}), UpdateNetwork({}, 900)); },
         "Supplied networks are incompatible!"},
        {"connector for a timed link",
         [](UpdateProject& u) {
             Network output = UpdateNetwork({});
             output.links[1] = {1, 3, 3, fixture::Values({0, 60, 3, 3, 5, 0, 0}), "", {}};
             u.Files(UpdateNetwork({}), output);
         },
         "Supplied networks are incompatible!"},
        {"a one-way link made two-way with its capacity",
         [](UpdateProject& u) {
             Network output = UpdateNetwork({});
             output.links[1].type = 2;
             output.links[1].values = UpdateNetwork({}).links[2].values;  // capacity A to B 1000, as route 2's
             u.Files(UpdateNetwork({}), output);
         },
         "Supplied networks are incompatible!"},
        {"a two-way link made one-way with its capacity",
         [](UpdateProject& u) {
             Network output = UpdateNetwork({});
             output.links[2].type = 1;
             output.links[2].values = OneWay("1S3cS3", 1000, 0, 0);
             u.Files(UpdateNetwork({}), output);
         },
         "Supplied networks are incompatible!"},
        {"the Working network ends in its link section",
         [](UpdateProject& u) {
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
             const std::string text = u.t.Text("Working.dta");
             u.t.Write("Working.dta", text.substr(0, text.rfind("\n0 ")));  // without the record that ends it
         },
         "Supplied networks are incompatible!"},
        {"the Output network ends in its node section",
         [](UpdateProject& u) {
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
             const std::string text = u.t.Text("Output.dta");
             u.t.Write("Output.dta", text.substr(0, text.find("END OF APPLICATION") + 60));
         },
         "Supplied networks are incompatible!"},
        {"more links in the Output network",
         [](UpdateProject& u) {
             Network output = UpdateNetwork({});
             output.links.push_back(output.links[1]);
             u.Files(UpdateNetwork({}), output);
         },
         "Output.dta (6 links read) against Working.dta (5)"},
        {"too large a volume for the capacity",
         [](UpdateProject& u) { u.Files(UpdateNetwork({1e6}, 0.001), UpdateNetwork({1e6}, 0.001)); },
         "Excessive volume/capacity on a link!"},
        {"no movements of the pass",
         [](UpdateProject& u) {
             u.t.Write("Move1.tmp", MovementLine({2, 1, 1, 3, 0, 0}, {10, 20, 30, 5}, 0));
             std::filesystem::remove(u.t.p.folder + "Move2.tmp");
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
         },
         "Move2.tmp"},
        {"fewer movements in this pass",
         [](UpdateProject& u) {
             u.t.Write("Move1.tmp", MovementLine({2, 1, 1, 3, 0, 0}, {10, 20, 30, 5}, 0));
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
         },
         "Move2.tmp"},
        {"more than twelve lane groups at a node",
         [](UpdateProject& u) {
             std::string movements;
             for (int g = 0; g < 13; ++g) movements += MovementLine({2, 1, 1, 3, 0, 0}, {1, 2, 3, 0}, 1);
             u.t.Write("Move1.tmp", movements);
             u.t.Write("Move2.tmp", movements);
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
         },
         "Too many lane groups!\n\rNode is 2"},
        {"no labelled volume list",
         [](UpdateProject& u) {
             u.ctx.params.LinkVols = 'Y';
             u.Files(UpdateNetwork({}), UpdateNetwork({}));
         },
         "LinkVols.txt"},
    };
    // With workers the two networks are read at once: the same box, status lines and
    // History as on one thread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string box;
        std::vector<std::string> statuses, history;
        for (const int maxThreads : {1, 3}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            UpdateProject u;
            u.ctx.params.MaxThreads = maxThreads;
            u.ctx.run.ProcessorCount = 8;
            c.setUp(u);
            AverageVolumes(u.ctx, 0);
            EXPECT_TRUE(u.ctx.Stopped());
            EXPECT_NE(u.t.p.LastBox().find(c.message), std::string::npos) << u.t.p.LastBox();
            for (const std::string& line : u.History()) EXPECT_EQ(line.find("Weight"), std::string::npos);
            // Without the scratch folder, which differs from project to project.
            auto local = [&u](std::string text) {
                for (std::size_t at; (at = text.find(u.t.p.folder)) != std::string::npos;) {
                    text.erase(at, u.t.p.folder.size());
                }
                return text;
            };
            std::vector<std::string> shown;
            for (const std::string& line : u.t.p.host.statusTexts) shown.push_back(local(line));
            std::vector<std::string> logged;
            for (const std::string& line : u.History()) logged.push_back(local(line));
            if (maxThreads == 1) {
                box = local(u.t.p.LastBox());
                statuses = shown;
                history = logged;
                continue;
            }
            EXPECT_EQ(local(u.t.p.LastBox()), box);
            EXPECT_EQ(shown, statuses);
            EXPECT_EQ(logged, history);
        }
    }
}

}  // namespace
}  // namespace kez
