// The run-start refusal of parameter values a run cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "model/parameter_checks.h"
#include "params/parameter_keys.h"
#include "params/parameter_letters.h"
#include "params/parameter_switches.h"
#include "platform/recording_host.h"
#include "support/refusal_box.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(ParameterChecks, RunCriticalValuesAreRefusedNamingTheKey) {
    struct Case {
        int maxThreads;
        int intervals;
        int minutes;
        double speedMultiplier;
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {64, 1, 60, 1, nullptr},
        {1, 255, 1, 0.25, nullptr},
        {0, 1, 60, 1, "Illegal values.\n\rMaxThreads = 0"},
        {65, 1, 60, 1, "Illegal values.\n\rMaxThreads = 65"},  // the workers are counted in 1..64
        {-3, 1, 60, 1, "Illegal values.\n\rMaxThreads = -3"},
        {64, 0, 60, 1, "Illegal values.\n\rNumberOfIntervals = 0"},
        {64, 256, 60, 1, "Illegal values.\n\rNumberOfIntervals = 256"},
        {64, 1, 0, 1, "Illegal values.\n\rIntervalMinutes = 0"},
        // A store that "Param.txt" gave no multiplier holds 0.
        {64, 1, 60, 0, "Illegal values.\n\rActualSpeedMultiplier = 0"},
        {64, 1, 60, -0.5, "Illegal values.\n\rActualSpeedMultiplier = -0.5"},
        {64, 1, 60, std::nan(""), "Illegal values.\n\rActualSpeedMultiplier = nan"},
        {0, 0, 0, 0, "Illegal values.\n\rMaxThreads = 0"},  // one box: the first key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxThreads << " " << c.intervals << " " << c.minutes << " "
                                        << c.speedMultiplier);
        RecordingHost host;
        Context ctx(host);
        SetParameterDefaults(ctx.params);  // as a load leaves the store (a class letter of each class)
        ctx.params.MaxThreads = c.maxThreads;
        ctx.params.NumberOfIntervals = c.intervals;
        ctx.params.IntervalMinutes = c.minutes;
        ctx.params.ActualSpeedMultiplier = c.speedMultiplier;
        ctx.params.FreeSpeedMultiplier = 1;
        ctx.params.Model = 'E';
        const bool accepted = CheckRunParameters(ctx);
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal);
        // The store keeps what was loaded.
        EXPECT_EQ(ctx.params.MaxThreads, c.maxThreads);
    }
}

