// The intersection delay driver: dispatch, copies, reports, penalties and stops,
// with recording methods in the table and hand-built records.
#include "intersections/intersection_delays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "intersections/delay_fixture.h"
#include "intersections/delay_methods.h"
#include "intersections/intersections_services.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

// Methods that log "<name> <node> <hour>" (and " free" in a free-flow call), then
// do what a test gives them.
struct Recorder {
    using Effect = std::function<void(DelayCall&, int hour)>;
    // The lambda captures this, so the Recorder must outlive every call of the methods it
    // installs; name and effect are copied in.
    IntersectionMethods::Method Method(const std::string& name, Effect effect = {}) {
        return [this, name, effect](DelayCall& call, int hour, bool freeFlow) {
            // Gives entries such as "sig94 1 7", or "allway 2 7 free" in a free-flow call.
            log.push_back(name + " " + std::to_string(call.CurrentNode) + " " + std::to_string(hour) +
                          (freeFlow ? " free" : ""));
            if (effect) effect(call, hour);
        };
    }
    void Install(IntersectionMethods& m) {
        // Keyed by the letters of Signalized94 and Someway94; a letter missing here has no method.
        m.Signalized = {{'N', Method("sig85")}, {'Y', Method("sig94")}, {'7', Method("sig00")}};
        m.SomeWay = {{'N', Method("sw85")}, {'Y', Method("sw94")}, {'7', Method("sw00")}, {'0', Method("sw10")}};
        m.AllWay = Method("allway");
        // Logged after the signal methods when Signalized94 is '7', as the dispatch cases show.
        m.SignalNetworkPass = Method("net");
    }
    std::vector<std::string> log;
};

// Node 1 signalized; 2 all-way; 3 some-way; 4 no control; 5 one approach; 6 all
// signed with a negative cycle.
void Controls(DelayScene& scene) {
    // 'S' approaches with a cycle make node 1 signalized, and all 'S' without a cycle (node 4)
    // gets no method. A mix of '1' and 'S' (node 3) is some-way, all signed (2, 6) is all-way even
    // with a negative cycle, and a single approach (node 5) is never analysed.
    scene.Add(1, {Approach(11, 'S', 10, 100, 10), Approach(12, 'S', 10, 100, 10)}, 90);
    scene.Add(2, {Approach(21, '1', 10, 100, 10), Approach(22, '1', 10, 100, 10)});
    scene.Add(3, {Approach(31, '1', 10, 100, 10), Approach(32, 'S', 10, 100, 10)});
    scene.Add(4, {Approach(41, 'S', 10, 100, 10), Approach(42, 'S', 10, 100, 10)});
    scene.Add(5, {Approach(51, '1', 10, 100, 10)});
    scene.Add(6, {Approach(61, '1', 10, 100, 10), Approach(62, '2', 10, 100, 10)}, -1);
}

TEST(DelayDriver, EachControlTypeGoesToTheMethodOfItsSelector) {
    struct Case {
        char signalized, someWay;
        std::vector<std::string> log;
    };
    // Signals come first, then the all-way nodes in node order, then some-way, then the network
    // pass; 'X' has no method in either table, so only the all-way nodes are logged.
    const Case cases[] = {
        {'N', 'N', {"sig85 1 7", "allway 2 7", "allway 6 7", "sw85 3 7"}},
        {'Y', 'Y', {"sig94 1 7", "allway 2 7", "allway 6 7", "sw94 3 7"}},
        {'7', '7', {"sig00 1 7", "allway 2 7", "allway 6 7", "sw00 3 7", "net 1 7"}},
        {'Y', '0', {"sig94 1 7", "allway 2 7", "allway 6 7", "sw10 3 7"}},
        {'X', 'X', {"allway 2 7", "allway 6 7"}},
    };
    for (const Case& c : cases) {
        DelayScene scene;
        Controls(scene);
        Recorder recorder;
        recorder.Install(*scene.ctx.delayMethods);
        scene.ctx.params.Signalized94 = c.signalized;
        scene.ctx.params.Someway94 = c.someWay;
        ComputeIntersectionDelays(scene.ctx, 1, false, 0);
        EXPECT_EQ(recorder.log, c.log) << c.signalized << c.someWay;
        EXPECT_FALSE(scene.ctx.Stopped());
    }
}

