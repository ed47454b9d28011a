// A file that a run replaces and does not read, run after run: a file for the
// next project whose folder key is empty, or in the cascade folder, the
// direction splits where the reports go into the project folder, the
// refinement's changes, the hour factors of a period of one hour. The run
// cannot tell its own file of an earlier run from a planner's there, so it
// writes its file and names the one it replaces (but the hour factors it wrote
// itself, which hold the very text it writes again); a project that ran once
// runs again, unchanged, to the same end and the same outputs. A run that would
// replace a file it reads is refused, every time, before it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/startup.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

constexpr const char* kNotRead = ", which this run does not read";

// How a Run command ended, as kez's exit status tells it, and what it named
// as replaced and not read, in the History and on the error output.
struct Ending {
    int status = -1;
    std::vector<std::string> stops;   // the "Terminating" boxes
    std::vector<std::string> named;   // the History's lines that name a file replaced and not read
    std::vector<std::string> warned;  // the error output's such lines
};

Ending EndingOf(const Context& ctx, const RecordingHost& host) {
    Ending e;
    const RunState& run = ctx.run;
    const bool asWritten = run.MisreadParameterFiles.empty() && run.SwitchesNotDone.empty() && run.ReadOtherwise.empty();
    e.status = run.RunCommandTerminated        ? 1
               : !run.FailedConversions.empty() ? 4
               : !run.TextsNotGiven.empty()     ? 7
               : asWritten                      ? 0
                                                : 5;
    for (const auto& box : host.messageBoxes) {
        if (box.caption == "Terminating") e.stops.push_back(box.text);
    }
    const auto notRead = [](const std::string& line) { return line.find(kNotRead) != std::string::npos; };
    std::copy_if(host.historyLines.begin(), host.historyLines.end(), std::back_inserter(e.named), notRead);
    std::copy_if(host.readingWarnings.begin(), host.readingWarnings.end(), std::back_inserter(e.warned), notRead);
    return e;
}

// The Run command of kez on the project `folder`, again, in a context of its own.
Ending RunAgain(const std::string& folder) {
    RecordingHost host;
    Context ctx(host);
    ctx.run.ProcessorCountOverride = 8;
    RunControl control(ctx);
    control.Start({folder, "auto"}, folder);
    EXPECT_FALSE(ctx.run.ParametersMissing);
    control.RunCommand();
    return EndingOf(ctx, host);
}

// The files the run writes again the same: all but the History, whose lines
// naming a replaced file are compared apart.
std::map<std::string, std::string> WithoutHistory(std::map<std::string, std::string> files) {
    std::erase_if(files, [](const auto& f) { return f.first.ends_with("History.txt"); });
    return files;
}

const std::string kOnePass = "EquilibriumIter[1]\t0";
const std::string kTwoPasses = "EquilibriumIter[1]\t1";

std::string Sample(const std::string& name) { return fixture::ReadFile(fixture::SampleFolder() + name); }
std::string Refine(const std::string& name) {
    return fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/refine/" + name);
}

// A refinement's change table of one cell, as a planner keeps one.
const std::string kChanges =
    fixture::CrLfLines({"Z1", "END OF ROWS", "Z2", "END OF COLUMNS", "1", "END OF TABLES"});