// Values outside what the dialogs allow, which a run would carry through to the
// end with no trip distributed, a whole day in every interval or a report range
// naming intervals the run never has, or lose at its second pass or its end. An
// empty range of valid intervals is legal. The line of "Param.txt" that gave the
// value is named while the store holds what it gave.
TEST(ParameterChecks, ValuesTheDialogsDoNotAllowAreRefusedNamingTheKey) {
    struct Case {
        const char* name;
        std::function<void(ParameterStore&)> set;
        const char* refusal;  // nullptr: accepted
        std::function<void(RunState&)> given = [](RunState&) {};  // the lines the load noted
    };
    const Case cases[] = {
        {"defaults", [](ParameterStore&) {}, nullptr},
        {"Model X", [](ParameterStore& p) { p.Model = 'X'; },
         "Model = X: not one of E, P, F, C; no trip distribution has this model"},
        {"Model absent", [](ParameterStore& p) { p.Model = '\0'; },
         "Model = blank: not one of E, P, F, C; no trip distribution has this model"},
        {"Model F", [](ParameterStore& p) { p.Model = 'F'; }, nullptr},
        {"Iterations 0", [](ParameterStore& p) { p.Iterations = 0; }, "Iterations = 0"},
        {"Iterations -2", [](ParameterStore& p) { p.Iterations = -2; }, "Iterations = -2"},
        {"Iterations 101", [](ParameterStore& p) { p.Iterations = 101; }, "Iterations = 101"},
        {"Iterations 100", [](ParameterStore& p) { p.Iterations = 100; }, nullptr},
        // Iterations is read for balanced purposes that are distributed only.
        {"Iterations 0, nothing balanced",
         [](ParameterStore& p) { p.Iterations = 0, p.BalanceCode.fill('N'); }, nullptr},
        {"Iterations 0, balanced purpose not run",
         [](ParameterStore& p) { p.Iterations = 0, p.DoPurpose.fill('N'); }, nullptr},
        // The interval keys are checked in a time-interval run.
        {"intervals, defaults", [](ParameterStore& p) { p.DoDynamics = 'Y'; }, nullptr},
        {"intervals, 60 minutes", [](ParameterStore& p) { p.DoDynamics = 'Y', p.IntervalMinutes = 60; }, nullptr},
        {"intervals, 90 minutes", [](ParameterStore& p) { p.DoDynamics = 'Y', p.IntervalMinutes = 90; },
         "IntervalMinutes = 90"},
        {"period, 90 minutes", [](ParameterStore& p) { p.IntervalMinutes = 90; }, nullptr},
        {"intervals, begin 0", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 0; },
         "ReportIntervalBegin = 0, NumberOfIntervals = 4"},
        {"intervals, begin -1", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = -1; },
         "ReportIntervalBegin = -1, NumberOfIntervals = 4"},
        {"intervals, begin 5", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 5; },
         "ReportIntervalBegin = 5, NumberOfIntervals = 4"},
        {"intervals, end 0", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalEnd = 0; },
         "ReportIntervalEnd = 0, NumberOfIntervals = 4"},
        {"intervals, end 9", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalEnd = 9; },
         "ReportIntervalEnd = 9, NumberOfIntervals = 4"},
        {"intervals, empty range 3..2",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 3, p.ReportIntervalEnd = 2; }, nullptr},
        {"intervals, empty range 4..2",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 4, p.ReportIntervalEnd = 2; }, nullptr},
        {"period, begin 0", [](ParameterStore& p) { p.ReportIntervalBegin = 0; }, nullptr},
        {"intervals, Full24", [](ParameterStore& p) { p.DoDynamics = 'Y', p.Full24 = 'Y'; },
         "Full24 = Y, DoDynamics = Y"},
        {"period, Full24", [](ParameterStore& p) { p.Full24 = 'Y'; }, nullptr},
        // The typical interval is one of the run's; a single-period run does not read it.
        {"intervals, transit interval 5 from its line", [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 5; },
         "TransitInterval = 5 on Param.txt line 1365, NumberOfIntervals = 4",
         [](RunState& r) { r.GivenNumbers["TransitInterval[1]"] = {1365, 5}; }},
        {"intervals, transit interval 0 set after the load",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 0; },
         "TransitInterval = 0, NumberOfIntervals = 4", [](RunState& r) { r.GivenNumbers["TransitInterval[1]"] = {1365, 1}; }},
        {"intervals, transit interval 4", [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 4; }, nullptr},
        {"period, transit interval 5", [](ParameterStore& p) { p.TransitInterval = 5; }, nullptr},
        // The loaded network of a pass is written only for Output Y, and the next
        // pass reads it: any other value would stop the run at its second pass.
        {"passes, Output blank on its line", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = ' '; },
         "Output = blank on Param.txt line 605, EquilibriumIter = 10: only Y writes \"Output.dta\", which the later "
         "passes read",
         [](RunState& r) { r.BothWaysSwitches["Output"] = {605, ' '}; }},
        {"passes, no Output", [](ParameterStore& p) { p.EquilibriumIter = 1, p.Output = '\0'; },
         "Output = blank, EquilibriumIter = 1: only Y writes \"Output.dta\", which the later passes read"},
        {"no passes, no Output", [](ParameterStore& p) { p.EquilibriumIter = 0, p.Output = '\0'; }, nullptr},
        {"passes, Output Y", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = 'Y'; }, nullptr},
        {"passes, Output N on its line", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = 'N'; },
         "Output = N on Param.txt line 605, EquilibriumIter = 10: only Y writes \"Output.dta\", which the later "
         "passes read",
         [](RunState& r) { r.BothWaysSwitches["Output"] = {605, 'N'}; }},
        {"no passes, Output N", [](ParameterStore& p) { p.EquilibriumIter = 0, p.Output = 'N'; }, nullptr},
        // The left-turn penalties come from the loaded network's step: their
        // report needs Output Y.
        {"left-turn penalty report, Output N",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = 'N', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'Y';
         },
         "LeftTurnPenalties = Y on Param.txt line 687, TurnPenalty = Y, LabelFiles = Y, Output = N: no loaded network "
         "to report from",
         [](RunState& r) { r.GivenLetters["LeftTurnPenalties[1]"] = {687, 'Y'}; }},
        {"left-turn penalty report, no Output",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = '\0', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'Y';
         },
         "LeftTurnPenalties = Y, TurnPenalty = Y, LabelFiles = Y, Output = blank: no loaded network to report from"},
        {"left-turn penalties, no report",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = 'N', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'N';
         },
         nullptr},
        {"left-turn penalties, no turn penalties",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = 'N', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'N', p.LabelFiles = 'Y';
         },
         nullptr},
        {"left-turn penalty report, Output Y",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = 'Y', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'Y';
         },
         nullptr},
        // The loading starts each link's time from its free-flow time times
        // FreeSpeedMultiplier, a key without a default.
        {"free-flow multiplier 0 from its line", [](ParameterStore& p) { p.FreeSpeedMultiplier = 0; },
         "FreeSpeedMultiplier = 0 on Param.txt line 669: not above 0; each link's loading starts from its free-flow "
         "time times it",
         [](RunState& r) { r.GivenNumbers["FreeSpeedMultiplier[1]"] = {669, 0}; }},
        {"free-flow multiplier given by no line", [](ParameterStore& p) { p.FreeSpeedMultiplier = 0; },
         "FreeSpeedMultiplier = 0 (no line of Param.txt gives it): not above 0; each link's loading starts from its "
         "free-flow time times it"},
        {"free-flow multiplier -1 set after the load", [](ParameterStore& p) { p.FreeSpeedMultiplier = -1; },
         "FreeSpeedMultiplier = -1: not above 0; each link's loading starts from its free-flow time times it",
         [](RunState& r) { r.GivenNumbers["FreeSpeedMultiplier[1]"] = {669, 1}; }},
        {"free-flow multiplier 0.5", [](ParameterStore& p) { p.FreeSpeedMultiplier = 0.5; }, nullptr},
        // Each class's files carry its letter: two classes of one letter share them.
        {"a class letter twice", [](ParameterStore& p) { p.ClassList[2] = 'T', p.ClassList[3] = 'T'; },
         "ClassList[3] = T on Param.txt line 1455: ClassList[2] is T as well; the files of a class are named by its "
         "letter",
         [](RunState& r) { r.GivenLetters["ClassList[3]"] = {1455, 'T'}; }},
        {"a class letter twice, apart", [](ParameterStore& p) { p.ClassList[4] = 'B', p.ClassList[10] = 'B'; },
         "ClassList[10] = B: ClassList[4] is B as well; the files of a class are named by its letter"},
        {"class letters of their own",
         [](ParameterStore& p) { p.ClassList[2] = 'T', p.ClassList[3] = 'B', p.ClassList[10] = 'C'; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Context ctx(host);
        ParameterStore& p = ctx.params;
        SetParameterDefaults(p);
        p.MaxThreads = 8, p.ActualSpeedMultiplier = 1, p.FreeSpeedMultiplier = 1, p.Model = 'E', p.Iterations = 1;
        p.NumberOfIntervals = 4, p.IntervalMinutes = 15, p.ReportIntervalBegin = 2, p.ReportIntervalEnd = 4;
        p.DoPurpose.fill('Y'), p.BalanceCode.fill('P'), p.Full24 = 'N', p.DoDynamics = 'N';
        p.TableRefine = 'N', p.AddSplits = 'N';
        c.set(p);
        c.given(ctx.run);
        const bool accepted = CheckRunParameters(ctx);
        const std::string refusal = c.refusal ? std::string("Illegal values.\n\r") + c.refusal : std::string();
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal ? refusal.c_str() : nullptr);
    }
}

