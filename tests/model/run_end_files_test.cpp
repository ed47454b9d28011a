// The run's end list of consumed work files: a step puts a file on it, later
// steps of the run still find the file, and the project run deletes it at its
// end whether the run was stopped or not.
#include <gtest/gtest.h>

#include "model/messages/messages.h"
#include "model/run_end_files.h"
#include "params/parameter_keys.h"
#include "run/run_drivers.h"
#include "support/networkless_steps.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

struct EndListCase {
    const char* name;
    bool stopInPass;
};

class RunEndFilesTest : public ::testing::TestWithParam<EndListCase> {};

TEST_P(RunEndFilesTest, ListedFilesOutliveTheirLastReaderAndGoAtTheRunsEnd) {
    const EndListCase& c = GetParam();
    fixture::ScratchProject p;
    SetParameterDefaults(p.ctx.params);
    p.ctx.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
    p.ctx.params.FreeSpeedMultiplier = 1;    // likewise
    p.ctx.params.Model = 'E';               // likewise
    p.ctx.params.Mask = p.reports();
    p.ctx.params.IntermediateMask = p.temp();
    p.ctx.run.ProjectFolder = p.project();
    int runs = 0;
    fixture::UseNetworklessSteps(*p.ctx.steps, runs);
    p.Write(p.temp(), "External.tmp", "e");
    p.Write(p.reports(), "NodeLabl.txt", "n");
    p.Write(p.temp(), "Kept.tmp", "k");

    // The pass consumes two files and puts them on the list (one twice, in
    // another case); the step after the passes still reads them.
    p.ctx.steps->RunModelPass = [&](Context& ctx) {
        ++runs;
        DeleteAtRunEnd(ctx, p.temp() + "External.tmp");
        DeleteAtRunEnd(ctx, p.reports() + "NodeLabl.txt");
        DeleteAtRunEnd(ctx, p.reports() + "NODELABL.TXT");
        if (c.stopInPass) ctx.StopRun();
    };
    bool foundByLastReader = false;
    p.ctx.steps->ReleaseRunMemory = [&](Context& ctx) {
        foundByLastReader = ctx.files.Exists(p.temp() + "External.tmp") &&
                            ctx.files.Exists(p.reports() + "NodeLabl.txt");
    };

    RunProject(p.ctx);

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(p.ctx.Stopped(), c.stopInPass);
    EXPECT_TRUE(foundByLastReader);
    EXPECT_FALSE(p.Exists(p.temp(), "External.tmp"));
    EXPECT_FALSE(p.Exists(p.reports(), "NodeLabl.txt"));
    EXPECT_TRUE(p.Exists(p.temp(), "Kept.tmp"));
    EXPECT_TRUE(p.ctx.run.RunEndDeletions.empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEndFilesTest,
                         ::testing::Values(EndListCase{"Done", false}, EndListCase{"Stopped", true}),
                         [](const ::testing::TestParamInfo<EndListCase>& row) { return std::string(row.param.name); });

TEST(RunEndFiles, ProcessorCountOverrideIsTheRunsCount) {
    fixture::ScratchProject p;
    SetParameterDefaults(p.ctx.params);
    p.ctx.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
    p.ctx.params.FreeSpeedMultiplier = 1;    // likewise
    p.ctx.params.Model = 'E';               // likewise
    p.ctx.params.Mask = p.reports();
    p.ctx.params.IntermediateMask = p.temp();
    p.ctx.run.ProjectFolder = p.project();
    int runs = 0;
    fixture::UseNetworklessSteps(*p.ctx.steps, runs);
    int seen = 0;
    p.ctx.steps->RunModelPass = [&](Context& ctx) { seen = ctx.run.ProcessorCount; };
    p.ctx.run.ProcessorCountOverride = 8;
    RunProject(p.ctx);
    EXPECT_EQ(seen, 8);
}

}  // namespace
}  // namespace kez
