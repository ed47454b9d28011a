// A reports or temporary folder on a disk that fills during the run: whichever
// write the disk fails first (a tree, a table, a network, a report, a record file,
// a work file), the run ends "Terminated" with one fatal message, and its History
// line names the file not written and the reason; no message names the file
// twice. The disk is a small tmpfs mounted for the test, which needs root;
// elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

using fixture::SmallDisk;

bool StartsWith(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

// The times `part` stands in `text`.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Runs the Town with `folder` (the key "Mask" or "IntermediateMask") on a disk of
// `kilobytes`: whichever write the disk fails first, the run ends "Terminated"
// with one fatal message, whose History line names the file not written and the
// reason, and no message names the file twice. Gives the name of that file ("" when
// no tmpfs can be mounted).
std::string FillTheDisk(const std::string& key, int kilobytes) {
    const std::string reason = ": not written: No space left on device";
    fixture::ScratchFolder mountPoint;
    const std::string disk = mountPoint.SubFolder("disk");
    const SmallDisk mounted(disk, kilobytes);
    if (!mounted.Mounted()) return {};
    fixture::Scenario row;
    row.name = "FullDisk";
    row.params = {key + "[1]\t" + disk};
    fixture::ScenarioRun run(row, 1);
    run.Run();
    EXPECT_TRUE(run.Terminated());
    const std::vector<std::string> stops = run.StopMessages();
    EXPECT_EQ(stops.size(), 1u) << testing::PrintToString(stops);
    std::vector<std::string> reasons;
    for (const std::string& line : run.host.historyLines) {
        if (StartsWith(line, "[Terminating]")) reasons.push_back(line);
    }
    EXPECT_EQ(reasons.size(), 1u) << testing::PrintToString(reasons);
    if (reasons.size() != 1 || stops.empty()) return "?";
    const std::string& line = reasons[0];
    EXPECT_TRUE(line.ends_with(reason)) << line;
    // The file is the path on the disk before the reason; the message names it once.
    const std::size_t at = line.rfind(disk, line.size() - reason.size());
    if (at == std::string::npos || !line.ends_with(reason)) {
        ADD_FAILURE() << "no file of the disk named in " << line;
        return "?";
    }
    const std::string path = line.substr(at, line.size() - reason.size() - at);
    EXPECT_EQ(Count(line, path), 1u) << line;
    // The box may shorten the folder: its file name stands in it once.
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(Count(stops[0], name), 1u) << stops[0];
    return name;
}

// The reports folder on the disk. The Town writes about 860 KB into it: the disk
// fills at every stage of the run across these sizes.
TEST(FullDisk, TheFirstWriteThatFailsIsNamedOnceWithItsReason) {
    std::set<std::string> named;
    for (int kilobytes = 8; kilobytes <= 856; kilobytes += 16) {
        SCOPED_TRACE(std::to_string(kilobytes) + " KB");
        const std::string name = FillTheDisk("Mask", kilobytes);
        if (name.empty()) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
        named.insert(name);
    }
    // Among them the reports that named their file twice.
    for (const char* name : {"TRatios.txt", "Attractions1.txt"}) {
        EXPECT_TRUE(named.count(name)) << name << " not reached; reached: " << testing::PrintToString(named);
    }
}

// The temporary folder on the disk: the work files of the network read, the path
// preparation (a few KB each, between 100 and 200 KB of the disk: sizes a page
// apart) and the land use. With a larger disk the Town runs to its end.
TEST(FullDisk, AWorkFileThatFailsIsNamedOnceWithItsReason) {
    std::vector<int> sizes;
    for (int kilobytes = 4; kilobytes < 100; kilobytes += 32) sizes.push_back(kilobytes);
    for (int kilobytes = 100; kilobytes < 200; kilobytes += 4) sizes.push_back(kilobytes);
    for (int kilobytes = 200; kilobytes <= 360; kilobytes += 32) sizes.push_back(kilobytes);
    std::set<std::string> named;
    for (const int kilobytes : sizes) {
        SCOPED_TRACE(std::to_string(kilobytes) + " KB");
        const std::string name = FillTheDisk("IntermediateMask", kilobytes);
        if (name.empty()) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
        named.insert(name);
    }
    // Among them the work files that named their file twice.
    for (const char* name : {"Turns.tmp", "Zonal1.tmp", "SpTagLst.tmp"}) {
        EXPECT_TRUE(named.count(name)) << name << " not reached; reached: " << testing::PrintToString(named);
    }
}

}  // namespace
}  // namespace kez
