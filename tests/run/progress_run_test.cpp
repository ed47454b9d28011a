// The progress bar over whole runs of the Town: every position the window is
// given, from the run's start to its end, across passes, intervals and classes.
// The bar never goes back, the path trees move it before any trip is loaded, and
// a run that ends "Done" (also one that converged before its last pass) leaves it
// full; a stopped run does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The bar's position when each status text was shown (status texts let the
// window's messages be processed right after them).
struct BarAtStatus {
    std::string status;
    int position;
};

struct Watched {
    std::vector<BarAtStatus> seen;
    bool stopAtLoading = false;
};

void Watch(RecordingHost& host, Context& ctx, Watched& w) {
    host.onProcessMessages = [&host, &ctx, &w] {
        if (host.statusTexts.empty()) return;
        w.seen.push_back({host.statusTexts.back(), host.progress.empty() ? 0 : host.progress.back()});
        if (w.stopAtLoading && StartsWith(host.statusTexts.back(), "Loading trips for Centroid ")) ctx.StopRun();
    };
}

// The positions up to the last one, which clears the bar when the run is over.
std::vector<int> DuringRun(const RecordingHost& host) {
    EXPECT_GE(host.progress.size(), 2u);
    if (host.progress.empty()) return {};
    EXPECT_EQ(host.progress.back(), 0) << "the bar of an inactive program is empty";
    return {host.progress.begin(), host.progress.end() - 1};
}

void ExpectNeverBack(const std::vector<int>& bar) {
    for (std::size_t i = 1; i < bar.size(); ++i) {
        ASSERT_GE(bar[i], bar[i - 1]) << "position " << i << " of " << bar.size() << " goes back";
    }
}

// The bar when the run's first trip loading began (-1: none began).
int AtFirstLoading(const Watched& w) {
    for (const BarAtStatus& s : w.seen) {
        if (StartsWith(s.status, "Loading trips for Centroid ")) return s.position;
    }
    return -1;
}

// Path building of the first pass moves the bar while the trees are built, and
// before any trip is loaded.
void ExpectTreesMoveTheBar(const Watched& w) {
    std::vector<int> trees;
    for (const BarAtStatus& s : w.seen) {
        if (StartsWith(s.status, "Loading trips for Centroid ")) break;
        if (StartsWith(s.status, "Path building for Centroid ")) trees.push_back(s.position);
    }
    ASSERT_GE(trees.size(), 2u);
    EXPECT_EQ(trees.front(), 0);
    EXPECT_GT(trees.back(), trees.front()) << "the bar stands still while the trees are built";
    EXPECT_GE(AtFirstLoading(w), trees.back());
}

// With one thread the window's thread builds every tree and shows the bar after
// each; with more, the trees it builds are the ones the others leave it.
template <class Run>
void ExpectRunWideBar(Run& run, Watched& w) {
    Watch(run.host, run.ctx, w);
    RunProject(run.ctx);
    ASSERT_FALSE(run.ctx.run.RunCommandTerminated) << run.host.historyLines.back();
    ASSERT_TRUE(StartsWith(run.host.historyLines.back(), "Done")) << run.host.historyLines.back();
    const std::vector<int> bar = DuringRun(run.host);
    ExpectNeverBack(bar);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 100) << "the run is done";
    if (run.ctx.params.MaxThreads == 1) ExpectTreesMoveTheBar(w);
}

TEST(ProgressRun, OnePassOfTheTown) {
    // With the added extra times class T has times of its own and its own trees;
    // without them it shares class 1's trees.
    for (char addExtraTimes : {'Y', 'N'}) {
        SCOPED_TRACE(addExtraTimes);
        Watched w;
        fixture::SampleProjectRun run(1);
        run.ctx.params.AddETimes = addExtraTimes;
        // A class sharing class 1's trees writes no distance table of its own to convert.
        if (addExtraTimes == 'N') run.ctx.params.FileConversionStrings[6].clear();
        ExpectRunWideBar(run, w);
        // Classes 1 and T, one pass, one interval: the trees of both classes (built
        // or shared) are half the run when the first trip is loaded.
        EXPECT_EQ(AtFirstLoading(w), 50);
    }
}

TEST(ProgressRun, TheTownsPassesConvergingBeforeTheLast) {
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Watched w;
        fixture::SampleProjectRun run(threads);
        run.ctx.params.EquilibriumIter = 10;  // the sample's own: RMSChangeCriterion 11 ends it early
        ExpectRunWideBar(run, w);
        // Converged early: fewer passes than counted, the "Done" line fills the bar.
        int timeLines = 0;
        for (const std::string& line : run.host.historyLines) timeLines += StartsWith(line, "Time") ? 1 : 0;
        EXPECT_LT(timeLines, 1 + 1 + 10) << "the start line and one line per pass";
    }
}

TEST(ProgressRun, IntervalsVariantOverItsPasses) {
    // One thread: the window's thread builds every tree of the first interval,
    // 24 of the 1152 units of 2 classes, 4 intervals and 3 passes, and shows each.
    Watched w;
    fixture::IntervalsProjectRun run(1);
    ASSERT_EQ(run.ctx.params.NumberOfIntervals, 4);
    ASSERT_GE(run.ctx.params.EquilibriumIter, 1);
    ExpectRunWideBar(run, w);
}

TEST(ProgressRun, StoppedRunNeverFillsTheBar) {
    Watched w;
    w.stopAtLoading = true;
    fixture::SampleProjectRun run(2);
    run.ctx.params.EquilibriumIter = 2;
    Watch(run.host, run.ctx, w);
    RunProject(run.ctx);
    ASSERT_TRUE(StartsWith(run.host.historyLines.back(), "Terminated")) << run.host.historyLines.back();
    const std::vector<int> bar = DuringRun(run.host);
    ExpectNeverBack(bar);
    for (int position : bar) EXPECT_LT(position, 100);
}

}  // namespace
}  // namespace kez