// Switches a run cannot carry out together, refused before anything is read or
// written. The refinement's cases follow what the passes keep of class 1's vehicle
// trip table: a refinement that would find no table is refused, one that finds it
// (or reads none) runs.
TEST(ParameterChecks, SwitchesARunCannotCarryOutAreRefusedNamingTheKeys) {
    struct Case {
        const char* name;
        std::function<void(ParameterStore&, const std::string& project)> set;
        const char* refusal;  // nullptr: accepted
    };
    const std::string refine = "Illegal values.\n\rTableRefine = ";
    const std::string splits =
        "Illegal values.\n\rAddSplits = Y: the run's \"AddSplits.txt\" would replace the input; Mask = \"%\"";
    auto splitsWith = [&](const std::string& mask) {
        std::string text = splits;
        return text.replace(text.find('%'), 1, mask);
    };
    const Case cases[] = {
        {"defaults", [](ParameterStore&, const std::string&) {}, nullptr},
        // Class 1 has no free-flow paths; the other classes may.
        {"class 1 free-flow", [](ParameterStore& p, const std::string&) { p.ClassDynamicPaths[1] = 'F'; },
         "Illegal values.\n\rClassDynamicPaths[1] = F"},
        {"class 2 free-flow", [](ParameterStore& p, const std::string&) { p.ClassDynamicPaths[2] = 'F'; }, nullptr},
        // Refinement without the averaged table.
        {"L, table not averaged", [](ParameterStore& p, const std::string&) { p.TableRefine = 'L'; },
         "L, AverageTable = N"},
        {"L, table averaged",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.AverageTable = 'Y'; }, nullptr},
        {"E, AverageTable absent",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'E', p.AverageTable = '\0'; },
         "E, AverageTable = "},
        {"B reads no table", [](ParameterStore& p, const std::string&) { p.TableRefine = 'B'; }, nullptr},
        {"class 2 refined", [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.RefineClass = 2; },
         nullptr},
        {"one refining pass keeps its table",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 1, p.Intermediate = 'Y'; },
         nullptr},
        {"one refining pass deletes its table",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 1; },
         "L, AverageTable = N"},
        {"a later pass refines",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'S', p.Intermediate = 'Y'; },
         "S, AverageTable = N"},
        {"no passes, table exported",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 0, p.CascadeTable = 'A'; },
         nullptr},
        {"intervals, W", [](ParameterStore& p, const std::string&) { p.TableRefine = 'W', p.DoDynamics = 'Y'; },
         "W, AverageTable = N"},
        {"intervals, B", [](ParameterStore& p, const std::string&) { p.TableRefine = 'B', p.DoDynamics = 'Y'; },
         nullptr},
        // The run's "AddSplits.txt" and the user's.
        {"splits, empty Mask", [](ParameterStore& p, const std::string&) { p.AddSplits = 'Y'; }, "@"},
        {"splits, Mask ./",
         [](ParameterStore& p, const std::string&) { p.AddSplits = 'Y', p.Mask = "./"; }, "@./"},
        {"splits, Mask the project folder written out",
         [](ParameterStore& p, const std::string& project) { p.AddSplits = 'Y', p.Mask = project; }, "@<project>"},
        {"splits, Mask a folder of its own",
         [](ParameterStore& p, const std::string&) { p.AddSplits = 'Y', p.Mask = "Reports"; }, nullptr},
        {"no splits read, empty Mask", [](ParameterStore& p, const std::string&) { p.AddSplits = 'N'; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ScratchFolder folder;
        folder.SubFolder("Reports");
        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder.Folder();
        ParameterStore& p = ctx.params;
        SetParameterDefaults(p);
        p.MaxThreads = 8, p.NumberOfIntervals = 1, p.IntervalMinutes = 60, p.ActualSpeedMultiplier = 1;
        p.FreeSpeedMultiplier = 1, p.Model = 'E', p.Iterations = 10;
        p.TableRefine = 'N', p.AverageTable = 'N', p.RefineClass = 1, p.EquilibriumIter = 2, p.Intermediate = 'N';
        p.DoDynamics = 'N', p.AddSplits = 'N', p.CascadeTable = 'N', p.Output = 'Y';
        c.set(p, folder.Folder());
        const bool accepted = CheckRunParameters(ctx);
        EXPECT_EQ(accepted, c.refusal == nullptr);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(host.messageBoxes.empty());
            continue;
        }
        std::string expected = c.refusal;
        if (expected.front() == '@') {
            expected = expected.substr(1);
            if (expected == "<project>") expected = folder.Folder();
            expected = splitsWith(expected);
        } else if (expected.rfind("Illegal", 0) != 0) {
            expected = refine + expected;
        }
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_EQ(host.messageBoxes[0].text, expected);
    }
}