// A letter with no method calls none (those intersections keep no delay); the
// History names the key and its value once in a run, however many calls and
// hours meet it, and only for a kind of intersection the network has.
TEST(DelayDriver, ALetterWithoutAMethodIsNamedOnceInTheHistory) {
    struct Case {
        const char* name;
        char signalized, someWay;
        bool signals;  // node 1 (signalized) in the network
        std::vector<std::string> history;
    };
    // Each expected history line is the key, the quoted letter, then the letters that have
    // methods.
    const std::string sig = "Signalized94 = \"";
    const std::string sw = "Someway94 = \"";
    const std::string sigTail = "\": no method has this letter (7, N, Y); signalized intersections get no delay";
    const std::string swTail =
        "\": no method has this letter (0, 7, N, Y); intersections with some approaches signed get no delay";
    const Case cases[] = {
        {"letters in their sets", 'Y', 'N', true, {}},
        {"both outside", 'X', 'Q', true, {sig + "X" + sigTail, sw + "Q" + swTail}},
        {"a digit outside", '5', 'Y', true, {sig + "5" + sigTail}},
        {"empty (the line deleted)", '\0', 'Y', true, {sig + sigTail}},
        {"blank", ' ', 'Y', true, {sig + sigTail}},
        {"no signalized intersection", 'X', 'Y', false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayScene scene;
        Controls(scene);
        // Without node 1 no signalized intersection exists, so an 'X' in Signalized94 is never
        // named.
        if (!c.signals) scene.ctx.model.Intersections[1].reset();
        Recorder recorder;
        recorder.Install(*scene.ctx.delayMethods);
        scene.ctx.params.Signalized94 = c.signalized;
        scene.ctx.params.Someway94 = c.someWay;
        // A second hour with traffic and two calls meet each bad letter four times, yet each is
        // named in one history line.
        scene.ctx.model.HourFractions[8] = 1;
        ComputeIntersectionDelays(scene.ctx, 1, false, 0);
        ComputeIntersectionDelays(scene.ctx, 1, false, 0);
        std::vector<std::string> named;
        for (const std::string& line : scene.project.host.historyLines) {
            // Keeps only the lines that name one of the two keys.
            if (line.find("94 = ") != std::string::npos) named.push_back(line);
        }
        EXPECT_EQ(named, c.history);
        EXPECT_FALSE(scene.ctx.Stopped());
    }
}

// The nodes are made ready by the workers in node ranges when there are enough of
// them: every node is, and the methods meet them in node order, with the work
// blocks of the signals, whatever the number of threads.
TEST(DelayDriver, EveryNodeStartsTheCallWithItsCountsAndNoDelay) {
    struct Case {
        const char* name;
        int nodes;  // after the six of Controls, every node but each seventh is a copy of one of them
    };
    // Signed approaches (codes '1' or '2') of model nodes 1 to 6; index 0 is unused.
    const int signs[] = {0, 0, 2, 1, 0, 1, 2};
    for (const Case& c : {Case{"six nodes", 6}, Case{"nodes in ranges", 1601}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> firstLog;
        for (const int maxThreads : {1, 2, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            DelayScene scene(std::max(c.nodes, 10));
            Controls(scene);
            // Nodes past 6 copy model 1 + node % 6; node 8, for example, copies node 3.
            auto modelOf = [](int node) { return node <= 6 ? node : 1 + node % 6; };
            // Node 1 is the first signal, and each copy of it adds one.
            long signals = 1;
            for (int node = 7; node <= c.nodes; ++node) {
                // Every seventh node stays empty, and both the driver and the checks below must
                // skip it.
                if (node % 7 == 0) continue;
                signals += modelOf(node) == 1;
                const IntersectionRecord& model = scene.Record(modelOf(node));
                scene.Add(node,
                          std::vector<LaneGroupRecord>(model.App.begin() + 1, model.App.begin() + 1 + model.NumberApproaches),
                          model.CycleLength);
            }
            for (const auto& record : scene.ctx.model.Intersections) {
                if (record == nullptr) continue;
                // Sets delays of 9 and seven lane groups on every record, so the checks below show
                // that the driver resets both.
                for (LaneGroupRecord& g : record->App) g.Delay = g.DelayL = g.DelayTR = g.WholeDelay = 9;
                record->NumberLaneGroups = 7;
            }
            scene.ctx.params.MaxThreads = maxThreads;
            // With eight processors, MaxThreads sets the thread count.
            scene.ctx.run.ProcessorCount = 8;
            scene.ctx.params.Signalized94 = 'Y';
            Recorder recorder;
            recorder.Install(*scene.ctx.delayMethods);
            // The signal method also logs whether the node's work block exists when it is called.
            scene.ctx.delayMethods->Signalized['Y'] = recorder.Method("sig94", [&](DelayCall& call, int) {
                recorder.log.push_back(call.HasWorkBlock(call.CurrentNode) ? "block" : "no block");
            });
            ComputeIntersectionDelays(scene.ctx, 1, false, 0);
            EXPECT_FALSE(scene.ctx.Stopped());
            for (int node = 1; node <= c.nodes; ++node) {
                if (node > 6 && node % 7 == 0) continue;
                const IntersectionRecord& r = scene.Record(node);
                EXPECT_EQ(r.NumberLaneGroups, r.NumberApproaches) << node;
                EXPECT_EQ(r.SignTotal, signs[modelOf(node)]) << node;
                for (int k = 1; k <= r.NumberApproaches; ++k) {
                    const LaneGroupRecord& g = r.App[static_cast<std::size_t>(k)];
                    EXPECT_EQ(g.Delay + g.DelayL + g.DelayTR + g.WholeDelay, 0) << node;
                }
            }
            // Every signal has its work block.
            EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "block"), signals);
            EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "no block"), 0);
            // The one-thread log is the reference; with 2 or 8 threads the methods must meet the
            // nodes in the same order.
            if (maxThreads == 1) {
                firstLog = recorder.log;
                continue;
            }
            EXPECT_EQ(recorder.log, firstLog);
        }
    }
}

