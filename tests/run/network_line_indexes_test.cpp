// The lines of a pass's network text are found once a pass where its copies run
// on workers: a later single-period pass's loaded network keeps them for the
// averaging's copy of the same text, which takes them, so that no later step
// stands on them. A run of intervals and a run on one thread keep none.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/context.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

struct LinesSeen {
    int made = 0;
    std::vector<bool> atPass;       // each model pass's start: lines kept
    std::vector<bool> atAveraging;  // each averaging's start: lines kept
    std::vector<bool> afterAveraging;
};

template <class Run>
LinesSeen LinesOfRun(Run& run, int passes) {
    run.ctx.params.EquilibriumIter = passes - 1;
    LinesSeen seen;
    ModelSteps& steps = *run.ctx.steps;
    auto kept = [](const Context& c) { return c.model.network.NetworkFileLines.lines != nullptr; };
    steps.RunModelPass = [&seen, kept, load = steps.RunModelPass](Context& c) {
        seen.atPass.push_back(kept(c));
        load(c);
    };
    steps.AverageVolumes = [&seen, kept, average = steps.AverageVolumes](Context& c, int k) {
        seen.atAveraging.push_back(kept(c));
        average(c, k);
        seen.afterAveraging.push_back(kept(c));
    };
    RunProject(run.ctx);
    EXPECT_FALSE(run.ctx.Stopped());
    EXPECT_FALSE(run.host.historyLines.empty());
    if (!run.host.historyLines.empty()) {
        EXPECT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();
    }
    seen.made = run.ctx.model.network.LineIndexesMade;
    return seen;
}

TEST(NetworkLineIndexes, FoundOnceALaterPassAndTakenByItsAveraging) {
    struct Case {
        const char* name;
        bool intervals;
        int passes, maxThreads;
        bool shared;  // the averaging finds the writer's lines kept
    };
    const Case cases[] = {
        {"one period, three passes", false, 3, 3, true},
        {"one period, one pass", false, 1, 3, false},
        {"one period, three passes, one thread", false, 3, 1, false},
        {"four intervals, three passes", true, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinesSeen seen;
        int intervals = 1;
        if (c.intervals) {
            auto run = std::make_unique<fixture::IntervalsProjectRun>(c.maxThreads);
            intervals = run->ctx.params.NumberOfIntervals;
            seen = LinesOfRun(*run, c.passes);
        } else {
            auto run = std::make_unique<fixture::SampleProjectRun>(c.maxThreads);
            seen = LinesOfRun(*run, c.passes);
        }
        const auto averagings = static_cast<std::size_t>((c.passes - 1) * intervals);
        EXPECT_EQ(seen.atAveraging, std::vector<bool>(averagings, c.shared));
        EXPECT_EQ(seen.afterAveraging, std::vector<bool>(averagings, false));
        EXPECT_EQ(seen.atPass, std::vector<bool>(seen.atPass.size(), false));
        // One copy a pass finds them on workers; none on one thread.
        if (!c.intervals) {
            EXPECT_EQ(seen.made, c.maxThreads > 1 ? c.passes : 0);
        }
    }
}

}  // namespace
}  // namespace kez
