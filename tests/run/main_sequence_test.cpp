// The main sequence of one pass: each hook answering False at its point, the
// files of the class loop, the link-volume text, the conversions that stop at the
// first failure, the vehicle trip table kept until its last reader, and the
// History lines of the pass.
#include "run/passes/main_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assign/network/link_volume_line.h"
#include "demand/distribution/auto_trip_files.h"
#include "model/messages/messages.h"
#include "run/model_steps.h"
#include "run/pass_test_project.h"

namespace kez {
namespace {

using fixture::PassProject;
using fixture::WriteFile;
using fixture::ReadFile;
using fixture::FileExists;

// Each test sets fields of the PassProject `p`, or replaces a step in `steps`, and then calls Run.
// It then checks the History lines, the calls the steps recorded and the files in the project and
// reports folders.
class MainSequence : public ::testing::Test {
protected:
    // The case loops call SetUp again for each case. It reassigns only the fields below, so those
    // loops clear the recorded calls, the History lines and the stop flag themselves.
    void SetUp() override {
        // A single-period run at its first pass, the network of the pass read.
        p.ctx.params.EquilibriumIter = 1;
        p.ctx.run.RemainingPasses = 1;
        p.ctx.params.LabelFiles = 'Y';
        p.ctx.params.Output = 'Y';
        p.ctx.model.network.LinkCount = p.linkCount;
        p.ctx.model.network.NetworkZoneCount = 2;
        p.ctx.model.network.ZoneCount = 2;
        p.ctx.params.PurpName = {"", "Work trips", "HBSh", "HBO", "NHB", "", "", "", ""};
        // This is assigned last and anew on each call, which drops any step a previous case
        // replaced, such as the ReadSelectZones step of the stopped-pass test.
        steps = p.RecordingSteps();
    }
    // The pass runs with `steps` as given, so a step a test replaces is the one the pass calls.
    void Run() { RunModelPassWith(p.ctx, steps); }
    std::vector<std::string> History() const { return p.host.historyLines; }
    // This is a prefix test (rfind at 0). With the purpose names set in SetUp, the trip-time line
    // of a pass begins "Work: ", as TripTimeAndHourFactorLinesOfTheFirstPass shows.
    bool TripTimeLineWritten() const {
        for (const auto& l : p.host.historyLines) {
            if (l.rfind("Work: ", 0) == 0) return true;
        }
        return false;
    }