TEST(DelayDriver, SpeedChangeDelayOfCarsAndHeavyVehicles) {
    DelayScene scene;
    LaneGroupRecord a = Approach(1, '1', 0, 0, 0), b = Approach(2, '1', 0, 0, 0);
    // Cars on approach a get 30 × (1/6 + 1/10) / 2 = 4 and heavy vehicles 30 × (1/3 + 1/5) / 2 =
    // 8, weighted 0.9 × 4 + 0.1 × 8 = 4.4 s.
    a.HVProportion = 0.1;
    b.Speed = 0;  // takes the network's speed, and keeps it
    scene.Add(1, {a, b});
    DelayCall& call = scene.InScratch(1);
    ASSERT_TRUE(ComputeSpeedChangeDelays(call));
    EXPECT_NEAR(call.SpeedChangeDelay[1], 4.4, 1e-12);
    EXPECT_EQ(scene.Scratch(2).Speed, 25);
    EXPECT_NEAR(call.SpeedChangeDelay[2], 25 * (1 / 6.0 + 0.1) / 2, 1e-12);
}

// The fixture's scratch record starts with 25 lane-group slots, yet a node of 30 approaches must
// be analysed and reported whole.
TEST(DelayDriver, ANodeWithMoreApproachesThanTheScratchRecordHeldIsAnalysedWhole) {
    DelayScene scene;
    scene.ctx.params.DelayInfo = 'Y';
    std::vector<LaneGroupRecord> approaches;
    for (int k = 1; k <= 30; ++k) approaches.push_back(Approach(k, '1', 10, 100, 10));
    scene.Add(1, approaches);
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    ASSERT_FALSE(scene.ctx.Stopped()) << scene.project.LastError();
    const std::string report = scene.project.Read(scene.project.reports(), "AllWay.txt");
    // One report line per approach, the last for approach 30.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 30);
    EXPECT_NE(report.find("\n     1     30 "), std::string::npos);
    EXPECT_GT(scene.Record(1).App[30].Delay, 0);
}

TEST(DelayDriver, NoHourWithTrafficStopsTheRun) {
    DelayScene scene;
    // Hour 7 is the fixture's only hour with a fraction, so at 0 no hour has traffic.
    scene.ctx.model.HourFractions[7] = 0;
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_TRUE(scene.ctx.Stopped());
    // The detail names the hour factors as the run wrote them.
    EXPECT_EQ(scene.project.LastError().rfind("No hours for delay calculations!\n\r", 0), 0u) << scene.project.LastError();
    EXPECT_NE(scene.project.LastError().find("VolHour.txt: every hour fraction is 0"), std::string::npos)
        << scene.project.LastError();
}

