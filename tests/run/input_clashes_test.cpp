// The run-start refusals, above all of an input that the run would write over or
// delete: a refused run leaves every file of the project as it was, "Param.txt"
// and the networks to the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/run_file_names.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// Every file under `folder` by its path under it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = fixture::ReadFile(e.path().string());
    }
    return files;
}

std::string Town() { return fixture::ReadFile(fixture::SampleFolder() + "Town.dta"); }
std::string Transit() { return fixture::ReadFile(fixture::SampleFolder() + "Transit.dta"); }

TEST(RunStartRefusals, LeaveEveryFileOfTheProjectAsItWas) {
    struct Case {
        const char* name;
        std::vector<std::string> params;
        std::vector<std::pair<std::string, std::string>> files;
        const char* detail;
    };
    const Case cases[] = {
        // Refused by the parameter checks: the start-of-run save has not happened.
        {"model letter", {"Model[1]\tX"}, {}, "Model = X"},
        {"report interval outside the run", {"DoDynamics[1]\tY", "ReportIntervalEnd[1]\t9"}, {},
         "ReportIntervalEnd = 9"},
        // The last run's loaded network taken as the next one's, the reports
        // folder the project folder: the loading would write over it.
        {"loaded network", {"Mask[1]\t", "HighwayName[1]\tOutput.dta"}, {{"Output.dta", Town()}},
         "HighwayName = Output.dta: the run writes or deletes \"Output.dta\" in its reports folder"},
        {"working network", {"Mask[1]\t", "HighwayName[1]\tworking.DTA"}, {{"Working.dta", Town()}},
         "HighwayName = working.DTA: the run writes or deletes \"Working.dta\""},
        // Deleted as a stale result at the start of the run.
        {"tree network in the reports folder", {"HighwayName[1]\tReports/Result.dta"},
         {{"Reports/Result.dta", Town()}}, "HighwayName = Reports/Result.dta"},
        {"the reports folder written another way", {"Mask[1]\t./Reports/../Reports", "HighwayName[1]\tReports/Result.dta"},
         {{"Reports/Result.dta", Town()}}, "HighwayName = Reports/Result.dta"},
        {"transit network", {"Mask[1]\t", "TransitName[1]\tTResult.dta"}, {{"TResult.dta", Transit()}},
         "TransitName = TResult.dta"},
        {"work file of the temporary folder", {"HighwayName[1]\tTemp/Town.tmp"}, {{"Temp/Town.tmp", Town()}},
         "HighwayName = Temp/Town.tmp: the run writes or deletes \"Town.tmp\" in its temporary folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Scenario row;
        row.params = c.params;
        // A line the save would drop.
        row.params.push_back("A planner's note, not a key");
        row.files = c.files;
        fixture::ScenarioRun run(row, 1);
        const std::map<std::string, std::string> before = FilesUnder(run.folder);
        run.Run();
        ASSERT_TRUE(run.Terminated());
        const std::vector<std::string> stops = run.StopMessages();
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].rfind("Illegal values.", 0), 0u) << stops[0];
        EXPECT_NE(stops[0].find(c.detail), std::string::npos) << stops[0];
        // Only the run's log is new; everything else is as it was.
        std::map<std::string, std::string> after = FilesUnder(run.folder);
        for (const std::string log : {"History.txt", "Reports/History.txt"}) {
            if (!before.count(log)) after.erase(log);
        }
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, text] : before) {
            const auto at = after.find(name);
            if (at == after.end()) {
                ADD_FAILURE() << name << " was deleted";
            } else {
                EXPECT_TRUE(at->second == text) << name << " was changed";
            }
        }
    }
}

// The names a run writes, moves or deletes in its reports folder, any case, with
// a class letter and an interval number where the run numbers them; a network
// named otherwise is no output.
TEST(RunFileNames, OutputsOfTheReportsAndTemporaryFolders) {
    RecordingHost host;
    Context ctx(host);
    SetParameterDefaults(ctx.params);
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[2] = 'T';
    ctx.run.IntervalCount = 4;
    const struct {
        const char* name;
        bool reports, temporary;
    } cases[] = {
        {"Output.dta", true, false},      {"OUTPUT3.DTA", true, false},      {"working.dta", true, false},
        {"Working12.dta", true, false},   {"Result.dta", true, false},       {"TResult.dta", true, false},
        {"HResult.dta", true, false},     {"ClassVolsT.dta", true, false},   {"ClassVolsT2.dta", true, false},
        {"WorkSelect.dta", true, false},  {"LinkVols.txt", true, false},     {"TurnMoveT3.txt", true, false},
        {"MOE.txt", true, false},         {"History.txt", true, false},      {"QueueLengths.txt", true, false},
        {"Town.dta", false, false},       {"Outputs.dta", false, false},     {"Output2026.dta", false, false},
        {"Output0.dta", false, false},    {"SelectedRoads.dta", false, false}, {"ClassVolsQ.dta", false, false},
        {"Transit.dta", false, false},    {"Work.tmp", false, true},         {"BigMicroODTable.txt", false, true},
        {"Town.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReportsFolderOutput(ctx, c.name), c.reports);
        EXPECT_EQ(IsTemporaryFolderOutput(c.name), c.temporary);
    }
}

}  // namespace
}  // namespace kez
