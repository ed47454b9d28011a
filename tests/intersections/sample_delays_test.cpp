// The sample project's controls reach their methods: a run of the Town whose
// loading is replaced by turning volumes on every movement of "Turns.tmp".
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assign/assign_services.h"
#include "assign/network/loaded_network_state.h"
#include "intersections/intersections_services.h"
#include "model/context.h"
#include "model/tables/held_work_texts.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// A movement line per approach of every node in "Turns.tmp" (node, approach, exit,
// code, through code, direction flag, one more): left turns (code 2) 40 veh/h,
// through (3) 200, the first exit on the right (4) 60; the opposing approach is the
// through exit, the approach on the right the first exit, the left target the
// approach's left-turn exit.
std::string MovementsFromTurns(const std::string& turns) {
    struct Group {
        int throughCode = 0, opposing = 0, right = 0, left = 0, direction = 0;
    };
    std::map<std::pair<int, int>, Group> groups;
    std::istringstream in(turns);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int node = 0, approach = 0, exit = 0, code = 0, throughCode = 0, direction = 0;
        if (!(fields >> node >> approach >> exit >> code >> throughCode >> direction)) continue;
        Group& g = groups[{node, approach}];
        g.throughCode = throughCode;
        g.direction = direction;
        if (code == 3) g.opposing = exit;
        if (code == 4) g.right = exit;
        if (code == 2 && g.left == 0) g.left = exit;
    }
    std::string out;
    for (const auto& [key, g] : groups) {
        out += std::to_string(key.first) + " " + std::to_string(key.second) + " " + std::to_string(g.throughCode) +
               " " + std::to_string(g.opposing) + " " + std::to_string(g.right) + " " + std::to_string(g.left) +
               " " + (g.left > 0 ? "40" : "0") + " " + (g.right > 0 ? "60" : "0") + " " +
               (g.opposing > 0 ? "200" : "0") + " 0 " + std::to_string(g.direction == 0 ? 1 : 0) + "\r\n";
    }
    return out;
}

// The run's passes load every class with the program's loading (which leaves the
// movement file empty), then write the movements of "Turns.tmp" to "Move1.tmp" in
// the temporary folder `folder`.
void LoadTurnMovements(Context& ctx, const std::string& folder) {
    ctx.steps->RunModelPass = [folder](Context& c) {
        PassSteps steps;
        steps.AssignClass = [folder](Context& cc, int vehicleClass) {
            AssignClass(cc, vehicleClass);
            fixture::WriteFile(folder + "Move1.tmp", MovementsFromTurns(fixture::ReadFile(folder + "Turns.tmp")));
            // The loading's movement text, kept for the writer, is replaced by the file.
            DropWorkText(cc, cc.files.Resolve(folder + "Move1.tmp"));
        };
        RunModelPassWith(c, steps);
    };
}

// The lines of a report whose node (first field) is `node`.
std::vector<std::vector<double>> LinesOf(const std::string& report, int node) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> values;
        for (double x; fields >> x;) values.push_back(x);
        if (!values.empty() && values[0] == node) lines.push_back(values);
    }
    return lines;
}