// The report files of one analysed hour, with methods that leave known values.
class DelayReports : public ::testing::Test {
protected:
    void SetUp() override {
        // DelayInfo 'Y' asks for the three report files, and the hour fraction of 0.5 shows in
        // each delay written.
        scene.ctx.params.DelayInfo = 'Y';
        scene.ctx.model.HourFractions[7] = 0.5;
        Controls(scene);
        // AToB is set on node 1's approach 2 and node 3's approach 1; the some-way line of
        // approach 31 ends with 1.
        scene.Record(1).App[2].AToB = 1;
        scene.Record(3).App[1].AToB = 1;
        IntersectionMethods& m = *scene.ctx.delayMethods;
        m.AllWay = recorder.Method("allway", [](DelayCall& call, int hour) {
            IntersectionRecord& s = call.Scratch();
            for (int k = 1; k <= s.NumberApproaches; ++k) {
                // Approach k gets 12.34 × k × 0.5, which is 6.17 and 12.34 in AllWay.txt.
                s.App[static_cast<std::size_t>(k)].Delay += 12.34 * k * call.HourFraction(hour);
                call.AllWayServiceTime[static_cast<std::size_t>(k)] = 6.349479 / 3600;
            }
        });
        m.SomeWay['Y'] = recorder.Method("sw94", [](DelayCall& call, int hour) {
            IntersectionRecord& s = call.Scratch();
            // 33.4 × 0.5 = 16.7, the delay of the first some-way line.
            s.App[1].Delay += 33.4 * call.HourFraction(hour);
            call.MinorRightCapacity[1] = 843.318, call.MinorThroughCapacity[1] = 289.558;
            call.MinorLeftCapacity[1] = 220.461, call.MajorLeftCapacity[1] = 0;
            call.MajorLeftCapacity[2] = 1180.5, call.MinorRightCapacity[2] = 0;
            call.MinorThroughCapacity[2] = call.MinorLeftCapacity[2] = 0;
        });
        // A signal method that splits a left-turn group off approach 1.
        m.Signalized['Y'] = recorder.Method("sig94", [](DelayCall& call, int hour) {
            IntersectionRecord& s = call.Scratch();
            // Three lane groups over two approaches: group 3 copies approach 1 with approach 11 +
            // 32000000, printed as 32000011.
            s.NumberLaneGroups = 3;
            s.App[3] = s.App[1];
            s.App[3].Approach = 11 + 32000000;
            s.ComputedCycleLength = 95.5;
            auto& work = call.WorkBlock(call.CurrentNode);
            // Index 0 is unused; groups 1 and 3 get greens of 30 and 12.5, the two signal lines.
            const double greens[] = {0, 30, 0, 12.5};
            for (int k = 1; k <= 3; ++k) {
                LaneGroupWorkRecord& w = work[static_cast<std::size_t>(k)];
                w.GreenTime = greens[k];
                w.FlowRatio = 0.123456;
                w.SaturationFlow = 1700;
                w.VolumeToCapacity = 0.987654;
                // Group k's delay is 20 × k × 0.5, so 10.0 for group 1 and 30.0 for group 3.
                s.App[static_cast<std::size_t>(k)].Delay += 20.0 * k * call.HourFraction(hour);
            }
        });
    }
    std::string Report(const std::string& name) { return scene.project.Read(scene.project.reports(), name); }
    DelayScene scene;
    Recorder recorder;
};

TEST_F(DelayReports, OneAnalysedHourWritesTheThreeReportsByteForByte) {
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    // The flag shows that this ordinary one-hour call wrote the detail files.
    EXPECT_TRUE(scene.ctx.model.DelayDetailsWritten);
    // Node 6 (negative cycle) is analysed as all-way but has no line.
    EXPECT_EQ(Report("AllWay.txt"),
              "     2     21       6.17    6.34948 0\r\n"
              "     2     22      12.34    6.34948 0\r\n");
    EXPECT_EQ(Report("SomeWay.txt"),
              "     3     31       16.7        0.0      843.3      289.6      220.5 1\r\n"
              "     3     32        0.0     1180.5        0.0        0.0        0.0 0\r\n");
    EXPECT_EQ(Report("Signal.txt"),
              "     1       11       10.0     30.000    0.12346     1700.0    0.98765 0     95.500\r\n"
              "     1 32000011       30.0     12.500    0.12346     1700.0    0.98765 0     95.500\r\n");
}

TEST_F(DelayReports, TimeIntervalRunNamesTheFilesWithTheInterval) {
    scene.ctx.run.DynamicRun = true;
    scene.ctx.params.LeftTurnPenalties = 'Y';
    // Left-turn penalties need Turns.tmp to exist, even when it is empty.
    scene.project.Write(scene.project.temp(), "Turns.tmp", "");
    // Interval 5 goes into each file name.
    ComputeIntersectionDelays(scene.ctx, 5, false, 0);
    for (const char* name : {"AllWay5.txt", "SomeWay5.txt", "Signal5.txt"}) {
        EXPECT_TRUE(scene.project.Exists(scene.project.reports(), name)) << name;
    }
    EXPECT_TRUE(scene.project.Exists(scene.project.temp(), "LeftPenalty5.tmp"));
}

