/*
 * Sets up the two whole-run fixtures. Each copies the sample project into its scratch folder,
 * points the context at the copy and loads its parameters, expecting the load to succeed. The
 * intervals variant first overwrites the copied "Param.txt" with the example's own.
 */
#include "support/sample_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "run/project/parameter_file.h"

namespace kez::fixture {

SampleProjectRun::SampleProjectRun(int maxThreads) {
    std::filesystem::copy(SampleFolder(), folder, std::filesystem::copy_options::recursive);
    ctx.run.ProjectFolder = folder;
    EXPECT_TRUE(LoadParameters(ctx));
    // EquilibriumIter 0 gives a single pass. The processor count is fixed at eight, whatever
    // machine runs the test.
    ctx.params.EquilibriumIter = 0;
    ctx.params.MaxThreads = maxThreads;
    ctx.run.ProcessorCountOverride = 8;
    // The run deletes "AutoTrip.tmp" and the last class's path files at its end otherwise.
    ctx.params.Intermediate = 'Y';
}

IntervalsProjectRun::IntervalsProjectRun(int maxThreads) {
    std::filesystem::copy(SampleFolder(), folder, std::filesystem::copy_options::recursive);
    // Overwriting is needed because the copied sample already holds a "Param.txt".
    std::filesystem::copy_file(std::string(KEZ_SOURCE_DIR) + "/examples/intervals/Param.txt", folder + "Param.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ctx.run.ProjectFolder = folder;
    EXPECT_TRUE(LoadParameters(ctx));
    ctx.params.MaxThreads = maxThreads;
    ctx.run.ProcessorCountOverride = 8;
}

}  // namespace kez::fixture
