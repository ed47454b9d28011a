// A pass keeps the network it read and the loaded network it wrote in memory for
// its later steps. A hook library's turn may rewrite either file: the steps after
// it copy and average what the files then hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/pass_count.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// The last History line that starts with `start`.
std::string LastLine(const std::vector<std::string>& lines, const std::string& start) {
    std::string found;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) found = line;
    }
    return found;
}

struct HookCase {
    const char* name;
    // Which hook of the second pass rewrites a file, as a library's entry would.
    std::function<void(PassSteps&, const std::function<bool(Context&)>&)> place;
    std::function<void(fixture::SampleProjectRun&)> rewrite;
    std::function<void(fixture::SampleProjectRun&)> check;
};

TEST(HookRewrites, StepsAfterALibraryTurnReadTheFilesAsTheHookLeftThem) {
    const HookCase cases[] = {
        {"PostAssignment puts the pass's network in place of the loaded one: nothing changes on averaging",
         [](PassSteps& s, const std::function<bool(Context&)>& h) { s.PostAssignment = h; },
         [](fixture::SampleProjectRun& run) {
             fixture::WriteFile(run.reports + "Output.dta", run.Report("Working.dta"));
         },
         [](fixture::SampleProjectRun& run) {
             EXPECT_EQ(LastLine(run.host.historyLines, "RMS change"), "RMS change from previous iteration: 0");
         }},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SampleProjectRun run(2);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        int rewrites = 0;
        const std::function<bool(Context&)> hook = [&](Context& ctx) {
            if (LaterPass(ctx)) {
                ++ctx.run.LibraryHookTurns;  // what a library's entry counts
                c.rewrite(run);
                ++rewrites;
            }
            return true;
        };
        run.ctx.steps->RunModelPass = [&](Context& ctx) {
            PassSteps steps;
            c.place(steps, hook);
            RunModelPassWith(ctx, steps);
        };
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        ASSERT_GE(rewrites, 1);
        c.check(run);
    }
}

}  // namespace
}  // namespace kez