TEST_F(DelayReports, OnlyTheOrdinaryCallOfOneHourWritesReports) {
    struct Case {
        std::string name;
        bool freeFlow;
        int perturbation;
        double secondHour;
    };
    // A free-flow call, a perturbation of 5 and a second hour each stop the reports; only the
    // two-hour call still writes the penalty file.
    const Case cases[] = {{"free flow", true, 0, 0}, {"perturbed", false, 5, 0}, {"two hours", false, 0, 0.5}};
    for (const Case& c : cases) {
        DelayScene fresh;
        fresh.ctx.params.DelayInfo = 'Y';
        fresh.ctx.params.LeftTurnPenalties = 'Y';
        fresh.ctx.model.HourFractions[8] = c.secondHour;
        fresh.project.Write(fresh.project.temp(), "Turns.tmp", "");
        Controls(fresh);
        ComputeIntersectionDelays(fresh.ctx, 1, c.freeFlow, c.perturbation);
        EXPECT_FALSE(fresh.ctx.Stopped()) << c.name;
        EXPECT_FALSE(fresh.ctx.model.DelayDetailsWritten) << c.name;
        for (const char* name : {"AllWay.txt", "SomeWay.txt", "Signal.txt"}) {
            EXPECT_FALSE(fresh.project.Exists(fresh.project.reports(), name)) << c.name << " " << name;
        }
        EXPECT_EQ(fresh.project.Exists(fresh.project.temp(), "LeftPenalty1.tmp"), c.name == "two hours") << c.name;
    }
}

TEST_F(DelayReports, PerturbedNetworksLeaveTheOrdinaryCallsFilesAndFlag) {
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    const std::string signal = Report("Signal.txt");
    // A perturbation of 81 and then a free-flow call run after the ordinary call; neither rewrites
    // Signal.txt nor clears the flag.
    ComputeIntersectionDelays(scene.ctx, 1, false, 81);
    ComputeIntersectionDelays(scene.ctx, 1, true, 0);
    EXPECT_TRUE(scene.ctx.model.DelayDetailsWritten);
    EXPECT_EQ(Report("Signal.txt"), signal);
}

TEST_F(DelayReports, AReportThatCannotBeCreatedStopsTheRunNamingIt) {
    // A directory in the file's place makes the report impossible to create.
    std::filesystem::create_directory(scene.project.reports() + "SomeWay.txt");
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_TRUE(scene.ctx.Stopped());
    EXPECT_EQ(scene.project.LastError(),
              "Cannot write file!\n\r" + scene.project.reports() + "SomeWay.txt: not written: Is a directory");
    // The run stops before any method is called.
    EXPECT_TRUE(recorder.log.empty());
}

TEST(DelayDriver, EveryHourStartsFromTheNodesOwnControlCodes) {
    DelayScene scene;
    auto& fractions = scene.ctx.model.HourFractions;
    fractions[7] = fractions[8] = 0.5;
    scene.Add(1, {Approach(11, 'D', 10, 100, 10), Approach(12, 'S', 10, 100, 10)}, 90);
    std::vector<char> seen;
    Recorder recorder;
    scene.ctx.delayMethods->Signalized['Y'] = recorder.Method("sig94", [&seen](DelayCall& call, int hour) {
        // The method sees 'D' in both hours, so each hour starts from the node's record. The
        // record keeps 'D' and sums 10 × 0.5 per hour to 10.
        IntersectionRecord& s = call.Scratch();
        seen.push_back(s.App[1].Exclusive);
        s.App[1].Exclusive = 'L';  // a method normalises the code in place
        s.App[1].Delay += 10 * call.HourFraction(hour);
    });
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"sig94 1 7", "sig94 1 8"}));
    EXPECT_EQ(seen, (std::vector<char>{'D', 'D'}));
    EXPECT_EQ(scene.Record(1).App[1].Exclusive, 'D');
    EXPECT_NEAR(scene.Record(1).App[1].Delay, 10, 1e-12);
}

// Left-turn penalties of node 3 from a recording some-way method.
class LeftPenalties : public ::testing::Test {
protected:
    void SetUp() override {
        scene.ctx.params.LeftTurnPenalties = 'Y';
        // Approach 33 carries OrigLeft 77, which the penalty record uses in place of its first
        // left target.
        LaneGroupRecord withOrigLeft = Approach(33, '3', 10, 100, 10);
        withOrigLeft.OrigLeft = 77;
        scene.Add(3, {Approach(31, '3', 10, 100, 10), Approach(32, '3', 10, 100, 10), withOrigLeft,
                      Approach(34, '3', 10, 100, 10), Approach(35, 'S', 10, 100, 10)});
        // Node 9, all 'S' without a cycle, gets no method, and its turn line yields no record.
        scene.Add(9, {Approach(91, 'S', 10, 100, 10), Approach(92, 'S', 10, 100, 10)});
        scene.ctx.delayMethods->SomeWay['Y'] = recorder.Method("sw94", [](DelayCall& call, int hour) {
            IntersectionRecord& s = call.Scratch();
            const double f = call.HourFraction(hour);
            // Approach k: delay 40, left 90 / through-right 30, except approach 4 (equal).
            for (int k = 1; k <= 4; ++k) {
                LaneGroupRecord& g = s.App[static_cast<std::size_t>(k)];
                g.Delay += 40 * f;
                // Approach 4's left delay equals its through-right 30, so it has no left excess.
                g.DelayL += (k == 4 ? 30 : 90) * f;
                g.DelayTR += 30 * f;
            }
        });
    }
    void Turns(const std::vector<std::string>& lines) {
        scene.project.Write(scene.project.temp(), "Turns.tmp", fixture::CrLfLines(lines));
    }
    std::string Penalties() { return scene.project.Read(scene.project.temp(), "LeftPenalty1.tmp"); }
    DelayScene scene;
    Recorder recorder;
};

