// The threads' heaps give back what they keep freed once a later pass, whatever
// the intervals: every thread's before the pass's first path building, and the
// pass thread's alone before the averaging. A run of one pass gives back nothing.
// Each run sets the heap for its worker count as it starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "model/run_workers.h"
#include "platform/large_blocks.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

struct GiveBacks {
    int all, own;
};

template <class Run>
GiveBacks GiveBacksOfRun(Run& run, int passes) {
    run.ctx.params.EquilibriumIter = passes - 1;
    RunProject(run.ctx);
    EXPECT_FALSE(run.ctx.Stopped());
    EXPECT_FALSE(run.host.historyLines.empty());
    if (!run.host.historyLines.empty()) {
        EXPECT_EQ(run.host.historyLines.back().rfind("Done", 0), 0u) << run.host.historyLines.back();
    }
    // Each averaged pass writes one "Iter:" line per interval.
    int averaged = 0;
    for (const std::string& line : run.host.historyLines) averaged += line.rfind("Iter:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(averaged, (passes - 1) * run.ctx.run.IntervalCount);
    return {run.ctx.workers->GiveBacks().all, run.ctx.workers->GiveBacks().own};
}

TEST(HeapGiveBacks, OnceEveryLaterPassNotOnceAnInterval) {
    struct Case {
        const char* name;
        bool intervals;
        int passes, maxThreads;
    };
    const Case cases[] = {
        {"four intervals, three passes", true, 3, 3},
        {"four intervals, three passes, one thread", true, 3, 1},
        {"four intervals, one pass", true, 1, 3},
        {"one period, three passes", false, 3, 3},
        {"one period, one pass", false, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveBacks counted{};
        if (c.intervals) {
            auto run = std::make_unique<fixture::IntervalsProjectRun>(c.maxThreads);
            ASSERT_EQ(run->ctx.params.NumberOfIntervals, 4);
            counted = GiveBacksOfRun(*run, c.passes);
        } else {
            auto run = std::make_unique<fixture::SampleProjectRun>(c.maxThreads);
            counted = GiveBacksOfRun(*run, c.passes);
        }
        EXPECT_EQ(counted.all, c.passes - 1);
        EXPECT_EQ(counted.own, c.passes - 1);
    }
}

#if defined(__GLIBC__)
// A run with workers has the heap serve the blocks of 2-4 MiB that its passes
// make again (a 3 MiB table of zone pairs), a run on one thread maps them on their
// own: each run sets the heap as it starts, whatever the run before it set.
TEST(HeapGiveBacks, ARunWithWorkersServesBlocksOfAFewMegabytesFromTheHeap) {
    struct Case {
        int maxThreads;
        bool fromHeap;
    };
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.maxThreads);
        auto run = std::make_unique<fixture::SampleProjectRun>(c.maxThreads);
        GiveBacksOfRun(*run, 1);
        malloc_trim(0);
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        std::vector<char> table(std::size_t{3} << 20, 1);
        const bool mapped = mallinfo2().hblkhd >= mappedBefore + table.size();
        EXPECT_EQ(mapped, !c.fromHeap);
    }
    SetHeapForRuns();
}
#endif

}  // namespace
}  // namespace kez
