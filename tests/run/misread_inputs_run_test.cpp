// Inputs that a whole run of the Town reads otherwise than their writer meant:
// the run says so on the error output and in the History, and computes what it
// computed before it said so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "model/context.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// The files of the reports folder by name, the History and the per-worker files
// (which worker takes which origin varies) aside.
std::map<std::string, std::string> ReportFiles(const std::string& folder) {
    static const std::regex perWorker("(Distance|HighDis)[0-9].*");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "History.txt" && !std::regex_match(name, perWorker)) {
            files[name] = fixture::ReadFile(entry.path().string());
        }
    }
    return files;
}

// Line `number` (from 1) of a CR LF file, which reads `was`, made to read `now`.
void ReplaceLine(const std::string& path, int number, const std::string& was, const std::string& now) {
    std::string text = fixture::ReadFile(path);
    std::size_t at = 0;
    for (int n = 1; n < number && at != std::string::npos; ++n) at = text.find("\r\n", at) + 2;
    ASSERT_EQ(text.compare(at, was.size() + 2, was + "\r\n"), 0) << path << " line " << number;
    text.replace(at, was.size(), now);
    fixture::WriteFile(path, text);
}

// The class T table of "AddVTrips.txt" marked with a lower-case "t" on line 17,
// and the transit centroid "Z6" of "Transit.dta" (line 78) renamed "Z06", which no
// highway zone is. The run names the mark and the label, once each, and ends
// "Done" with the outputs of a run whose table has no mark (class 1's, as a "t"
// makes it) and whose centroid is as unmatched; the transit matches drop to 11.
TEST(MisreadInputs, AClassMarkOfNoClassAndATransitLabelOfNoZoneAreNamed) {
    const std::string transit = "Transit.dta line 78: the transit zone label \"Z06\" matches no highway zone: no "
                                "transit trip starts or ends at its centroid";
    const std::string mark = "AddVTrips.txt line 17: \"t\" after END OF ROWS names no class in use (letters in use: "
                             "T); the table was read as class 1";
    std::map<std::string, std::string> outputs[2];
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "END OF ROWS t" : "END OF ROWS");
        fixture::SampleProjectRun run(2);
        ReplaceLine(run.folder + "AddVTrips.txt", 17, "END OF ROWS T", marked ? "END OF ROWS t" : "END OF ROWS");
        ReplaceLine(run.folder + "Transit.dta", 78, "Z6", "Z06");
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");

        std::vector<std::string> said = run.host.readingWarnings;
        std::sort(said.begin(), said.end());
        const std::vector<std::string> expected =
            marked ? std::vector<std::string>{mark, transit} : std::vector<std::string>{transit};
        EXPECT_EQ(said, expected);
        for (const std::string& line : run.host.readingWarnings) {
            EXPECT_EQ(std::count(run.host.historyLines.begin(), run.host.historyLines.end(), line), 1) << line;
        }
        EXPECT_NE(std::find(run.host.historyLines.begin(), run.host.historyLines.end(), "Matches: 11"),
                  run.host.historyLines.end());
        outputs[marked ? 1 : 0] = ReportFiles(run.reports);
    }
    ASSERT_GT(outputs[0].size(), 20u);
    EXPECT_EQ(outputs[0].size(), outputs[1].size());
    for (const auto& [name, text] : outputs[0]) EXPECT_TRUE(outputs[1][name] == text) << name;
}

}  // namespace
}  // namespace kez