// A penalty record as the file holds it: node, "2", approach, target, then two fixed lines, each
// ended by CRLF.
std::string Record(const std::string& node, const std::string& approach, const std::string& target) {
    return node + "\r\n2\r\n" + approach + "\r\n" + target + "\r\n0  1.00000000000000E+0000\r\n0 0\r\n";
}

TEST_F(LeftPenalties, RecordsByteForByteAndTheLeftShareLeavesTheLinkDelay) {
    // Each Turns line, space-separated, starts with node, approach and target; approach 36 is not
    // in node 3, so its line yields nothing.
    Turns({"3 31 40 2 1 0 0", "3 31 41 2 1 0 5", "3 31 31 0 1 0 0", "3 32 32 0 1 0 0", "3 33 50 2 1 0 0",
           "3 33 51 2 1 0 0", "3 33 52 1 1 0 0", "3 34 60 2 1 0 0", "3 36 70 2 1 0 0", "9 91 93 2 0 1 0"});
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    ASSERT_FALSE(scene.ctx.Stopped()) << scene.project.LastError();
    // 31: two left targets, then its U-turn; 32: a U-turn only, no record; 33: OrigLeft
    // in place of the first target; 34: left delay equal to through-right, nothing.
    EXPECT_EQ(Penalties(), Record("3", "31", "40") + Record("3", "31", "41") + Record("3", "31", "31") +
                               Record("3", "33", "77") + Record("3", "33", "51"));
    const IntersectionRecord& r = scene.Record(3);
    // Approaches 1 to 3 keep their whole 40 in WholeDelay while the link keeps the through-right
    // 30; approach 4, with no left excess, keeps 40 in Delay.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(r.App[static_cast<std::size_t>(k)].WholeDelay, 40) << k;
        EXPECT_EQ(r.App[static_cast<std::size_t>(k)].Delay, 30) << k;
    }
    EXPECT_EQ(r.App[4].Delay, 40);
    EXPECT_EQ(r.App[4].WholeDelay, 0);
}

TEST_F(LeftPenalties, PerturbedCallMovesTheDelaysButKeepsTheOrdinaryFile) {
    Turns({"3 31 40 2 1 0 0"});
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    const std::string ordinary = Penalties();
    // The garbage shows that the perturbed call does not read Turns.tmp.
    Turns({"garbage that is not read"});
    ComputeIntersectionDelays(scene.ctx, 1, false, 3);
    EXPECT_FALSE(scene.ctx.Stopped());
    EXPECT_EQ(Penalties(), ordinary);
    // The left share still leaves the link delay, which drops from 40 to 30.
    EXPECT_EQ(scene.Record(3).App[1].Delay, 30);
    // The free-flow network keeps its whole delay in the link.
    ComputeIntersectionDelays(scene.ctx, 1, true, 0);
    EXPECT_EQ(scene.Record(3).App[1].Delay, 40);
}

TEST_F(LeftPenalties, ApproachesBeyondTheOldLimitsAreSizedByTheNode) {
    // A merged complex intersection: 14 approaches, one with 15 left targets.
    std::vector<LaneGroupRecord> approaches;
    // Thirteen 'S' approaches and one '3' make the node some-way, so the recorder's sw94 runs.
    for (int k = 1; k <= 14; ++k) approaches.push_back(Approach(k, k == 14 ? '3' : 'S', 10, 100, 10));
    scene.Add(3, approaches);
    std::vector<std::string> lines;
    std::string expected;
    for (int t = 1; t <= 15; ++t) {
        lines.push_back("3 14 " + std::to_string(20 + t) + " 2 1 0 0");
        expected += Record("3", "14", std::to_string(20 + t));
    }
    Turns(lines);
    // Only approach 14 gets a left excess (90 against 30), so each of its 15 targets is recorded.
    scene.ctx.delayMethods->SomeWay['Y'] = recorder.Method("sw94", [](DelayCall& call, int hour) {
        LaneGroupRecord& g = call.Scratch().App[14];
        g.DelayL += 90 * call.HourFraction(hour);
        g.DelayTR += 30 * call.HourFraction(hour);
    });
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_EQ(Penalties(), expected);
}

