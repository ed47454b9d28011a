// The run-start refusals, above all of an input that the run would write over or
// delete: a refused run leaves every file of the project as it was, "Param.txt"
// and the networks to the byte.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/model_steps.h"
#include "run/project/input_clashes.h"
#include "run/project/run_file_names.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

std::string Town() { return fixture::ReadFile(fixture::SampleFolder() + "Town.dta"); }
std::string Transit() { return fixture::ReadFile(fixture::SampleFolder() + "Transit.dta"); }

// The number of the last line of the project's "Param.txt" that gives `key` (element 1).
int LineOfKey(const std::string& folder, const std::string& key) {
    const std::string text = "\n" + fixture::ReadFile(folder + "Param.txt");
    const std::size_t at = text.rfind("\n" + key + "[1]\t");
    return at == std::string::npos ? 0 : static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n'));
}

// Run `run`, which must be refused at its start with "Illegal values." and
// `detail` ("key = value: why"), the key's line of "Param.txt" after its value:
// only the run's log may be new, every other file is as it was.
void RunRefused(fixture::ScenarioRun& run, const std::string& detail) {
    const std::map<std::string, std::string> before = fixture::FilesUnder(run.folder);
    run.Run();
    ASSERT_TRUE(run.Terminated());
    const std::vector<std::string> stops = run.StopMessages();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].rfind("Illegal values.", 0), 0u) << stops[0];
    // The whole text: a box holds 150 characters.
    ASSERT_EQ(run.host.stopTexts.size(), 1u);
    std::string whole = detail;  // a part of the reason alone, or the key, its value and the reason
    if (const std::size_t is = detail.find(" = "); is != std::string::npos) {
        const std::string line = " on Param.txt line " + std::to_string(LineOfKey(run.folder, detail.substr(0, is)));
        // The line stands right after the value: before the reason, or before
        // the other keys the reason turns on.
        whole.insert(std::min({detail.find(':'), detail.find(',', is), detail.size()}), line);
    }
    EXPECT_NE(run.host.stopTexts[0].find(whole), std::string::npos) << run.host.stopTexts[0];
    // Only the run's log is new; everything else is as it was.
    std::map<std::string, std::string> after = fixture::FilesUnder(run.folder);
    for (const std::string log : {"History.txt", "Reports/History.txt"}) {
        if (!before.count(log)) after.erase(log);
    }
    fixture::ExpectSameFiles(before, after);
}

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
        // Refused before the History is created, which would empty it.
        {"the History", {"HighwayName[1]\tReports/History.txt"}, {{"Reports/History.txt", Town()}},
         "HighwayName = Reports/History.txt: the run writes or deletes \"History.txt\" in its reports folder"},
        // A file for the next project of a cascade, its folder the project
        // folder by default, over the input of that name the run reads.
        {"trip table for the next project", {"EquilibriumIter[1]\t0", "CascadeTable[1]\tA"}, {},
         "CascadeTable = A, CascadeDirectory empty: \"AddVTrips.txt\" would replace the input "
         "GetVehicleTrips = Y reads"},
        {"mode times for the next project", {"CascadeTimes[1]\t3"}, {},
         "CascadeTimes = 3, CascadeDirectory empty: \"Add3rdMd.txt\" would replace the input "
         "AddThirdMode = Y reads"},
        // The run's direction splits over the planner's, the reports folder the project folder.
        {"direction splits", {"AddSplits[1]\tY", "Mask[1]\t"}, {{"AddSplits.txt", "Main St\r\n"}},
         "AddSplits = Y: the run's \"AddSplits.txt\" would replace the input: change Mask, or "
         "set AddSplits = N; Mask = \"\""},
        // Values no run can use, refused before the first pass.
        {"passes without their loaded networks", {"Output[1]\tN"}, {},
         "Output = N: only Y writes \"Output.dta\", which the passes after the first read (EquilibriumIter = 10)"},
        {"left-turn penalty report without a loaded network", {"EquilibriumIter[1]\t0", "Output[1]\tN"}, {},
         "LeftTurnPenalties = Y: no loaded network to report from (TurnPenalty = Y, LabelFiles = Y, Output = N)"},
        {"no free-flow speed multiplier", {"FreeSpeedMultiplier[1]\t0"}, {},
         "FreeSpeedMultiplier = 0: not above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Scenario row;
        row.params = c.params;
        // A line the save would drop.
        row.params.push_back("A planner's note, not a key");
        row.files = c.files;
        fixture::ScenarioRun run(row, 1);
        RunRefused(run, c.detail);
    }
}

