// The path workers' slots (their searches' arrays and files' buffers) are made
// once a pass and kept over its path buildings, one an interval: the loadings of
// the earlier intervals run beside them, the pass's last loading and its
// averaging without them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/context.h"
#include "paths/path_state.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

struct SlotsSeen {
    int made = 0;
    std::vector<bool> atLoading;    // each loading: slots held
    std::vector<bool> atAveraging;  // each interval's averaging: slots held
};

template <class Run>
SlotsSeen SlotsOfRun(Run& run, int passes) {
    run.ctx.params.EquilibriumIter = passes - 1;
    SlotsSeen seen;
    ModelSteps& steps = *run.ctx.steps;
    steps.RunModelPass = [&seen, load = steps.RunModelPass](Context& c) {
        seen.atLoading.push_back(!c.paths->WorkerSlots.empty());
        load(c);
    };
    steps.AverageVolumes = [&seen, average = steps.AverageVolumes](Context& c, int k) {
        seen.atAveraging.push_back(!c.paths->WorkerSlots.empty());
        average(c, k);
    };
    RunProject(run.ctx);
    EXPECT_FALSE(run.ctx.Stopped());
    EXPECT_FALSE(run.host.historyLines.empty());
    if (!run.host.historyLines.empty()) {
        EXPECT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();
    }
    seen.made = run.ctx.paths->WorkerSlotsMade;
    EXPECT_TRUE(run.ctx.paths->WorkerSlots.empty());
    return seen;
}

TEST(PathWorkerSlots, MadeOnceAPassKeptOverItsIntervalsAndGoneBeforeItsLastLoading) {
    struct Case {
        const char* name;
        bool intervals;
        int passes, maxThreads;
    };
    const Case cases[] = {
        {"four intervals, three passes", true, 3, 3},
        {"four intervals, three passes, one thread", true, 3, 1},
        {"one period, three passes", false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotsSeen seen;
        int intervals = 1;
        if (c.intervals) {
            auto run = std::make_unique<fixture::IntervalsProjectRun>(c.maxThreads);
            intervals = run->ctx.params.NumberOfIntervals;
            ASSERT_EQ(intervals, 4);
            seen = SlotsOfRun(*run, c.passes);
        } else {
            auto run = std::make_unique<fixture::SampleProjectRun>(c.maxThreads);
            seen = SlotsOfRun(*run, c.passes);
        }
        // A slot a thread (the pass's own thread is worker 0), a set a pass.
        EXPECT_EQ(seen.made, c.passes * c.maxThreads);
        std::vector<bool> loading;
        for (int pass = 1; pass <= c.passes; ++pass) {
            for (int k = 1; k <= intervals; ++k) loading.push_back(k < intervals);
        }
        EXPECT_EQ(seen.atLoading, loading);
        EXPECT_EQ(seen.atAveraging, std::vector<bool>(static_cast<std::size_t>((c.passes - 1) * intervals), false));
    }
}

}  // namespace
}  // namespace kez
