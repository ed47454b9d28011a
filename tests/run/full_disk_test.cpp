// A reports folder on a disk that fills during the run: whichever write the disk
// fails first (a tree, a table, a network, a report, a record file), the run ends
// "Terminated" with one fatal message, and its History line names the file not
// written and the reason, once. The disk is a small tmpfs mounted for the test,
// which needs root; elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

using fixture::SmallDisk;

bool StartsWith(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

TEST(FullDisk, TheFirstWriteThatFailsIsNamedOnceWithItsReason) {
    const std::string reason = ": not written: No space left on device";
    // The Town writes about 750 KB into its reports folder: the disk fills at
    // every stage of the run across these sizes.
    for (int kilobytes = 4; kilobytes <= 772; kilobytes += 16) {
        SCOPED_TRACE(std::to_string(kilobytes) + " KB");
        fixture::ScratchFolder mountPoint;
        const std::string reports = mountPoint.SubFolder("reports");
        const SmallDisk disk(reports, kilobytes);
        if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
        fixture::Scenario row;
        row.name = "FullDisk";
        row.params = {"Mask[1]\t" + reports};
        fixture::ScenarioRun run(row, 1);
        run.Run();
        EXPECT_TRUE(run.Terminated());
        EXPECT_EQ(run.StopMessages().size(), 1u) << testing::PrintToString(run.StopMessages());
        std::vector<std::string> reasons;
        for (const std::string& line : run.host.historyLines) {
            if (StartsWith(line, "[Terminating]")) reasons.push_back(line);
        }
        ASSERT_EQ(reasons.size(), 1u) << testing::PrintToString(reasons);
        EXPECT_TRUE(reasons[0].ends_with(reason)) << reasons[0];
        EXPECT_NE(reasons[0].find(" " + reports), std::string::npos) << reasons[0];
    }
}

}  // namespace
}  // namespace kez