TEST_F(LeftPenalties, TurnsWithNumbersOutOfRangeStopTheRunNamingTheFile) {
    for (const char* bad : {"0 31 40 2 1 0 0", "11 31 40 2 1 0 0", "3 31 101 2 1 0 0", "3 -31 40 2 1 0 0",
                            "3 31 40 2"}) {
        DelayScene fresh;
        fresh.ctx.params.LeftTurnPenalties = 'Y';
        fresh.Add(3, {Approach(31, '1', 10, 100, 10), Approach(32, 'S', 10, 100, 10)});
        fresh.project.Write(fresh.project.temp(), "Turns.tmp", fixture::CrLfLines({"3 31 41 2 1 0 0", bad}));
        ComputeIntersectionDelays(fresh.ctx, 1, false, 0);
        EXPECT_TRUE(fresh.ctx.Stopped()) << bad;
        EXPECT_EQ(fresh.project.LastError(), "Problem reading work file.\n\r" + fresh.project.temp() + "Turns.tmp 2")
            << bad;
        // A bad line leaves no penalty file.
        EXPECT_FALSE(fresh.project.Exists(fresh.project.temp(), "LeftPenalty1.tmp")) << bad;
    }
}

TEST_F(LeftPenalties, APenaltyFileThatCannotBeWrittenStopsTheRun) {
    Turns({"3 31 40 2 1 0 0"});
    std::filesystem::create_directory(scene.project.temp() + "LeftPenalty1.tmp");
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_TRUE(scene.ctx.Stopped());
    EXPECT_EQ(scene.project.LastError(),
              "Cannot write file!\n\r" + scene.project.temp() + "LeftPenalty1.tmp: not written: Is a directory");
}

TEST_F(LeftPenalties, AMethodThatStopsTheRunEndsTheCallWithoutPenalties) {
    Turns({"3 31 40 2 1 0 0"});
    scene.ctx.params.DelayInfo = 'Y';
    scene.Add(2, {Approach(21, '1', 10, 100, 10), Approach(22, 'S', 10, 100, 10)});
    // The method stops the run at node 2, the first some-way node, so node 3 is never reached.
    scene.ctx.delayMethods->SomeWay['Y'] =
        recorder.Method("sw94", [](DelayCall& call, int) { call.ctx.StopRun(); });
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"sw94 2 7"}));
    EXPECT_FALSE(scene.project.Exists(scene.project.temp(), "LeftPenalty1.tmp"));
    // The report files are closed as far as they got.
    EXPECT_EQ(scene.project.Read(scene.project.reports(), "SomeWay.txt"), "");
}