TEST(SampleDelays, TheTownsControlsAndSignalsGetDelaysAndTheThreeLaneStopAPenalty) {
    // One pass: the delays of the loaded network; the penalty file is kept after the run.
    fixture::SampleProjectRun run(8);
    Context& ctx = run.ctx;
    const RecordingHost& host = run.host;
    const std::string& folder = run.reports;
    ctx.params.LabelFiles = 'N';      // the delay files in their plain layout
    LoadTurnMovements(ctx, run.temp);
    struct RampCall {
        double capacity;
        bool oneLane;
        double minutes;
        double unloadedMinutes;  // the same meter without any volume
        double volume;
    };
    std::vector<RampCall> ramps;
    auto& services = ctx.loadedNetwork->services;
    services.AverageRampDelay = [&ramps](Context& c, double volume, double capacity, double speed, double base,
                                         double hv, double pce, bool oneLane, double factor, double hvSpeed) {
        const double minutes = AverageRampDelay(c, volume, capacity, speed, base, hv, pce, oneLane, factor, hvSpeed);
        const double unloaded = AverageRampDelay(c, 0, capacity, speed, 0, hv, pce, oneLane, factor, hvSpeed);
        ramps.push_back({capacity, oneLane, minutes, unloaded, volume + base});
        return minutes;
    };

    RunProject(ctx);
    ASSERT_FALSE(ctx.Stopped()) << (host.messageBoxes.empty() ? "" : host.messageBoxes.back().text);
    EXPECT_EQ(host.historyLines.back().substr(0, 4), "Done");

    // Stops with their own lanes, the roundabout entries and a yield: positive
    // delays on the signed approaches (links 2 '3', 3 '2', 17 'R', 5 'O', 22 'o', 8 'y').
    const std::string someWay = fixture::ReadFile(folder + "SomeWay.txt");
    const std::map<int, std::vector<int>> signedApproaches = {{2, {2}}, {4, {3}}, {22, {17}}, {6, {5, 22}}, {10, {8}}};
    for (const auto& [node, links] : signedApproaches) {
        const auto lines = LinesOf(someWay, node);
        ASSERT_FALSE(lines.empty()) << "node " << node;
        for (const int link : links) {
            bool found = false;
            for (const auto& l : lines) {
                if (l[1] != link) continue;
                found = true;
                EXPECT_GT(l[2], 0) << "node " << node << " link " << link;
            }
            EXPECT_TRUE(found) << "node " << node << " link " << link;
        }
    }
    // The all-way stops.
    const std::string allWay = fixture::ReadFile(folder + "AllWay.txt");
    for (const int node : {3, 24}) {
        const auto lines = LinesOf(allWay, node);
        ASSERT_EQ(lines.size(), 2u) << node;
        for (const auto& l : lines) EXPECT_GT(l[2], 0) << node;
    }
    // The nine signals (given greens on Elm Street and at Main & 4th, actuated at
    // Pine & 3rd, splits elsewhere; Main & 2nd and Main & 3rd as one complex
    // intersection at Elm Court, 59): every approach with green has a positive delay.
    const std::string signal = fixture::ReadFile(folder + "Signal.txt");
    for (const int node : {7, 8, 9, 59, 14, 17, 18, 19}) {
        const auto lines = LinesOf(signal, node);
        ASSERT_GE(lines.size(), 3u) << "node " << node << "\n" << signal;
        for (const auto& l : lines) {
            ASSERT_GE(l.size(), 7u);
            if (l[1] < 32000000) {
                EXPECT_GT(l[2], 0) << "node " << node << " link " << l[1];
            }
            for (const double x : l) {
                EXPECT_TRUE(std::isfinite(x)) << "node " << node;
            }
        }
    }
    // The cycle (the last field) is the node's 90 s but at Pine & 3rd (node 18), which
    // is actuated: its cycle is the greens of its two phases, Pine Street (links 14
    // and 15) and 3rd Avenue (link 31), plus 12 s of yellow and 3 s of all-red, each
    // green between its minimum and maximum (Pine 15-45 s, 3rd Avenue 10-35 s).
    for (const int node : {7, 8, 9, 59, 14, 17, 19}) {
        for (const auto& l : LinesOf(signal, node)) EXPECT_EQ(l[8], 90) << "node " << node << " link " << l[1];
    }
    std::map<int, std::vector<double>> pineAndThird;
    for (const auto& l : LinesOf(signal, 18)) pineAndThird[static_cast<int>(l[1])] = l;
    ASSERT_EQ(pineAndThird.size(), 3u) << signal;
    const double pine = pineAndThird[14][3], avenue = pineAndThird[31][3], cycle = pineAndThird[14][8];
    EXPECT_EQ(pineAndThird[15][3], pine);
    EXPECT_GE(pine, 15);
    EXPECT_LE(pine, 45);
    EXPECT_GE(avenue, 10);
    EXPECT_LE(avenue, 35);
    for (const int link : {14, 15, 31}) EXPECT_EQ(pineAndThird[link][8], cycle) << link;
    EXPECT_NEAR(cycle, pine + avenue + 12 + 3, 0.002);  // the report's three decimals
    // The '3' approach into Oak & 2nd (link 2) turns left onto 2nd Avenue (link 25).
    const std::string penalties = run.Work("LeftPenalty1.tmp");
    EXPECT_NE(penalties.find("2\r\n2\r\n2\r\n25\r\n0 "), std::string::npos) << penalties;
    // The ramp's meter: without volume, speed change 30 (1/5 + 1/7) / 120 and half a
    // red of 2 s; the trips the run loads onto the ramp only add to that.
    ASSERT_EQ(ramps.size(), 1u);
    EXPECT_EQ(ramps[0].capacity, 900);
    EXPECT_TRUE(ramps[0].oneLane);
    EXPECT_NEAR(ramps[0].unloadedMinutes, 30 * (1 / 5.0 + 1 / 7.0) / 120 + 2 * 0.5 / 60, 1e-12);
    if (ramps[0].volume > 0) {
        EXPECT_GT(ramps[0].minutes, ramps[0].unloadedMinutes);
    } else {
        EXPECT_EQ(ramps[0].minutes, ramps[0].unloadedMinutes);
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The signal, some-way and all-way reports of a run of the Town with movement
// volumes and the methods of the given letters (empty when the run did not end "Done").
struct DelayReports {
    std::string signal, someWay, allWay;
};
DelayReports TownDelayReports(char signalized, char someWay, char allWay) {
    fixture::SampleProjectRun run(8);  // one pass
    Context& ctx = run.ctx;
    const RecordingHost& host = run.host;
    const std::string& folder = run.reports;
    ctx.params.Signalized94 = signalized;
    ctx.params.Someway94 = someWay;
    ctx.params.AllWayDelayF = allWay;
    ctx.params.LabelFiles = 'N';
    LoadTurnMovements(ctx, run.temp);
    RunProject(ctx);
    if (ctx.Stopped() || host.historyLines.empty() || host.historyLines.back().substr(0, 4) != "Done") return {};
    return {fixture::ReadFile(folder + "Signal.txt"), fixture::ReadFile(folder + "SomeWay.txt"),
            fixture::ReadFile(folder + "AllWay.txt")};
}

// Four runs cover every letter of the signal ('N', 'Y', '7'), some-way ('N', 'Y',
// '7', '0') and all-way ('M', '4', '7') methods: every controlled node gets finite,
// positive delays.
TEST(SampleDelays, TheTownsControlledNodesGetFinitePositiveDelaysByEveryMethodLetter) {
    const struct {
        char signalized, someWay, allWay;
    } runs[] = {{'N', 'N', 'M'}, {'Y', 'Y', '4'}, {'7', '7', '7'}, {'7', '0', 'M'}};
    for (const auto& run : runs) {
        const std::string letters = std::string{run.signalized, '/', run.someWay, '/', run.allWay};
        SCOPED_TRACE(letters);
        const DelayReports reports = TownDelayReports(run.signalized, run.someWay, run.allWay);
        ASSERT_FALSE(reports.signal.empty());
        for (const int node : {7, 8, 9, 59, 14, 17, 18, 19}) {
            const auto lines = LinesOf(reports.signal, node);
            ASSERT_GE(lines.size(), 3u) << "node " << node;
            for (const auto& l : lines) {
                if (l[1] < 32000000) {
                    EXPECT_GT(l[2], 0) << "node " << node << " link " << l[1];
                }
                for (const double x : l) {
                    EXPECT_TRUE(std::isfinite(x)) << "node " << node;
                }
            }
        }
        // The signed approaches of the some-way nodes (stops, roundabout entries, a yield).
        const std::map<int, std::vector<int>> signedApproaches = {{2, {2}}, {4, {3}}, {22, {17}}, {6, {5, 22}}, {10, {8}}};
        for (const auto& [node, links] : signedApproaches) {
            const auto lines = LinesOf(reports.someWay, node);
            ASSERT_FALSE(lines.empty()) << "node " << node;
            for (const auto& l : lines) {
                for (const double x : l) EXPECT_TRUE(std::isfinite(x)) << "node " << node;
                for (const int link : links) {
                    if (l[1] == link) {
                        EXPECT_GT(l[2], 0) << "node " << node << " link " << link;
                    }
                }
            }
        }
        for (const int node : {3, 24}) {
            const auto lines = LinesOf(reports.allWay, node);
            ASSERT_EQ(lines.size(), 2u) << "node " << node;
            for (const auto& l : lines) {
                EXPECT_GT(l[2], 0) << "node " << node;
                for (const double x : l) EXPECT_TRUE(std::isfinite(x)) << "node " << node;
            }
        }
    }
}

}  // namespace
}  // namespace kez
