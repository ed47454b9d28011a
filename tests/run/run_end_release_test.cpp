// The window runs again in the same process: what a run handed over in memory from
// one step to a later one (kept texts, the pass's network text, the highway
// times and distances, the approach records, the intersection rows) and its worker threads go when the run ends, however it ends, and the
// next run in the same context leaves the same files as the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "assign/loading/loading_state.h"
#include "model/context.h"
#include "model/hand_overs.h"
#include "model/run_workers.h"
#include "run/model_steps.h"
#include "run/passes/pass_preparation.h"
#include "run/passes/pass_steps.h"
#include "run/project/user_hooks.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// What the context holds of a run's hand-overs, and the worker pool's threads.
struct Held {
    bool texts = false, networkText = false, skims = false, approaches = false, rows = false;
    int threads = 0;
};

Held HeldBy(Context& ctx) {
    HandOvers& h = ctx.run.handOvers;
    Held held;
    held.texts = !h.texts.byPath.empty();
    held.networkText = ctx.model.network.NetworkFile.IsOpen() || !ctx.model.network.NetworkFile.Data().empty();
    held.skims = h.skims.timesHeld || h.skims.distancesHeld || !h.skims.times.Empty() || !h.skims.distances.Empty();
    held.approaches = !h.approaches->records.empty() || !h.approaches->text.empty();
    held.rows = h.intersectionRows->saturations.held || !h.intersectionRows->saturations.text.empty() ||
                h.intersectionRows->cycles.held || !h.intersectionRows->cycles.text.empty();
    held.threads = ctx.workers->Threads();
    return held;
}

void ExpectNothingHeld(Context& ctx) {
    const Held held = HeldBy(ctx);
    EXPECT_FALSE(held.texts);
    EXPECT_FALSE(held.networkText);
    EXPECT_FALSE(held.skims);
    EXPECT_FALSE(held.approaches);
    EXPECT_FALSE(held.rows);
    EXPECT_EQ(held.threads, 0);
}

// The reports folder's files by name, the History and the per-worker files
// (which worker takes which origin varies) aside.
std::map<std::string, std::string> Reports(const std::string& folder) {
    static const std::regex perWorker("(Skims|Slices|Smears|HTimes|CTimes|Distance|HighDis|PathThread)[0-9].*");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.find("History") == std::string::npos && !std::regex_match(name, perWorker)) {
            files[name] = fixture::ReadFile(entry.path().string());
        }
    }
    return files;
}

// Everything held at one time or another.
void Add(Held& into, const Held& now) {
    into.texts |= now.texts;
    into.networkText |= now.networkText;
    into.skims |= now.skims;
    into.approaches |= now.approaches;
    into.rows |= now.rows;
    into.threads = std::max(into.threads, now.threads);
}

// Three passes, ended "Done", by a hook after the first pass (when the next pass's
// network and the approach records and rows are held for it), or by a stop right
// after the first paths (when their times are held for the skim tables).
TEST(RunEndRelease, ARunHoldsNothingOnceItEnds) {
    enum class Stop { None, AfterPass, AfterPaths };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {{"the run ends Done", Stop::None},
                 {"PostIteration stops the run", Stop::AfterPass},
                 {"the run stops after the paths", Stop::AfterPaths}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SampleProjectRun run(3);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        Held duringRun;
        run.ctx.hooks->PostIteration = [&run, &duringRun, &c] {
            Add(duringRun, HeldBy(run.ctx));
            return c.stop != Stop::AfterPass;
        };
        run.ctx.steps->PreparePass = [&](Context& ctx) {
            PassSteps steps;
            steps.BuildAllPaths = [&, build = steps.BuildAllPaths](Context& paths) {
                build(paths);
                Add(duringRun, HeldBy(paths));
                if (c.stop == Stop::AfterPaths) paths.StopRun();
            };
            PreparePassWith(ctx, steps);
        };
        RunWithCascades(run.ctx);
        // What the run held on the way: the test would prove nothing otherwise.
        if (c.stop != Stop::AfterPaths) {
            EXPECT_TRUE(duringRun.texts);
            EXPECT_TRUE(duringRun.approaches);
            EXPECT_TRUE(duringRun.rows);
        }
        EXPECT_TRUE(duringRun.networkText);
        EXPECT_TRUE(duringRun.skims);
        EXPECT_GT(duringRun.threads, 0);
        ExpectNothingHeld(run.ctx);
    }
}

// A second run in the context of the first (the window's Run again) leaves the
// same files, and holds nothing once it ends either.
TEST(RunEndRelease, ARunAgainInTheSameContextLeavesTheSameFiles) {
    fixture::SampleProjectRun run(3);
    run.ctx.params.EquilibriumIter = 2;
    run.ctx.params.RMSChangeCriterion = 0;
    RunWithCascades(run.ctx);
    ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
    const auto first = Reports(run.reports);
    RunWithCascades(run.ctx);
    ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
    const auto second = Reports(run.reports);
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [name, text] : first) EXPECT_TRUE(second.count(name) == 1 && second.at(name) == text) << name;
    ExpectNothingHeld(run.ctx);
}

}  // namespace
}  // namespace kez
