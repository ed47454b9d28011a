// The loading in a whole run of the sample project (eight processors, eight
// threads): Stop pressed during the loading joins the workers, closes the
// record files with whole lines and ends the run "Terminated".
#include <gtest/gtest.h>

#include <filesystem>

#include "run/project/parameter_file.h"
#include "run/run_drivers.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

TEST(LoadingRun, StopWhileLoadingEndsTheRunTerminated) {
    fixture::ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    const std::string folder = scratch.SubFolder("sample");
    fs::copy(fixture::SampleFolder(), folder, fs::copy_options::recursive);
    ctx.run.ProjectFolder = folder;
    ASSERT_TRUE(LoadParameters(ctx));
    ctx.params.EquilibriumIter = 0;
    ctx.params.MaxThreads = 8;
    ctx.run.ProcessorCountOverride = 8;
    // "Loading trips to links." opens the loading; Stop is pressed at the next
    // processing of the window's messages (worker 0 between its origins, or the
    // driver between the classes).
    int calls = 0;
    host.onProcessMessages = [&] {
        if (calls == 0 && (host.statusTexts.empty() || host.statusTexts.back() != "Loading trips to links.")) return;
        if (++calls == 2) ctx.StopRun();
    };
    RunWithCascades(ctx);
    EXPECT_GE(calls, 2);
    ASSERT_FALSE(host.historyLines.empty());
    EXPECT_EQ(host.historyLines.back().substr(0, 10), "Terminated");
    EXPECT_TRUE(host.messageBoxes.empty()) << host.messageBoxes.front().text;
    // The select-link records written so far: the head and whole lines.
    const std::string select = fixture::ReadFile(folder + "Reports/Select.txt");
    EXPECT_NE(select.find("   32001000\r\n"), std::string::npos);
    ASSERT_GE(select.size(), 2u);
    EXPECT_EQ(select.substr(select.size() - 2), "\r\n");
    // No worker's spilled records are left behind, in the project folder or its
    // reports and temporary folders.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_NE(entry.path().filename().string().rfind("LoadRecords", 0), 0u) << entry.path();
    }
}

}  // namespace
}  // namespace kez