TEST(UnreadFilesReplaced, AProjectThatRanOnceRunsAgainAndNamesTheFileItReplaces) {
    const struct Case {
        const char* name;
        std::string base;                 // "", "intervals" or "refine"
        std::vector<std::string> params;  // over the base's
        std::vector<std::pair<std::string, std::string>> files;  // the planner's, before the first run
        std::vector<std::string> removed;
        int status;                       // both runs'
        // The beginnings, up to where they say the run does not read it, of the
        // lines that name the files the first run replaces (the planner's) and
        // the second (the run's own).
        std::vector<std::string> first;
        std::vector<std::string> second;
    } cases[] = {
        // Class 1's times in place of a class no class has (named: status 5).
        {"the mode times of CascadeTimes 4", "", {kTwoPasses, "CascadeTimes[1]\t4", "ThirdModeTimesClass[1]\tX"},
         {}, {}, 5, {}, {"CascadeTimes = 4: the run's \"Add4thMd.txt\" replaces \"Add4thMd.txt\" of the project folder"}},
        // The intervals read "AddVTrips1.txt" ..., never "AddVTrips.txt".
        {"the trip table of a run that reads a table per interval", "intervals",
         {kOnePass, "IntervalAddVTrips[1]\tM", "CascadeTable[1]\tA", "NumberOfIntervals[1]\t2",
          "IntervalMinutes[1]\t30", "ReportIntervalBegin[1]\t1", "ReportIntervalEnd[1]\t2"},
         {{"AddVTrips1.txt", Sample("AddVTrips.txt")}, {"AddVTrips2.txt", Sample("AddVTrips.txt")}},
         {"AddVTrips.txt"}, 0, {}, {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder"}},
        // A class letter in the name that no class in use has names no input.
        {"the trip table with a class no class has in its name", "",
         {kOnePass, "CascadeTable[1]\tA", "ClassAddVTripsName[1]\tY", "CascadeClass[1]\tX"}, {}, {}, 0, {},
         {"CascadeTable = A: the run's \"AddVTripsX.txt\" replaces \"AddVTripsX.txt\" of the project folder"}},
        // The reports in the project folder; the run does not read the splits.
        {"the direction splits with Mask empty", "", {kOnePass, "Mask[1]\t"},
         {{"AddSplits.txt", Refine("AddSplits.txt")}}, {}, 0,
         {"Mask = \"\": the run's \"AddSplits.txt\" replaces \"AddSplits.txt\" of the project folder"},
         {"Mask = \"\": the run's \"AddSplits.txt\" replaces \"AddSplits.txt\" of the project folder"}},
        {"the refinement's changes with AddRTrips N", "refine",
         {kTwoPasses, "MatchTimes[1]\tN", "AddRTrips[1]\tN"}, {{"AddRTrips.txt", kChanges}}, {}, 0,
         {"TableRefine = L: the run's \"AddRTrips.txt\" replaces \"AddRTrips.txt\" of the project folder"},
         {"TableRefine = L: the run's \"AddRTrips.txt\" replaces \"AddRTrips.txt\" of the project folder"}},
        // The next project's trips in the cascade folder (not run), then the
        // run's own of the first run.
        {"the trip table into the cascade folder", "",
         {kOnePass, "CascadeDirectory[1]\tNext/", "MaximumCascades[1]\t0", "CascadeTable[1]\tA"},
         {{"Next/AddVTrips.txt", Sample("AddVTrips.txt")}}, {}, 0,
         {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder CascadeDirectory = "
          "\"Next/\""},
         {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder CascadeDirectory = "
          "\"Next/\""}},
        // A planner's hour factors, class factor 2.0 and a note below: the
        // second run finds the text it writes, its own, and says nothing.
        {"the hour factors of a period of one hour", "", {kOnePass},
         {{"VolHour.txt", fixture::CrLfLines({"2.0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0",
                                              "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "counted in May"})}},
         {}, 0, {"A period of one hour: the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario row;
        row.name = "twice";
        row.base = c.base;
        row.params = c.params;
        row.files = c.files;
        row.removed = c.removed;
        ScenarioRun run(row, 2);
        run.Run();
        const Ending first = EndingOf(run.ctx, run.host);
        const std::map<std::string, std::string> firstFiles = run.ComparableFiles();
        // The planner's files are replaced by the run's.
        for (const auto& [name, text] : c.files) {
            if (name.starts_with("AddVTrips")) continue;  // inputs of the intervals
            EXPECT_NE(fixture::ReadFile(run.folder + name), text) << name;
        }
        const Ending second = RunAgain(run.folder);
        EXPECT_EQ(first.status, c.status);
        EXPECT_EQ(second.status, first.status);
        EXPECT_TRUE(first.stops.empty()) << first.stops.front();
        EXPECT_TRUE(second.stops.empty()) << second.stops.front();
        // The second run writes what the first wrote.
        fixture::ExpectSameFiles(WithoutHistory(firstFiles), WithoutHistory(run.ComparableFiles()), "is missing",
                                 "differs");
        const auto expectNamed = [](const Ending& e, const std::vector<std::string>& files) {
            ASSERT_EQ(e.named.size(), files.size()) << testing::PrintToString(e.named);
            for (std::size_t k = 0; k < files.size(); ++k) {
                EXPECT_EQ(e.named[k].rfind(files[k] + kNotRead, 0), 0u) << e.named[k];
            }
            EXPECT_EQ(e.warned, e.named);
        };
        expectNamed(first, c.first);
        expectNamed(second, c.second);
    }
}

// A run that would replace a file it reads is refused at its start, before it
// writes anything but the History, every time it is started.
TEST(UnreadFilesReplaced, ARunThatWouldReplaceAFileItReadsIsRefusedEveryTime) {
    const struct Case {
        const char* name;
        std::string base;
        std::vector<std::string> params;
        std::string file;    // the input the run would replace
        std::string detail;  // in the refusal's text
    } cases[] = {
        {"the trip table over the one the run reads", "", {kOnePass, "CascadeTable[1]\tA"}, "AddVTrips.txt",
         "\"AddVTrips.txt\" would replace the input GetVehicleTrips = Y reads"},
        {"the direction splits over the ones the run reads", "refine", {kOnePass, "Mask[1]\t"}, "AddSplits.txt",
         "the run's \"AddSplits.txt\" would replace the input: change Mask, or set AddSplits = N; "
         "Mask = \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario row;
        row.name = "refused";
        row.base = c.base;
        row.params = c.params;
        ScenarioRun run(row, 2);
        const std::string input = fixture::ReadFile(run.folder + c.file);
        run.Run();
        const Ending first = EndingOf(run.ctx, run.host);
        const Ending second = RunAgain(run.folder);
        for (const Ending& e : {first, second}) {
            EXPECT_EQ(e.status, 1);
            ASSERT_EQ(e.stops.size(), 1u);
            EXPECT_NE(e.stops[0].find(c.detail), std::string::npos) << e.stops[0];
            EXPECT_TRUE(e.named.empty()) << e.named.front();
        }
        EXPECT_EQ(fixture::ReadFile(run.folder + c.file), input);
    }
}

}  // namespace
}  // namespace kez