// A switch that some steps ask for 'Y' and others for 'N' holds Y, N or nothing:
// any other value is refused, naming the line of "Param.txt" that gave it while
// the store still holds what that line gave. Every such switch, every value.
TEST(ParameterChecks, SwitchesReadBothWaysHoldYOrNOrNothing) {
    struct Case {
        const char* name;
        char value;
        GivenSwitch given;    // as the load gave it (line 0: no line gave it)
        const char* refusal;  // after "<key> = "; null: accepted
    };
    const Case cases[] = {
        {"Y", 'Y', {3, 'Y'}, nullptr},
        {"N", 'N', {3, 'N'}, nullptr},
        {"blank", ' ', {3, ' '}, nullptr},
        {"never given", '\0', {0, ' '}, nullptr},
        {"lower-case y from line 605", 'y', {605, 'y'},
         "y on Param.txt line 605: neither Y nor N, which some steps would read as Y and others as N"},
        {"a digit from line 7", '1', {7, '1'},
         "1 on Param.txt line 7: neither Y nor N, which some steps would read as Y and others as N"},
        // Set after the load (a hook): no line gave it.
        {"n after the load", 'n', {12, 'Y'}, "n: neither Y nor N, which some steps would read as Y and others as N"},
        {"x, no line", 'x', {0, ' '}, "x: neither Y nor N, which some steps would read as Y and others as N"},
    };
    ASSERT_FALSE(SwitchesAskedBothWays().empty());
    for (const ParameterKeyId id : SwitchesAskedBothWays()) {
        const ParameterKey& key = KeyOf(id);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key.name) + ", " + c.name);
            RecordingHost host;
            Context ctx(host);
            ParameterStore& p = ctx.params;
            SetParameterDefaults(p);
            p.MaxThreads = 8, p.NumberOfIntervals = 1, p.IntervalMinutes = 60, p.ActualSpeedMultiplier = 1;
            p.FreeSpeedMultiplier = 1;
            p.Model = 'E', p.TableRefine = 'N', p.DoDynamics = 'N', p.AddSplits = 'N', p.Full24 = 'N';
            *std::get<char*>(key.slot(p, ParameterIndex{})) = c.value;
            if (c.given.Line > 0) ctx.run.BothWaysSwitches[std::string(key.name)] = c.given;
            const std::string refusal =
                c.refusal ? "Illegal values.\n\r" + std::string(key.name) + " = " + c.refusal : std::string();
            fixture::ExpectRefusal(host, ctx, CheckRunParameters(ctx), c.refusal ? refusal.c_str() : nullptr);
        }
    }
}