    PassProject p;
    PassSteps steps;
};

TEST_F(MainSequence, EachHookAnsweringFalseStopsTheRunAtItsPoint) {
    struct Case {
        const char* hook;
        const char* line;
        const char* lastStep;     // the last step that runs
        const char* skippedStep;  // a step after the hook that must not run
        bool tripTimeLine;
        bool loadedNetwork;  // the pass's "Output.dta" is written
    };
    // Only PostAssignment is answered after the classes are assigned, so only that case finds the
    // trip-time line and the loaded network written. The earlier hooks stop the run before either
    // exists.
    const Case cases[] = {
        {"PostPaths", "PostPaths termination.", "PostPaths", "GenerateTrips", false, false},
        {"PostGeneration", "PostGeneration termination.", "PostGeneration", "DistributeTrips", false, false},
        {"PostDistribution", "PostDistribution termination.", "PostDistribution", "AssignClass(1)", false, false},
        {"PostAssignment", "PostAssignment termination.", "PostAssignment", "LabelTripEndReports(1)", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        SetUp();
        p.calls.clear();
        p.host.historyLines.clear();
        p.ctx.run.RunStopped = false;
        // The file is removed before each case so that FileExists reflects this case's run alone.
        // std::filesystem::remove returns false without throwing when the file is absent.
        std::filesystem::remove(p.reports() + "OUTPUT.DTA");
        p.falseHook = c.hook;
        Run();
        EXPECT_TRUE(p.ctx.Stopped());
        EXPECT_FALSE(p.Called(c.skippedStep));
        EXPECT_TRUE(p.Called(c.lastStep));
        ASSERT_FALSE(History().empty());
        // The termination line comes first in the History even in the PostAssignment case, where
        // the trip-time line is also written.
        EXPECT_EQ(History().front(), c.line);
        EXPECT_EQ(TripTimeLineWritten(), c.tripTimeLine);
        EXPECT_EQ(FileExists(p.reports() + "OUTPUT.DTA"), c.loadedNetwork);
    }
}

TEST_F(MainSequence, ClassLoopReadsEveryAddedFileForEveryClassByItsLetter) {
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.ClassList[3] = 'C';
    p.ctx.params.ClassList[4] = '5';  // a digit: not loaded
    p.ctx.params.GetVehicleTrips = 'Y';
    p.ctx.params.IntervalAddVTrips = 'M';
    p.ctx.params.ClassODFactor[2] = 0.5;
    p.ctx.params.ClassODFactor[3] = 0.25;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 2;
    p.ctx.run.CurrentInterval = 2;
    // "AddVTripsC1.txt" is for interval 1 while the current interval is 2, and "AddVTrips52.txt"
    // belongs to the digit class 4. Neither name appears in the calls below.
    for (const char* name : {"AddVTrips2.txt", "ADDVTRIPSB2.TXT", "AddVTripsC2.txt", "AddVTripsC1.txt", "AddVTrips52.txt"}) {
        WriteFile(p.project() + name, "t");
    }
    Run();
    ASSERT_FALSE(p.ctx.Stopped());
    // The two lettered classes each read all three interval-2 files, whatever letter a file names,
    // with their own factor: 3 files × 2 classes = 6 calls, 0.50 for class 2 and 0.25 for class 3.
    // Class 4 is not assigned.
    EXPECT_EQ(p.CallsStartingWith("AddUserTripTable"),
              (std::vector<std::string>{
                  "AddUserTripTable(AddVTrips2.txt,2,0.50)", "AddUserTripTable(ADDVTRIPSB2.TXT,2,0.50)",
                  "AddUserTripTable(AddVTripsC2.txt,2,0.50)", "AddUserTripTable(AddVTrips2.txt,3,0.25)",
                  "AddUserTripTable(ADDVTRIPSB2.TXT,3,0.25)", "AddUserTripTable(AddVTripsC2.txt,3,0.25)"}));
    EXPECT_EQ(p.CallsStartingWith("AssignClass"),
              (std::vector<std::string>{"AssignClass(1)", "AssignClass(2)", "AssignClass(3)"}));
}

TEST_F(MainSequence, UnknownIntervalAddVTripsIsTakenAsSWithAHistoryNote) {
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.GetVehicleTrips = 'Y';
    p.ctx.params.IntervalAddVTrips = 'X';
    p.ctx.params.ClassODFactor[2] = 0.5;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 2;
    p.ctx.run.CurrentInterval = 1;
    WriteFile(p.project() + "AddVTripsB.txt", "t");
    WriteFile(p.project() + "AddVTripsB1.txt", "t");
    Run();
    EXPECT_EQ(History().front(), "IntervalAddVTrips 'X' taken as 'S'.");
    // Under 'S', only the file without an interval number is read. "AddVTripsB1.txt" is skipped
    // even though the current interval is 1.
    EXPECT_EQ(p.CallsStartingWith("AddUserTripTable"),
              (std::vector<std::string>{"AddUserTripTable(AddVTripsB.txt,2,0.50)"}));
}

TEST_F(MainSequence, MovementReportIsNumberedOnlyWithTimeIntervals) {
    struct Case {
        bool dynamic;
        int intervals;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, 1, {"WriteMovementReport(0)"}},  // "move1.tmp" into "Movement.txt"
        {true, 2, {"WriteMovementReport(1)", "WriteMovementReport(2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dynamic);
        SetUp();
        p.calls.clear();
        p.ctx.run.DynamicRun = c.dynamic;
        p.ctx.run.IntervalCount = c.intervals;
        p.ctx.run.CurrentInterval = c.intervals;
        // With MovementsWritten set, the report step is reached. A run without intervals writes
        // report 0, and a run with intervals writes one report per interval, numbered from 1.
        p.ctx.run.MovementsWritten = true;
        Run();
        ASSERT_FALSE(p.ctx.Stopped());
        EXPECT_EQ(p.CallsStartingWith("WriteMovementReport"), c.calls);
    }
}

TEST_F(MainSequence, LinkVolumeFilesHoldTheLabelledLinksInFixedColumns) {
    // The link number takes six columns and each value twelve, right-aligned with one decimal.
    // 123456 fills its column exactly, 99999999.0 leaves two spaces, and -2.25 comes out as -2.2.
    EXPECT_EQ(LinkVolumeLine(7, 1234.56, 0.04), "     7      1234.6         0.0");
    EXPECT_EQ(LinkVolumeLine(123456, -2.25, 99999999.0), "123456        -2.2  99999999.0");

    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.LinkVols = 'Y';
    Run();
    ASSERT_FALSE(p.ctx.Stopped());
    // Odd links carry labels; class 1 holds the total of both classes after the loop.
    EXPECT_EQ(ReadFile(p.reports() + "LinkVols.txt"),
              "     1        32.0         0.5\r\n"
              "     3        36.0         1.5\r\n");
    EXPECT_EQ(ReadFile(p.reports() + "ClassVolsB.txt"),
              "     1        21.0         0.2\r\n"
              "     3        23.0         0.8\r\n");
}

TEST_F(MainSequence, ConversionsStopAtTheFirstFailure) {
    p.ctx.params.Disutilities = 'Y';
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.ClassList[3] = 'C';
    p.ctx.params.ClassModes[2] = 2;
    p.ctx.params.ClassModes[3] = 3;
    p.failConversions = true;
    Run();
    EXPECT_TRUE(p.ctx.Stopped());
    // Class B's conversion is the only one recorded. It fails on its missing input, so class C's
    // conversion is never tried and the run stops before trip generation.
    EXPECT_EQ(p.CallsStartingWith("Convert"), (std::vector<std::string>{"Convert(HighDisB.bin,Add3rdMd.tmp,5,W,0) missing"}));
    EXPECT_FALSE(p.Called("GenerateTrips"));
}

TEST_F(MainSequence, ClassOneTimesAreConvertedWhenEveryOtherClassIsInUse) {
    p.ctx.params.EquilibriumIter = 0;
    p.ctx.run.RemainingPasses = 0;
    p.ctx.params.Disutilities = 'Y';
    p.ctx.params.CascadeTimes = '3';
    p.ctx.params.ThirdModeTimesClass = '-';
    // Classes 2 to 10 get the letters 'C' to 'K', so every class is in use. With
    // ThirdModeTimesClass '-', only "HighDis-.bin" is converted. Without passes, the output is
    // "Add3rdMd.txt" rather than the ".tmp" file a pass converts into.
    for (int c = 2; c <= 10; ++c) p.ctx.params.ClassList[static_cast<std::size_t>(c)] = static_cast<char>('A' + c);
    Run();
    EXPECT_EQ(p.CallsStartingWith("Convert(HighDis-"),
              (std::vector<std::string>{"Convert(HighDis-.bin,Add3rdMd.txt,4,W,0) missing"}));
}

// A run without passes converts the times of the class ThirdModeTimesClass names:
// a letter that no class in use has converts none, and the History and the
// error output say so with the key's line, as read otherwise than written.
TEST_F(MainSequence, ALetterOfNoClassConvertsNoTimesAndIsNamed) {
    p.ctx.params.EquilibriumIter = 0;
    p.ctx.run.RemainingPasses = 0;
    p.ctx.params.Disutilities = 'Y';
    p.ctx.params.CascadeTimes = '3';
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.ThirdModeTimesClass = 'X';
    p.ctx.run.GivenElements["ThirdModeTimesClass[1]"] = {1416, 'X'};
    Run();
    EXPECT_EQ(p.CallsStartingWith("Convert(HighDis"), std::vector<std::string>{});
    const std::string said = "ThirdModeTimesClass = X on Param.txt line 1416 names no class in use (letters in use: "
                             "B); no times were exported to \"Add3rdMd.txt\"";
    EXPECT_EQ(p.host.readingWarnings, std::vector<std::string>{said});
    // The warning is recorded exactly once among the inputs read otherwise.
    EXPECT_EQ(p.ctx.run.ReadOtherwise.size(), 1u);
}

TEST_F(MainSequence, VehicleTripTableOfARunWithoutPassesOutlivesTheCascadeConversion) {
    p.ctx.params.EquilibriumIter = 0;
    p.ctx.run.RemainingPasses = 0;
    p.ctx.params.Intermediate = 'N';
    p.ctx.params.AverageTable = 'N';
    p.ctx.params.CascadeTable = 'A';
    // The replaced step writes the vehicle trip table, so "AutoTrip.tmp" exists when the cascade
    // conversion reads it. With Intermediate 'N', the file is gone afterwards.
    steps.DistributeTrips = [&](Context& c) { WriteAutoTrip(c); };
    Run();
    ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
    EXPECT_EQ(p.CallsStartingWith("Convert"), (std::vector<std::string>{"Convert(AutoTrip.tmp,AddVTrips.txt,1,-,0)"}));
    EXPECT_FALSE(FileExists(p.temp() + "AutoTrip.tmp"));
}

TEST_F(MainSequence, MissingModeTripTableIsAFatalErrorNamingIt) {
    p.ctx.params.ClassList[2] = 'B';
    p.ctx.params.ClassModes[2] = 2;
    // The table is marked allocated, yet no "TrdMdTrp.bin" file is written beforehand. The run
    // stops with exactly one message box naming the file, before class 2 is assigned.
    p.ctx.model.skims.ModeTableAllocated[2] = true;
    Run();
    EXPECT_TRUE(p.ctx.Stopped());
    ASSERT_EQ(p.host.messageBoxes.size(), 1u);
    EXPECT_NE(p.host.messageBoxes[0].text.find("TrdMdTrp.bin"), std::string::npos);
    EXPECT_FALSE(p.Called("AssignClass(2)"));
}

TEST_F(MainSequence, TripTimeAndHourFactorLinesOfTheFirstPass) {
    p.ctx.run.pass.AverageTripLength[1] = 123.456789;
    p.ctx.run.pass.VolHourClassFactors[0] = 0.5;
    Run();
    ASSERT_FALSE(p.ctx.Stopped());
    const auto& h = History();
    // One trip-time line followed by fourteen hour-averaging-factor lines, from Freeway to User R.
    ASSERT_EQ(h.size(), 15u);
    // Only purpose 1 has a trip length. 123.456789 is shown as 123.45, cut rather than rounded to
    // 123.46. Every other purpose reads "Undone", and the empty names leave a bare ": Undone".
    EXPECT_EQ(h[0], "Work: 123.45  HBSh: Undone  HBO: Undone  NHB: Undone  : Undone  : Undone  : Undone  : Undone");
    EXPECT_EQ(h[1].rfind("Freeway Hour Averaging Factor: ", 0), 0u) << h[1];
    EXPECT_EQ(h[14].rfind("User R Hour Averaging Factor: ", 0), 0u) << h[14];
    EXPECT_EQ(p.ctx.run.pass.IntervalHourFactors[1], 1.0);
}


// Every block the pass state names, with where it is.
std::vector<std::pair<std::string, const void*>> PassBlocks(const PassState& pass) {
    // This collects the four single blocks, then every entry of the six volume tables under a name
    // such as "ClassVolumesAB[1][1]", so a test can look up a block by name or check that all are
    // null.
    std::vector<std::pair<std::string, const void*>> blocks = {{"AdjacentLinks", pass.AdjacentLinks},
                                                               {"AdjacentNodes", pass.AdjacentNodes},
                                                               {"AdjacentRanks", pass.AdjacentRanks},
                                                               {"LinkTagCodes", pass.LinkTagCodes}};
    const std::pair<const char*, const ClassVolumeBlocks*> tables[] = {
        {"ClassVolumesAB", &pass.ClassVolumesAB},           {"ClassVolumesBA", &pass.ClassVolumesBA},
        {"SelectZoneVolumesAB", &pass.SelectZoneVolumesAB}, {"SelectZoneVolumesBA", &pass.SelectZoneVolumesBA},
        {"SelectLinkVolumesAB", &pass.SelectLinkVolumesAB}, {"SelectLinkVolumesBA", &pass.SelectLinkVolumesBA}};
    for (const auto& [name, table] : tables) {
        for (std::size_t c = 0; c < table->size(); ++c) {
            for (std::size_t n = 0; n < (*table)[c].size(); ++n) {
                blocks.emplace_back(std::string(name) + "[" + std::to_string(c) + "][" + std::to_string(n) + "]",
                                    (*table)[c][n]);
            }
        }
    }
    return blocks;
}

TEST_F(MainSequence, AStoppedPassLeavesNoPointerToItsBlocksAfterTheRunsEnd) {
    // A pass stopped where it still holds blocks of the registry: the run's end
    // frees them, and nothing in the pass state may still point at them.
    struct Case {
        const char* name;
        const char* falseHook;
        bool stopAtSelectZones;
        const char* heldBlock;  // a block the stopped pass still names
    };
    const Case cases[] = {
        {"PostPaths answers False", "PostPaths", false, "LinkTagCodes"},
        {"the select-zone read fails", "", true, "ClassVolumesAB[1][1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        p.ctx.run.RunStopped = false;
        p.ctx.run.pass = PassState{};
        p.falseHook = c.falseHook;
        if (c.stopAtSelectZones) {
            steps.ReadSelectZones = [](Context& ctx) {
                ctx.run.SelectZonesPresent = true;
                ctx.StopRun();
            };
        }
        Run();
        ASSERT_TRUE(p.ctx.Stopped());
        bool held = false;
        // The case must really stop while still naming its block. Otherwise the null checks after
        // the release would pass without testing anything.
        for (const auto& [name, block] : PassBlocks(p.ctx.run.pass)) held = held || (name == c.heldBlock && block);
        ASSERT_TRUE(held) << c.heldBlock;
        // The blocks are still on the run's destroy list at this point, so the release below has
        // something to free.
        ASSERT_GT(p.ctx.run.RunDestroyList.Count(), 0);

        p.ctx.steps->ReleaseRunMemory(p.ctx);  // the program's own end-of-run release

        EXPECT_EQ(p.ctx.run.RunDestroyList.Count(), 0);
        // Once the release has emptied the list, every block name must also be null, because a
        // pointer left behind would refer to freed memory.
        for (const auto& [name, block] : PassBlocks(p.ctx.run.pass)) EXPECT_EQ(block, nullptr) << name;
    }
}

}  // namespace
}  // namespace kez