// A network reached through a symbolic link from the name "Param.txt" gives it:
// the file behind the link is what the run would write or delete.
TEST(RunStartRefusals, ANetworkReachedThroughALinkIsRefusedAndLeftIntact) {
    const struct {
        const char* what;
        const char* network;  // the network's name in the project, made a link
        const char* movedTo;  // where the network moved, under the project
        const char* detail;
    } cases[] = {
        {"the network kept as the next run's loaded network", "Town.dta", "Reports/Output.dta",
         "HighwayName = Town.dta: the run writes or deletes \"Output.dta\" in its reports folder, and that is this file"},
        {"the transit network kept as a tree the run deletes", "Transit.dta", "Reports/TResult.dta",
         "TransitName = Transit.dta: the run writes or deletes \"TResult.dta\""},
        {"the network kept as a work file", "Town.dta", "Temp/Town.tmp", "\"Town.tmp\" in its temporary folder"},
        // Refused before the History is created, which would empty it.
        {"the network kept as the History", "Town.dta", "Reports/History.txt",
         "HighwayName = Town.dta: the run writes or deletes \"History.txt\" in its reports folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScenarioRun run(fixture::Scenario{}, 1);
        fs::rename(run.folder + c.network, run.folder + c.movedTo);
        fs::create_symlink(c.movedTo, run.folder + c.network);
        RunRefused(run, c.detail);
        EXPECT_TRUE(fs::is_symlink(run.folder + c.network));
        EXPECT_EQ(fixture::ReadFile(run.folder + c.network),
                  std::string(c.network) == "Town.dta" ? Town() : Transit());
    }
}

// A network that is an output under another name: a symbolic or hard link in
// either direction between the network and a file the run writes or deletes.
TEST(InputClashes, ANetworkIsComparedAsAFileWhateverNameLeadsToIt) {
    enum class Link { Symbolic, Hard };
    struct Case {
        const char* what;
        const char* key;       // "HighwayName" or "TransitName"
        bool transitRead;      // the run reads the transit network
        std::string from, to;  // `from` is made a link to `to`, which holds the network
        Link link;
        bool history;          // the run's History is `to`
        const char* refusal;   // a part of the refusal's detail; null: no refusal
    };
    const std::string project = "project/", reports = "reports/", temp = "temp/";
    const Case cases[] = {
        {"network moved to the loaded network, a link left", "HighwayName", false, project + "Town.dta",
         reports + "Output.dta", Link::Symbolic, false,
         "HighwayName = Town.dta: the run writes or deletes \"Output.dta\" in its reports folder, and that is this file"},
        {"hard link to a stale result", "HighwayName", false, project + "Town.dta", reports + "Result.dta", Link::Hard,
         false, "\"Result.dta\" in its reports folder"},
        {"link to a work file", "HighwayName", false, project + "Town.dta", temp + "Paths.tmp", Link::Symbolic, false,
         "\"Paths.tmp\" in its temporary folder"},
        {"an output's name leads to the network", "HighwayName", false, reports + "Working.dta", project + "Town.dta",
         Link::Symbolic, false, "\"Working.dta\" in its reports folder"},
        // A cascade's run appends to the History of the folder the Run started in.
        {"link to the History of another folder", "HighwayName", false, project + "Town.dta",
         "cascade/History.txt", Link::Symbolic, true, "the run writes its History to "},
        {"transit network read", "TransitName", true, project + "Transit.dta", reports + "TResult.dta",
         Link::Symbolic, false, "TransitName = Transit.dta"},
        // Not an output: the run leaves these alone.
        {"link to a file of the reports folder the run does not write", "HighwayName", false, project + "Town.dta",
         reports + "Base2026.dta", Link::Symbolic, false, nullptr},
        {"transit network not read", "TransitName", false, project + "Transit.dta", reports + "TResult.dta",
         Link::Symbolic, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScratchProject p;
        const std::string root = p.folder.Folder();
        fixture::WriteFile(root + c.to, Town());
        if (c.link == Link::Symbolic) {
            fs::create_symlink(root + c.to, root + c.from);
        } else {
            fs::create_hard_link(root + c.to, root + c.from);
        }
        p.ctx.params.HighwayName = "Town.dta";
        p.ctx.params.TransitName = "Transit.dta";
        if (std::string(c.key) == "HighwayName") fixture::WriteFile(p.project() + "Transit.dta", Transit());
        if (std::string(c.key) == "TransitName") fixture::WriteFile(p.project() + "Town.dta", Town());
        p.ctx.run.TransitRequired = c.transitRead;
        if (c.history) p.ctx.run.HistoryFile = root + c.to;

        const bool passed = CheckInputClashes(p.ctx);

        EXPECT_EQ(passed, c.refusal == nullptr);
        EXPECT_EQ(p.ctx.Stopped(), c.refusal != nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(p.LastError().rfind("Illegal values.", 0), 0u) << p.LastError();
            EXPECT_NE(p.LastError().find(c.refusal), std::string::npos) << p.LastError();
        }
        EXPECT_EQ(fixture::ReadFile(root + c.to), Town());
    }
}

// Creating the History would empty a network that is its file: such a network
// is refused while "History.txt" still holds it.
TEST(InputClashes, ANetworkThatIsTheHistoryIsRefusedBeforeTheHistoryIsCreated) {
    struct Case {
        const char* what;
        const char* highway;
        const char* transit;
        bool transitRead;
        bool linkToHistory;  // "Town.dta" is a link to the History
        const char* refusal; // null: no refusal
    };
    const Case cases[] = {
        // (The box shortens the folders of its detail.)
        {"the History named", "<reports>History.txt", "Transit.dta", false, false,
         "/History.txt: the run writes or deletes \"History.txt\" in its reports folder;"},
        {"the History named in another case", "<reports>HISTORY.TXT", "Transit.dta", false, false,
         "/HISTORY.TXT: the run writes or deletes \"History.txt\" in its reports folder;"},
        {"a link to the History", "Town.dta", "Transit.dta", false, true,
         "HighwayName = Town.dta: the run writes or deletes \"History.txt\" in its reports folder, and that is this file"},
        {"the transit network, read", "Other.dta", "<reports>History.txt", true, false, "\n\rTransitName = "},
        {"the transit network, not read", "Other.dta", "<reports>History.txt", false, false, nullptr},
        {"another file", "Other.dta", "Transit.dta", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScratchProject p;
        const auto named = [&p](std::string name) {
            if (name.rfind("<reports>", 0) == 0) name = p.reports() + name.substr(9);
            return name;
        };
        p.Write(p.reports(), "History.txt", Town());
        p.Write(p.project(), "Other.dta", Town());
        p.Write(p.project(), "Transit.dta", Transit());
        if (c.linkToHistory) fs::create_symlink(p.reports() + "History.txt", p.project() + "Town.dta");
        p.ctx.params.HighwayName = named(c.highway);
        p.ctx.params.TransitName = named(c.transit);
        p.ctx.steps->IsModeInNest = [&c](Context&, int mode, int purpose) { return c.transitRead && mode == 1 && purpose == 3; };

        const bool passed = CheckHistoryClash(p.ctx);

        EXPECT_EQ(passed, c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(p.LastError().rfind("Illegal values.", 0), 0u) << p.LastError();
            EXPECT_NE(p.LastError().find(c.refusal), std::string::npos) << p.LastError();
        }
        EXPECT_EQ(p.Read(p.reports(), "History.txt"), Town());
    }
    // No History yet: nothing to compare.
    fixture::ScratchProject p;
    p.ctx.params.HighwayName = p.reports() + "History.txt";
    EXPECT_TRUE(CheckHistoryClash(p.ctx));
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
        EXPECT_EQ(IsRunOutput(ctx, RunFolder::Reports, c.name), c.reports);
        EXPECT_EQ(IsRunOutput(ctx, RunFolder::Temporary, c.name), c.temporary);
    }
}

}  // namespace
}  // namespace kez