// Keys at 0 stop the run at the first node that needs them, and only there.
TEST(DelayKeys, AKeyAtZeroStopsTheRunOnlyWhereANodeNeedsIt) {
    struct Case {
        std::string detail;  // "" when no stop is expected
        std::function<void(ParameterStore&)> set;
        std::function<void(DelayScene&)> build;
    };
    const auto allWay = [](DelayScene& s) {
        s.Add(1, {Approach(1, '1', 10, 100, 10), Approach(2, '1', 10, 100, 10)});
    };
    const auto someWay = [](DelayScene& s) {
        s.Add(1, {Approach(1, 'S', 10, 100, 10), Approach(2, '1', 10, 100, 10)});
    };
    const auto uncontrolled = [](DelayScene& s) {
        s.Add(1, {Approach(1, 'S', 10, 100, 10), Approach(2, 'S', 10, 100, 10)});
    };
    // Node 1's two 'E' approaches oppose each other, and approach 1 comes from node 2, a signal
    // with a 90 s cycle.
    const auto upstreamSignal = [](DelayScene& s) {
        LaneGroupRecord major = Approach(1, 'E', 10, 100, 10);
        major.UpStreamNode = 2;
        major.Opposing[0] = 3;
        LaneGroupRecord other = Approach(3, 'E', 10, 100, 10);
        other.Opposing[0] = 1;
        s.Add(1, {major, Approach(2, '1', 10, 100, 10), other});
        s.Add(2, {Approach(4, 'S', 10, 100, 10), Approach(1, 'S', 10, 100, 10)}, 90);
    };
    // Sets Someway94 to the letter, then applies any further key changes.
    const auto with = [](char letter, std::function<void(ParameterStore&)> more = {}) {
        return [letter, more](ParameterStore& p) {
            p.Someway94 = letter;
            if (more) more(p);
        };
    };
    const std::string speedChange = ": the speed-change delay divides by it; it must be above 0";
    const std::string stopDelay = ": the stop-controlled delay divides by it; it must be above 0";
    const Case cases[] = {
        {"AccelRate = 0" + speedChange, [](ParameterStore& p) { p.AccelRate = 0; }, allWay},
        {"", [](ParameterStore& p) { p.AccelRate = 0; }, uncontrolled},
        {"HVDecelRate = 0" + speedChange, [](ParameterStore& p) { p.HVDecelRate = 0; }, someWay},
        {"AllWayIterations = 0: the all-way stop delay is worked out in 1 or more iterations",
         [](ParameterStore& p) { p.AllWayIterations = 0; }, allWay},
        {"", [](ParameterStore& p) { p.AllWayIterations = 0; }, someWay},
        {"UnSigPeriod = 0" + stopDelay, with('Y', [](ParameterStore& p) { p.UnSigPeriod = 0; }), someWay},
        {"", with('N', [](ParameterStore& p) { p.UnSigPeriod = 0; }), someWay},
        {"", [](ParameterStore& p) { p.UnSigPeriod = 0; }, allWay},  // the M/G/1 formula
        {"UnSigPeriod = 0: the 2000 all-way stop formula divides by it; it must be above 0",
         [](ParameterStore& p) { p.UnSigPeriod = 0, p.AllWayDelayF = '7'; }, allWay},
        {"MinimumStopCapacity = 0: the stop delay divides by it, the node's minimum capacity being 0; it must be "
         "above 0",
         with('N', [](ParameterStore& p) { p.MinimumStopCapacity = 0; }), someWay},
        {"OneLaneOfVolume = 0: the lane count of a saturation flow divides by it; it must be above 0",
         with('7', [](ParameterStore& p) { p.OneLaneOfVolume = 0; }), someWay},
        {"MinorTFollow97 = 0" + stopDelay, with('0', [](ParameterStore& p) { p.MinorTFollow97 = 0; }), someWay},
        {"MinorLeftFollow = 0" + stopDelay, with('Y', [](ParameterStore& p) { p.MinorLeftFollow = 0; }), someWay},
        {"S5 = 0: the shared-lane queue of the major street divides by it; it must be above 0",
         with('Y', [](ParameterStore& p) { p.S5 = 0; }), someWay},
        {"", with('Y', [](ParameterStore& p) { p.S5 = 0; }), upstreamSignal},  // the majors have left lanes
        {"", with('7', [](ParameterStore& p) { p.RightFollowY = 0; }), someWay},
        // The upstream node's own signal delay needs it first.
        {"BaseSaturation = 0: the signal delay divides by it; it must be above 0",
         with('7', [](ParameterStore& p) { p.BaseSaturation = 0; }), upstreamSignal},
        {"", with('7', [](ParameterStore& p) { p.BaseSaturation = 0; }), someWay},
    };
    for (const Case& c : cases) {
        DelayScene scene;
        // Keys are set before the nodes are built.
        c.set(scene.ctx.params);
        c.build(scene);
        ComputeIntersectionDelays(scene.ctx, 1, false, 0);
        // A stop must occur exactly where a detail is expected.
        EXPECT_EQ(scene.ctx.Stopped(), !c.detail.empty()) << c.detail << " " << scene.project.LastError();
        if (!c.detail.empty()) {
            ASSERT_FALSE(scene.project.host.stopTexts.empty());
            // The text is "Illegal values.", then "\n\r", then the detail.
            EXPECT_EQ(scene.project.host.stopTexts.back(), "Illegal values.\n\r" + c.detail);
        }
    }
}

TEST(DelayKeys, TheFloorOfANodeWithItsOwnMinimumCapacityNeedsNoKey) {
    DelayScene scene;
    scene.ctx.params.Someway94 = 'N';
    scene.ctx.params.MinimumStopCapacity = 0;
    // A MinimumCapacity of 20 gives the node its own floor, so with Someway94 'N' a
    // MinimumStopCapacity of 0 is never needed.
    scene.Add(1, {Approach(1, 'S', 10, 100, 10), Approach(2, '1', 10, 100, 10)}).MinimumCapacity = 20;
    ComputeIntersectionDelays(scene.ctx, 1, false, 0);
    EXPECT_FALSE(scene.ctx.Stopped());
    EXPECT_GT(scene.Record(1).App[2].Delay, 0);
}

}  // namespace
}  // namespace kez