// A key whose letters the steps read differently outside its set holds a letter
// of the set: any other is refused, naming the element, the value and the line
// of "Param.txt" that gave it while the store still holds what that line gave.
// One row per such key of the table.
TEST(ParameterChecks, LettersReadDifferentlyOutsideTheirSetsAreRefusedWithTheirLines) {
    const struct Case {
        ParameterKeyId key;
        int element;          // 0 for a key of no index
        char value;
        GivenSwitch given;    // as the load gave it (line 0: no line gave it)
        const char* refusal;  // after "Illegal values.\n\r"; null: accepted
    } cases[] = {
        {ParameterKeyId::Model, 0, 'e', {3, 'e'},
         "Model = e on Param.txt line 3: not one of E, P, F, C; no trip distribution has this model"},
        {ParameterKeyId::Model, 0, 'C', {3, 'C'}, nullptr},
        {ParameterKeyId::BalanceCode, 2, 'Y', {11, 'Y'},
         "BalanceCode[2] = Y on Param.txt line 11: not one of P, A, N, blank; the gravity passes read it as "
         "balanced, the balancing as not"},
        {ParameterKeyId::TripType, 0, 'v', {0, ' '},
         "TripType = v: not one of P, V, blank; the occupancies read it as P, the hour adjustment as V"},
        {ParameterKeyId::AllWayDelayF, 0, 'Z', {681, 'Z'},
         "AllWayDelayF = Z on Param.txt line 681: not one of M, 4, 7, blank; the delay takes parts of the 2000 "
         "formula and of the others"},
        {ParameterKeyId::AllWayDelayF, 0, '\0', {0, ' '}, nullptr},  // a file without the key
        {ParameterKeyId::CascadeTimes, 0, '9', {755, '9'},
         "CascadeTimes = 9 on Param.txt line 755: not one of 2, 3, 4, 5, 6, 7, 8, Y, N, blank; on after passes, "
         "off without passes"},
        {ParameterKeyId::CascadeClass, 0, 't', {819, 't'},
         "CascadeClass = t on Param.txt line 819: not one of -, A to Z; a class to the table's END OF ROWS, none "
         "to its file name"},
        {ParameterKeyId::ThirdModeTimesClass, 0, '7', {822, 'B'},  // set after the load: no line
         "ThirdModeTimesClass = 7: not one of -, A to Z; class 1 after passes, no class in a run without passes"},
        {ParameterKeyId::ClassList, 2, 't', {842, 't'},
         "ClassList[2] = t on Param.txt line 842: not one of -, A to Z; a class in use to some steps, not in use "
         "to others"},
        {ParameterKeyId::ClassList, 10, '7', {842, '7'},
         "ClassList[10] = 7 on Param.txt line 842: not one of -, A to Z; a class in use to some steps, not in use "
         "to others"},
        {ParameterKeyId::ClassList, 1, ' ', {842, ' '},
         "ClassList[1] = blank on Param.txt line 842: not one of -, A to Z; a class in use to some steps, not in "
         "use to others"},
        {ParameterKeyId::ClassList, 3, 'Q', {842, 'Q'}, nullptr},
    };
    std::set<ParameterKeyId> rows;
    for (const Case& c : cases) {
        const ParameterKey& key = KeyOf(c.key);
        SCOPED_TRACE(std::string(key.name) + " " + std::to_string(c.element) + " " + c.value);
        rows.insert(c.key);
        RecordingHost host;
        Context ctx(host);
        ParameterStore& p = ctx.params;
        SetParameterDefaults(p);
        p.MaxThreads = 8, p.NumberOfIntervals = 1, p.IntervalMinutes = 60, p.ActualSpeedMultiplier = 1;
        p.FreeSpeedMultiplier = 1;
        p.Model = 'E', p.TableRefine = 'N', p.DoDynamics = 'N', p.AddSplits = 'N', p.Full24 = 'N';
        const ParameterIndex index{c.element, 0, 0, 0};
        *std::get<char*>(key.slot(p, index)) = c.value;
        const std::string element = std::string(key.name) + "[" + std::to_string(c.element == 0 ? 1 : c.element) + "]";
        if (c.given.Line > 0) ctx.run.GivenLetters[element] = c.given;
        const std::string refusal = c.refusal ? "Illegal values.\n\r" + std::string(c.refusal) : std::string();
        fixture::ExpectRefusal(host, ctx, CheckRunParameters(ctx), c.refusal ? refusal.c_str() : nullptr);
    }
    for (const LetterKey& entry : LetterKeys()) {
        if (entry.reading == LetterReading::BothWays) {
            EXPECT_TRUE(rows.contains(entry.key)) << KeyOf(entry.key).name;
        }
    }
}

}  // namespace
}  // namespace kez
