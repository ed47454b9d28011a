// The run start: the fresh run's folder checks in order, the saved parameters and
// stale results, the pass counter, the pass-file cycle of single-period and
// time-interval runs, and the checks before the previous generation is deleted.
#include "run/project/run_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "run/pass_test_project.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_preparation.h"

namespace kez {
namespace {

using fixture::PassProject;
using fixture::WriteFile;
using fixture::ReadFile;
using fixture::FileExists;

TEST(RunStart, FolderChecksComeInOrderAndTheFirstFailureEndsThem) {
    struct Case {
        const char* name;
        bool transitMissing, reportsMissing, tempMissing, cascadeMissing, highwayMissing;
        const char* box;
        const char* missing;  // the detail begins with the file or folder looked for, in the project folder
    };
    const Case cases[] = {
        {"transit first", true, true, true, true, true, "Cannot find transit file!", "Transit.dta"},
        {"reports before temporary", false, true, true, true, true, "Cannot find reports folder!", "noreports/"},
        {"temporary before cascade", false, false, true, true, true, "Cannot find temporary folder!", "notemp/"},
        {"cascade before highway", false, false, false, true, true, "Cannot find cascade folder!",
         "nocascade: folder does not exist"},
        {"highway last", false, false, false, false, true, "Cannot find highway file!", "Missing.dta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassProject p;
        p.ctx.run.TransitRequired = true;
        p.ctx.params.TransitName = "Transit.dta";
        if (!c.transitMissing) WriteFile(p.project() + "transit.DTA", "t");
        if (c.reportsMissing) p.ctx.params.Mask = p.project() + "noreports/";
        if (c.tempMissing) p.ctx.params.IntermediateMask = p.project() + "notemp/";
        p.ctx.params.CascadeDirectory = c.cascadeMissing ? p.project() + "nocascade/" : p.project();
        if (c.highwayMissing) p.ctx.params.HighwayName = "Missing.dta";
        WriteFile(p.reports() + "linkvols1.txt", "stale");

        StartRun(p.ctx);

        EXPECT_TRUE(p.ctx.Stopped());
        ASSERT_EQ(p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(p.host.messageBoxes[0].caption, "Terminating");
        const std::string shown = std::string(c.box) + "\n\r" + p.project() + c.missing;
        EXPECT_EQ(p.host.messageBoxes[0].text.substr(0, shown.size()), shown);
        // Nothing deleted, nothing saved, the counter untouched, nothing open.
        EXPECT_TRUE(FileExists(p.reports() + "linkvols1.txt"));
        EXPECT_FALSE(FileExists(p.project() + "Param.TXT"));
        EXPECT_EQ(p.ctx.run.RemainingPasses, -1);
        EXPECT_FALSE(p.ctx.model.network.NetworkFile.IsOpen());
    }
}

// The folders of their own that the trip table and the mode times for the next
// project go to are checked at the start as the cascade folder is, naming the
// key: a folder that is not there (one of another case is another folder) would
// have ended the run after all its passes. A key the run does not use is not
// looked at.
TEST(RunStart, TheExportFoldersOfTheirOwnAreCheckedAtTheStart) {
    const struct Case {
        const char* name;
        char table;             // CascadeTable
        char place;             // AddVTripsPlace
        const char* trips;      // AddVTripsDirectory
        char times;             // CascadeTimes
        const char* modeTimes;  // AddXTimesDirectory
        const char* detail;     // after "Cannot find cascade folder!\n\r", "@" for the project folder; null: accepted
    } cases[] = {
        {"trip table, no such folder", 'T', 'A', "nosuch/", '2', "", "AddVTripsDirectory = \"nosuch/\": @nosuch/"},
        {"trip table, the folder in another case", 'T', 'A', "next/", '2', "", "AddVTripsDirectory = \"next/\": @next/"},
        {"trip table, the folder there", 'T', 'A', "Next/", '2', "", nullptr},
        {"trip table to the cascade folder", 'T', 'C', "nosuch/", '2', "", nullptr},
        {"no trip table handed over", 'N', 'A', "nosuch/", '2', "", nullptr},
        {"mode times, no such folder", 'N', 'C', "", '3', "nosuch/", "AddXTimesDirectory = \"nosuch/\": @nosuch/"},
        {"mode times, the folder in another case", 'N', 'C', "", '3', "NEXT/", "AddXTimesDirectory = \"NEXT/\": @NEXT/"},
        {"mode times, the folder there", 'N', 'C', "", '3', "Next/", nullptr},
        {"no mode times handed over", 'N', 'C', "", '2', "nosuch/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassProject p;
        std::filesystem::create_directory(p.project() + "Next");
        ParameterStore& params = p.ctx.params;
        params.CascadeDirectory.clear();
        params.CascadeTable = c.table;
        params.AddVTripsPlace = c.place;
        params.AddVTripsDirectory = c.trips;
        params.CascadeTimes = c.times;
        params.AddXTimesDirectory = c.modeTimes;
        params.Disutilities = 'Y';
        params.ThirdModeTimesClass = '-';
        params.DoDynamics = 'N';
        CheckRunFolders(p.ctx);
        EXPECT_EQ(p.ctx.Stopped(), c.detail != nullptr);
        if (c.detail == nullptr) {
            EXPECT_TRUE(p.host.messageBoxes.empty());
            continue;
        }
        std::string detail = c.detail;
        detail.replace(detail.find('@'), 1, p.project());
        ASSERT_EQ(p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(p.host.messageBoxes[0].text, "Cannot find cascade folder!\n\r" + detail);
    }
}

TEST(RunStart, EmptyFolderNamesPassAndTransitIsCheckedOnlyWhenRequired) {
    PassProject p;
    p.ctx.params.Mask.clear();
    p.ctx.params.IntermediateMask.clear();
    p.ctx.params.CascadeDirectory.clear();
    p.ctx.params.TransitName = "Missing.dta";
    p.ctx.params.EquilibriumIter = 3;
    CheckRunFolders(p.ctx);
    EXPECT_FALSE(p.ctx.Stopped());
    EXPECT_TRUE(p.ctx.model.network.NetworkFile.IsOpen());
    EXPECT_EQ(p.ctx.model.network.NetworkFileName, p.project() + "Town.dta");
}

TEST(RunStart, FreshRunSavesParametersAndDeletesStaleResultsOfAnyCase) {
    PassProject p;
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.ClassList[3] = '7';  // not '-': its stale files go too
    p.ctx.params.EquilibriumIter = 3;
    p.ctx.run.IntervalCount = 3;
    p.ctx.run.ProcessorCount = 2;
    const std::vector<std::string> stale = {
        "LINKVOLS255.TXT", "linkvols1.txt", "selzones7.txt", "Table12.BIN", "KFactors3.bin", "addatrips200.txt",
        "HighDis1B2.bin",  "highdis2-1.bin", "highdis271.bin", "LeftPenalty4.txt", "ThirdTrip9.bin",
        "ClassVolsB3.txt", "classvols73.dta", "WORKMOVEB1.TXT", "WorkSelZonesB2.TXT", "workclassb.dta",
        "result.dta",      "TRATIOS.TXT",   "RightPenalty.txt", "queuelengths.TXT",
    };
    // Kept: worker 0, the last interval, workers above ProcessorCount, classes
    // whose entry is '-' (class 1's too), and files of no stale name.
    const std::vector<std::string> kept = {"HighDis0B1.bin", "HighDis1B3.bin", "HighDis3B1.bin", "ClassVolsC1.txt",
                                           "WorkSelZones1.TXT",
                                           "History.txt",    "Output.dta",     "linkvols256.txt"};
    for (const auto& n : stale) WriteFile(p.reports() + n, "x");
    for (const auto& n : kept) WriteFile(p.reports() + n, "x");

    StartRun(p.ctx);

    ASSERT_FALSE(p.ctx.Stopped());
    EXPECT_EQ(p.ctx.run.RemainingPasses, 3);
    EXPECT_TRUE(FileExists(p.project() + "Param.TXT"));
    // A single-period fresh run ends by deleting "output.dta" too.
    std::vector<std::string> left = kept;
    left.erase(std::find(left.begin(), left.end(), "Output.dta"));
    EXPECT_EQ(PassProject::Names(p.reports()), PassProject::Lower(left));
}

// A file at the work name of a name the run replaces whole, which no record
// holds as a killed run's work file, may be anybody's: the start keeps it and
// every other file, and refuses the run naming it.
TEST(RunStart, AFileAtAWorkNameNoRecordHoldsIsKeptAndRefusesTheRun) {
    PassProject p;
    p.ctx.params.EquilibriumIter = 1;
    p.ctx.params.ClassList[2] = 'T';
    const std::vector<std::string> reports = {".HighDis.txt.part", "HighDis.txt", ".hidden", "Notes.part"};
    for (const auto& n : reports) WriteFile(p.reports() + n, "x");

    StartRun(p.ctx);

    ASSERT_TRUE(p.ctx.Stopped());
    EXPECT_EQ(PassProject::Names(p.reports()), PassProject::Lower(reports));
    ASSERT_EQ(p.host.messageBoxes.size(), 1u);
    EXPECT_NE(p.host.messageBoxes[0].text.find(".HighDis.txt.part"), std::string::npos) << p.host.messageBoxes[0].text;
}

TEST(RunStart, PassCounterCountsDownAndChangesOnlyAtIntervalOne) {
    PassProject p;
    p.ctx.params.EquilibriumIter = 2;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 2;
    std::vector<int> seen;
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 1; i <= 2; ++i) {
            p.ctx.run.CurrentInterval = i;
            StartRun(p.ctx);
            ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
            seen.push_back(p.ctx.run.RemainingPasses);
            for (int n = 1; n <= 2; ++n) WriteFile(p.reports() + "Output" + std::to_string(n) + ".dta", "o");
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 1, 1, 0, 0}));
}

TEST(RunStart, LaterPassWithoutItsLoadedNetworkStopsBeforeDeletingAnything) {
    struct Case {
        const char* name;
        char output;
        bool intervals;
        const char* present;  // the loaded networks on disk
    };
    const Case cases[] = {
        // No loaded network is written, so none can be averaged: the run stops
        // before the previous pass's files move, even with "Output.dta" there.
        {"Output 'N'", 'N', false, "Output.dta"},
        {"single period, no Output.dta", 'Y', false, ""},
        {"intervals, Output2.dta missing", 'Y', true, "Output1.dta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassProject p;
        p.ctx.params.Output = c.output;
        p.ctx.params.EquilibriumIter = 2;
        p.ctx.run.RemainingPasses = 2;
        p.ctx.run.DynamicRun = c.intervals;
        p.ctx.run.IntervalCount = c.intervals ? 2 : 1;
        const std::string working = c.intervals ? "Working1.dta" : "Working.dta";
        WriteFile(p.reports() + working, "previous");
        WriteFile(p.reports() + "TurnMove" + std::string(c.intervals ? "1" : "") + ".txt", "t");
        if (*c.present) WriteFile(p.reports() + c.present, "o");
        const std::set<std::string> before = PassProject::Names(p.reports());

        StartRun(p.ctx);

        EXPECT_TRUE(p.ctx.Stopped());
        ASSERT_EQ(p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(p.host.messageBoxes[0].text.rfind("Cannot find OUTPUT.DTA!", 0), 0u) << p.host.messageBoxes[0].text;
        // Nothing moved or deleted: the user's files of the previous pass stay.
        EXPECT_EQ(PassProject::Names(p.reports()), before);
        EXPECT_EQ(ReadFile(p.reports() + working), "previous");
        EXPECT_FALSE(p.ctx.model.network.NetworkFile.IsOpen());
    }
}

TEST(RunStart, MissingWorkingNetworkOfALaterIntervalIsAFatalErrorNamingIt) {
    PassProject p;
    p.ctx.params.EquilibriumIter = 2;
    p.ctx.run.RemainingPasses = 1;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 3;
    p.ctx.run.CurrentInterval = 2;
    StartRun(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    ASSERT_EQ(p.host.messageBoxes.size(), 1u);
    EXPECT_NE(p.host.messageBoxes[0].text.find("working2.dta"), std::string::npos);
}

TEST(RunStart, SecondPassKeepsTheFirstTripTableOnlyWithAverageTable) {
    for (const int pass : {2, 3}) {
        SCOPED_TRACE(pass);
        PassProject p;
        p.ctx.params.AverageTable = 'Y';
        p.ctx.params.EquilibriumIter = 3;
        p.ctx.run.RemainingPasses = 3 - (pass - 1) + 1;  // lowered by this call
        WriteFile(p.reports() + "Output.dta", "o");
        WriteFile(p.temp() + "AUTOTRIP.TMP", "trips");
        StartRun(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped());
        EXPECT_EQ(FileExists(p.temp() + "WorkTrip.tmp"), pass == 2);
        EXPECT_EQ(FileExists(p.temp() + "AUTOTRIP.TMP"), pass != 2);
    }
}

// The files of the reports folder after each pass of a run driven as the run
// drivers drive it, with recorders that write what the loading and the loaded
// networks would write (in upper case: the lookup ignores case).
class PassFileCycle : public ::testing::Test {
protected:
    void SetUp() override {
        p.ctx.params.ClassList[2] = 'B';
        p.ctx.params.LinkVols = 'Y';
        p.ctx.params.Output = 'Y';
        p.selectZones = true;
        p.selectLinks = true;
        steps = p.RecordingSteps();
    }
    void RunPass(bool intervals) {
        for (int i = 1; i <= p.ctx.run.IntervalCount; ++i) {
            p.ctx.run.CurrentInterval = i;
            if (intervals) {
                PrepareIntervalPassWith(p.ctx, steps);
            } else {
                PreparePassWith(p.ctx, steps);
            }
            ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
            RunModelPassWith(p.ctx, steps);
            ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
        }
    }
    PassProject p;
    PassSteps steps;
};

// Names of one generation; '#' stands for the interval number (none in a single-period run).
const std::vector<std::string> kPassOutputs = {
    "TurnMove#.txt",  "TurnMoveB#.txt", "LinkVols#.txt", "ClassVolsB#.txt", "SelZones#.txt", "SelVols#.txt",
    "SelZonesB#.txt", "SelVolsB#.txt",  "Output#.dta",   "ClassVolsB#.dta", "Select#.dta",   "SelectB#.dta",
    "SelZones#.dta",  "SelZonesB#.dta",
};
const std::vector<std::string> kWorkNames = {
    "WorkMove#.txt",    "WorkMoveB#.txt",  "WorkSelZones#.txt",  "WorkSelZonesB#.txt", "WorkClassB#.txt",
    "WorkClassB#.dta",  "WorkVols#.txt",   "WorkVolsB#.txt",     "WorkSelect#.dta",    "WorkSelectB#.dta",
    "WorkSelZones#.dta", "WorkSelZonesB#.dta", "Working#.dta",
};

std::vector<std::string> Expand(const std::vector<std::string>& names, int intervals) {
    std::vector<std::string> out;
    for (int i = intervals == 0 ? 0 : 1; i <= intervals; ++i) {
        for (std::string n : names) {
            n.replace(n.find('#'), 1, i == 0 ? "" : std::to_string(i));
            out.push_back(n);
        }
    }
    return out;
}

TEST_F(PassFileCycle, SinglePeriodRunOfThreePasses) {
    p.ctx.params.EquilibriumIter = 2;
    std::vector<std::string> firstPass = Expand(kPassOutputs, 0);
    std::vector<std::string> laterPass = firstPass;
    for (const auto& n : Expand(kWorkNames, 0)) laterPass.push_back(n);
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        RunPass(false);
        EXPECT_EQ(p.ctx.run.RemainingPasses, 3 - pass);
        EXPECT_EQ(PassProject::Names(p.reports()), PassProject::Lower(pass == 1 ? firstPass : laterPass));
    }
    // The network of each later pass is the previous pass's loaded network.
    EXPECT_EQ(LowerAscii(p.ctx.model.network.NetworkFileName), LowerAscii(p.reports() + "Working.dta"));
    EXPECT_EQ(ReadFile(p.reports() + "Working.dta"), "loaded");
}

TEST_F(PassFileCycle, IntervalRunOfTwoPassesAndThreeIntervals) {
    p.ctx.params.EquilibriumIter = 1;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 3;
    std::vector<std::string> firstPass = Expand(kPassOutputs, 3);
    std::vector<std::string> laterPass = firstPass;
    for (const auto& n : Expand(kWorkNames, 3)) laterPass.push_back(n);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        RunPass(true);
        EXPECT_EQ(PassProject::Names(p.reports()), PassProject::Lower(pass == 1 ? firstPass : laterPass));
    }
    EXPECT_EQ(LowerAscii(p.ctx.model.network.NetworkFileName), LowerAscii(p.reports() + "working3.dta"));
}

}  // namespace
}  // namespace kez
