// The Town in four 15-minute intervals (examples/intervals) through three passes:
// every later pass averages each interval's networks and side networks (the
// select-link and select-zone networks and the class networks kept under their
// work names by the start of the pass) and the run ends "Done"; the averaging
// holds at most one interval's loaded network in memory at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "model/tables/held_work_texts.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/movement_files.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

struct IntervalsRun : fixture::IntervalsProjectRun {
    IntervalsRun() : IntervalsProjectRun(2) {}

    // The History lines that start with `start`.
    std::vector<std::string> HistoryLines(const std::string& start) const {
        std::vector<std::string> lines;
        for (const std::string& line : host.historyLines) {
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

TEST(IntervalsAveragingRun, TwoAveragedPassesOfFourIntervalsEndDone) {
    IntervalsRun run;
    ASSERT_EQ(run.ctx.params.EquilibriumIter, 2);
    ASSERT_EQ(run.ctx.params.NumberOfIntervals, 4);
    ASSERT_EQ(run.ctx.params.Select, 'Y');  // the select networks are averaged too
    RunProject(run.ctx);

    EXPECT_FALSE(run.ctx.Stopped());
    ASSERT_TRUE(run.host.messageBoxes.empty()) << run.host.messageBoxes.front().text;
    ASSERT_FALSE(run.host.historyLines.empty());
    EXPECT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();

    // Passes 2 and 3 average each of the four intervals: n = 1 then n = 2,
    // weights 1/2 and 1/3 (IncrementalExponent 1).
    const std::vector<std::string> iter = {"Iter: 1", "Iter: 1", "Iter: 1", "Iter: 1",
                                           "Iter: 2", "Iter: 2", "Iter: 2", "Iter: 2"};
    EXPECT_EQ(run.HistoryLines("Iter:"), iter);
    const std::vector<std::string> weights = {"Weight: 0.5",        "Weight: 0.5",        "Weight: 0.5",
                                              "Weight: 0.5",        "Weight: 0.33333333", "Weight: 0.33333333",
                                              "Weight: 0.33333333", "Weight: 0.33333333"};
    EXPECT_EQ(run.HistoryLines("Weight:"), weights);
    EXPECT_EQ(run.HistoryLines("RMS change from previous iteration: ").size(), 8u);

    // The averaged select network of every interval replaced its work copy.
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_TRUE(run.ctx.files.Exists(run.reports + "Select" + n + ".DTA")) << k;
        EXPECT_FALSE(run.ctx.files.Exists(run.reports + "WorkSelect" + n + ".dta")) << k;
        EXPECT_FALSE(run.ctx.files.Exists(run.reports + "Workfile" + n + ".DTA")) << k;
    }
    // The labelled queue report of the report intervals.
    EXPECT_EQ(run.Report("QueueLengths.txt").rfind("LINK QUEUE LENGTHS", 0), 0u);
}

// Each interval's movement report shows its averaged movements, and the period's
// report their sums over the report intervals (2 to 4), each term rounded to 0.1.
// The averaging comes after every interval's loading. Were each interval's loaded
// network kept in memory for it, the run would hold one network text per interval
// at once: the interval's averaging finds at most one network of the intervals
// kept, and their loaded and averaged networks are written all the same.
TEST(IntervalsAveragingRun, TheAveragingHoldsAtMostOneIntervalsNetworkAtATime) {
    IntervalsRun run;
    static const std::regex kIntervalNetwork("^(output|working)[0-9]+\\.dta$", std::regex::icase);
    std::vector<std::vector<std::string>> heldAt;  // by averaging call: the networks kept
    const ModelSteps::IndexedStep average = run.ctx.steps->AverageVolumes;
    run.ctx.steps->AverageVolumes = [&](Context& c, int interval) {
        std::vector<std::string> held;
        for (const auto& [path, text] : c.run.handOvers.texts.byPath) {
            const std::string name = std::filesystem::path(path).filename().string();
            if (std::regex_match(name, kIntervalNetwork)) held.push_back(name);
        }
        heldAt.push_back(held);
        average(c, interval);
    };
    RunProject(run.ctx);
    ASSERT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();
    ASSERT_EQ(heldAt.size(), 8u);  // two averaged passes of four intervals
    for (std::size_t call = 0; call < heldAt.size(); ++call) {
        std::string names;
        for (const std::string& name : heldAt[call]) names += name + " ";
        EXPECT_LE(heldAt[call].size(), 1u) << "averaging " << call + 1 << " found kept: " << names;
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(run.ctx.files.Exists(run.reports + "Output" + std::to_string(k) + ".DTA")) << k;
        EXPECT_TRUE(run.ctx.files.Exists(run.reports + "Working" + std::to_string(k) + ".dta")) << k;
    }
}

TEST(IntervalsAveragingRun, MovementReportsShowTheAveragedMovements) {
    IntervalsRun run;
    run.ctx.params.Intermediate = 'Y';  // the movement work files stay
    RunProject(run.ctx);
    ASSERT_FALSE(run.host.historyLines.empty());
    ASSERT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();
    ASSERT_EQ(run.ctx.params.ReportIntervalBegin, 2);
    ASSERT_EQ(run.ctx.params.ReportIntervalEnd, 4);
    fixture::Movements period;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        const fixture::Movements averaged = fixture::WorkFileMovements(run.Work("Move1" + n + ".tmp"));
        const fixture::Movements reported = fixture::ReportedMovements(run.Report("Movement" + n + ".txt"));
        ASSERT_FALSE(averaged.empty());
        ASSERT_EQ(reported.size(), averaged.size());
        for (std::size_t i = 0; i < averaged.size(); ++i) {
            for (std::size_t m = 0; m < 3; ++m) EXPECT_NEAR(reported[i][m], averaged[i][m], 0.05 + 1e-9) << i;
        }
        if (k < 2) continue;
        period.resize(averaged.size());
        for (std::size_t i = 0; i < averaged.size(); ++i) {
            for (std::size_t m = 0; m < 3; ++m) period[i][m] += averaged[i][m];
        }
    }
    const fixture::Movements reported = fixture::ReportedMovements(run.Report("Movement.txt"));
    ASSERT_EQ(reported.size(), period.size());
    for (std::size_t i = 0; i < period.size(); ++i) {
        for (std::size_t m = 0; m < 3; ++m) EXPECT_NEAR(reported[i][m], period[i][m], 3 * 0.05 + 1e-9) << i;
    }
}

}  // namespace
}  // namespace kez
