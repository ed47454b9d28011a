// The run-start refusal of parameter values a run cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
        std::string refusal;  // empty: accepted
    };
    const std::string kSpeedWhy = ": the link times divide by it; it must be above 0";
    const Case cases[] = {
        {64, 1, 60, 1, ""},
        {1, 255, 1, 0.25, ""},
        {0, 1, 60, 1, "Illegal values.\n\rMaxThreads = 0: a run has 1 to 64 threads"},
        {65, 1, 60, 1, "Illegal values.\n\rMaxThreads = 65: a run has 1 to 64 threads"},
        {-3, 1, 60, 1, "Illegal values.\n\rMaxThreads = -3: a run has 1 to 64 threads"},
        {64, 0, 60, 1, "Illegal values.\n\rNumberOfIntervals = 0: a run has 1 to 255 intervals"},
        {64, 256, 60, 1, "Illegal values.\n\rNumberOfIntervals = 256: a run has 1 to 255 intervals"},
        {64, 1, 0, 1,
         "Illegal values.\n\rIntervalMinutes = 0: the interval times divide by it; an interval is 1 minute at least"},
        // A store that "Param.txt" gave no multiplier holds 0.
        {64, 1, 60, 0, "Illegal values.\n\rActualSpeedMultiplier = 0" + kSpeedWhy},
        {64, 1, 60, -0.5, "Illegal values.\n\rActualSpeedMultiplier = -0.5" + kSpeedWhy},
        {64, 1, 60, std::nan(""), "Illegal values.\n\rActualSpeedMultiplier = nan" + kSpeedWhy},
        {0, 0, 0, 0, "Illegal values.\n\rMaxThreads = 0: a run has 1 to 64 threads"},  // one box: the first key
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
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal.empty() ? nullptr : c.refusal.c_str());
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
        {"Iterations 0", [](ParameterStore& p) { p.Iterations = 0; },
         "Iterations = 0: a balanced purpose is distributed in 1 to 100 passes"},
        {"Iterations -2", [](ParameterStore& p) { p.Iterations = -2; },
         "Iterations = -2: a balanced purpose is distributed in 1 to 100 passes"},
        {"Iterations 101", [](ParameterStore& p) { p.Iterations = 101; },
         "Iterations = 101: a balanced purpose is distributed in 1 to 100 passes"},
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
         "IntervalMinutes = 90: an interval lies within an hour: 60 minutes at most"},
        {"period, 90 minutes", [](ParameterStore& p) { p.IntervalMinutes = 90; }, nullptr},
        {"intervals, begin 0", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 0; },
         "ReportIntervalBegin = 0: not one of the run's intervals (NumberOfIntervals = 4)"},
        {"intervals, begin -1", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = -1; },
         "ReportIntervalBegin = -1: not one of the run's intervals (NumberOfIntervals = 4)"},
        {"intervals, begin 5", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 5; },
         "ReportIntervalBegin = 5: not one of the run's intervals (NumberOfIntervals = 4)"},
        {"intervals, end 0", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalEnd = 0; },
         "ReportIntervalEnd = 0: not one of the run's intervals (NumberOfIntervals = 4)"},
        {"intervals, end 9", [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalEnd = 9; },
         "ReportIntervalEnd = 9: not one of the run's intervals (NumberOfIntervals = 4)"},
        {"intervals, empty range 3..2",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 3, p.ReportIntervalEnd = 2; }, nullptr},
        {"intervals, empty range 4..2",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.ReportIntervalBegin = 4, p.ReportIntervalEnd = 2; }, nullptr},
        {"period, begin 0", [](ParameterStore& p) { p.ReportIntervalBegin = 0; }, nullptr},
        {"intervals, Full24", [](ParameterStore& p) { p.DoDynamics = 'Y', p.Full24 = 'Y'; },
         "Full24 = Y: the 24-hour factors are for a single-period run (DoDynamics = Y)"},
        {"period, Full24", [](ParameterStore& p) { p.Full24 = 'Y'; }, nullptr},
        // The typical interval is one of the run's; a single-period run does not read it.
        {"intervals, transit interval 5 from its line", [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 5; },
         "TransitInterval = 5 on Param.txt line 1365: not one of the run's intervals (NumberOfIntervals = 4)",
         [](RunState& r) { r.GivenElements["TransitInterval[1]"] = {1365, 5}; }},
        {"intervals, transit interval 0 set after the load",
         [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 0; },
         "TransitInterval = 0, set after Param.txt was read (line 1365 gives 1): not one of the run's intervals "
         "(NumberOfIntervals = 4)",
         [](RunState& r) { r.GivenElements["TransitInterval[1]"] = {1365, 1}; }},
        {"intervals, transit interval 4", [](ParameterStore& p) { p.DoDynamics = 'Y', p.TransitInterval = 4; }, nullptr},
        {"period, transit interval 5", [](ParameterStore& p) { p.TransitInterval = 5; }, nullptr},
        // The loaded network of a pass is written only for Output Y, and the next
        // pass reads it: any other value would stop the run at its second pass.
        {"passes, Output blank on its line", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = ' '; },
         "Output = blank on Param.txt line 605: only Y writes \"Output.dta\", which the passes after the first read "
         "(EquilibriumIter = 10)",
         [](RunState& r) { r.GivenElements["Output[1]"] = {605, ' '}; }},
        {"passes, no Output", [](ParameterStore& p) { p.EquilibriumIter = 1, p.Output = '\0'; },
         "Output = blank: only Y writes \"Output.dta\", which the passes after the first read (EquilibriumIter = 1)"},
        {"no passes, no Output", [](ParameterStore& p) { p.EquilibriumIter = 0, p.Output = '\0'; }, nullptr},
        {"passes, Output Y", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = 'Y'; }, nullptr},
        {"passes, Output N on its line", [](ParameterStore& p) { p.EquilibriumIter = 10, p.Output = 'N'; },
         "Output = N on Param.txt line 605: only Y writes \"Output.dta\", which the passes after the first read "
         "(EquilibriumIter = 10)",
         [](RunState& r) { r.GivenElements["Output[1]"] = {605, 'N'}; }},
        {"no passes, Output N", [](ParameterStore& p) { p.EquilibriumIter = 0, p.Output = 'N'; }, nullptr},
        // The left-turn penalties come from the loaded network's step: their
        // report needs Output Y.
        {"left-turn penalty report, Output N",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = 'N', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'Y';
         },
         "LeftTurnPenalties = Y on Param.txt line 687: no loaded network to report from (TurnPenalty = Y, "
         "LabelFiles = Y, Output = N)",
         [](RunState& r) { r.GivenElements["LeftTurnPenalties[1]"] = {687, 'Y'}; }},
        {"left-turn penalty report, no Output",
         [](ParameterStore& p) {
             p.EquilibriumIter = 0, p.Output = '\0', p.LeftTurnPenalties = 'Y', p.TurnPenalty = 'Y', p.LabelFiles = 'Y';
         },
         "LeftTurnPenalties = Y: no loaded network to report from (TurnPenalty = Y, LabelFiles = Y, Output = blank)"},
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
         [](RunState& r) { r.GivenElements["FreeSpeedMultiplier[1]"] = {669, 0.0}; }},
        {"free-flow multiplier given by no line", [](ParameterStore& p) { p.FreeSpeedMultiplier = 0; },
         "FreeSpeedMultiplier = 0, the built-in value (no line of Param.txt gives it): not above 0; each link's "
         "loading starts from its free-flow time times it",
         [](RunState& r) { r.GivenElements["FreeSpeedMultiplier[1]"] = {0, 0.0, true}; }},
        {"free-flow multiplier -1 set after the load", [](ParameterStore& p) { p.FreeSpeedMultiplier = -1; },
         "FreeSpeedMultiplier = -1, set after Param.txt was read (line 669 gives 1): not above 0; each link's "
         "loading starts from its free-flow time times it",
         [](RunState& r) { r.GivenElements["FreeSpeedMultiplier[1]"] = {669, 1.0}; }},
        {"free-flow multiplier 0.5", [](ParameterStore& p) { p.FreeSpeedMultiplier = 0.5; }, nullptr},
        // Each class's files carry its letter: two classes of one letter share them.
        {"a class letter twice", [](ParameterStore& p) { p.ClassList[2] = 'T', p.ClassList[3] = 'T'; },
         "ClassList[3] = T on Param.txt line 1455: ClassList[2] is T as well; the files of a class are named by its "
         "letter",
         [](RunState& r) { r.GivenElements["ClassList[3]"] = {1455, 'T'}; }},
        {"a class letter twice, apart", [](ParameterStore& p) { p.ClassList[4] = 'B', p.ClassList[10] = 'B'; },
         "ClassList[10] = B: ClassList[4] is B as well; the files of a class are named by its letter"},
        // The first and the last capital, for classes of no one order.
        {"letter A twice", [](ParameterStore& p) { p.ClassList[5] = 'A', p.ClassList[2] = 'A'; },
         "ClassList[5] = A: ClassList[2] is A as well; the files of a class are named by its letter"},
        {"letter Z twice", [](ParameterStore& p) { p.ClassList[9] = 'Z', p.ClassList[10] = 'Z'; },
         "ClassList[10] = Z: ClassList[9] is Z as well; the files of a class are named by its letter"},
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
        for (auto& set : p.Occupancy) set.fill(1.0);
        c.set(p);
        c.given(ctx.run);
        const bool accepted = CheckRunParameters(ctx);
        const std::string refusal = c.refusal ? std::string("Illegal values.\n\r") + c.refusal : std::string();
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal ? refusal.c_str() : nullptr);
    }
}

// The divisors of the trips that no run can use are refused where the run
// divides by them, and only there: Seats where the transit network is read, and
// the Occupancy of a modelled purpose where no set's is above 0 and nothing
// else gives the auto trips' divisor (vehicle trips, a period's hour
// adjustments or occupancy expressions). A zone takes any set, so one set
// above 0 may serve every zone.
TEST(ParameterChecks, DivisorsNoRunCanUseAreRefusedWhereTheRunDividesByThem) {
    const std::string seats = "the load factor of a transit link without seats of its own divides by it; it must be "
                              "above 0";
    const std::string occupancy = " (DoPurpose[2] = Y) are divided by the occupancy of their zone's set, and no "
                                  "set's (Occupancy[1-10,2]) is above 0";
    const auto noOccupancy = [](ParameterStore& p) {
        for (auto& set : p.Occupancy) set[2] = 0;
    };
    // Class T carries mode 3, which purpose 2's nests hold.
    const auto carryMode3 = [](ParameterStore& p) {
        p.ClassList[2] = 'T', p.ClassModes[2] = 2, p.NestLevel1[2][1][2] = '3';
    };
    const struct Case {
        const char* name;
        std::function<void(ParameterStore&, RunState&)> set;
        std::string refusal;  // "": accepted
    } cases[] = {
        {"seats and occupancies above 0", [](ParameterStore&, RunState&) {}, ""},
        {"no seats, transit read", [](ParameterStore& p, RunState&) { p.Seats = 0; }, "Seats = 0: " + seats},
        {"negative seats from their line",
         [](ParameterStore& p, RunState& r) { p.Seats = -40, r.GivenElements["Seats[1]"] = {1043, -40.0}; },
         "Seats = -40 on Param.txt line 1043: " + seats},
        {"no seats, no transit in the nests",
         [](ParameterStore& p, RunState& r) { p.Seats = 0, r.TransitRequired = false; }, ""},
        {"no seats, the run ends after its paths", [](ParameterStore& p, RunState&) { p.Seats = 0, p.HaltAtTimes = 'Y'; },
         ""},
        {"no occupancy of purpose 2 in any set",
         [&](ParameterStore& p, RunState& r) {
             noOccupancy(p);
             r.GivenElements["Occupancy[1,2]"] = {1200, 0.0};
         },
         "Occupancy[1,2] = 0 on Param.txt line 1200: the auto trips of purpose 2, HBNW" + occupancy},
        {"negative occupancies of purpose 2",
         [](ParameterStore& p, RunState&) {
             for (auto& set : p.Occupancy) set[2] = -1;
         },
         "Occupancy[1,2] = -1: the auto trips of purpose 2, HBNW" + occupancy},
        {"a purpose without a name", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.PurpName[2] = ""; },
         "Occupancy[1,2] = 0: the auto trips of purpose 2" + occupancy},
        {"set 10 alone above 0", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.Occupancy[10][2] = 1.2; }, ""},
        {"set 1 alone 0", [](ParameterStore& p, RunState&) { p.Occupancy[1][2] = 0; }, ""},
        {"purpose not modelled", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.DoPurpose[2] = 'N'; }, ""},
        {"vehicle trips", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.TripType = 'V'; }, ""},
        {"hour adjustments", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.DoHourAdjust = 'Y'; }, ""},
        {"hour adjustments of vehicle trips are not read",
         [&](ParameterStore& p, RunState&) { noOccupancy(p), p.DoHourAdjust = 'Y', p.TripType = ' '; },
         "Occupancy[1,2] = 0: the auto trips of purpose 2, HBNW" + occupancy},
        {"hour adjustments, a 24-hour run",
         [&](ParameterStore& p, RunState&) { noOccupancy(p), p.DoHourAdjust = 'Y', p.Full24 = 'Y'; },
         "Occupancy[1,2] = 0: the auto trips of purpose 2, HBNW" + occupancy},
        {"occupancy expressions", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.UserOccups = 'Y'; }, ""},
        {"occupancy expressions, a 24-hour run",
         [&](ParameterStore& p, RunState&) { noOccupancy(p), p.UserOccups = 'Y', p.Full24 = 'Y'; },
         "Occupancy[1,2] = 0: the auto trips of purpose 2, HBNW" + occupancy},
        {"a land-use-only run", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.LoadTraffic = 'N'; }, ""},
        {"the run ends after its paths", [&](ParameterStore& p, RunState&) { noOccupancy(p), p.HaltAtTimes = 'Y'; },
         ""},
        // A mode a class carries names its occupancy set: 11 names none.
        {"mode 3's occupancy set 11, carried by class T",
         [&](ParameterStore& p, RunState&) { carryMode3(p), p.ModeOccupancy[3] = 11; },
         "ModeOccupancy[3] = 11: names no occupancy set (1 to 10, or below 1 for the purpose's own); class T carries "
         "mode 3 (ClassModes[2] = 2), whose trips of purpose 2 are divided by that set's occupancy"},
        {"mode 3's occupancy set 10", [&](ParameterStore& p, RunState&) { carryMode3(p), p.ModeOccupancy[3] = 10; }, ""},
        {"mode 3's occupancy set 11, no class carries it",
         [&](ParameterStore& p, RunState&) { carryMode3(p), p.ModeOccupancy[3] = 11, p.ClassList[2] = '-'; }, ""},
        {"mode 3's occupancy set 11, in no modelled purpose's nests",
         [&](ParameterStore& p, RunState&) { carryMode3(p), p.ModeOccupancy[3] = 11, p.DoPurpose[2] = 'N'; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Context ctx(host);
        ParameterStore& p = ctx.params;
        SetParameterDefaults(p);
        p.MaxThreads = 8, p.NumberOfIntervals = 1, p.IntervalMinutes = 60, p.ActualSpeedMultiplier = 1;
        p.FreeSpeedMultiplier = 1, p.Model = 'E', p.Iterations = 10, p.TableRefine = 'N', p.DoDynamics = 'N';
        p.AddSplits = 'N', p.Full24 = 'N', p.LoadTraffic = 'Y', p.HaltAtTimes = 'N', p.TripType = 'P';
        p.DoHourAdjust = 'N', p.UserOccups = 'N', p.Seats = 40;
        p.DoPurpose = {' ', 'Y', 'Y', 'N', 'Y', 'N', 'N', 'N', 'N'};
        p.PurpName[2] = "HBNW";
        for (auto& set : p.Occupancy) set.fill(1.0);
        ctx.run.TransitRequired = true;
        c.set(p, ctx.run);
        const std::string refusal = "Illegal values.\n\r" + c.refusal;
        fixture::ExpectRefusal(host, ctx, CheckRunParameters(ctx), c.refusal.empty() ? nullptr : refusal.c_str());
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
    const std::string unkept = ": the refinement reads class 1's trip table, which the run does not keep (AverageTable = ";
    const Case cases[] = {
        {"defaults", [](ParameterStore&, const std::string&) {}, nullptr},
        // Class 1 has no free-flow paths; the other classes may.
        {"class 1 free-flow", [](ParameterStore& p, const std::string&) { p.ClassDynamicPaths[1] = 'F'; },
         "Illegal values.\n\rClassDynamicPaths[1] = F: class 1 has no free-flow paths of its own: its times would be 0 "
         "on every pass"},
        {"class 2 free-flow", [](ParameterStore& p, const std::string&) { p.ClassDynamicPaths[2] = 'F'; }, nullptr},
        // Refinement without the averaged table.
        {"L, table not averaged", [](ParameterStore& p, const std::string&) { p.TableRefine = 'L'; },
         "L|N"},
        {"L, table averaged",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.AverageTable = 'Y'; }, nullptr},
        {"E, AverageTable absent",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'E', p.AverageTable = '\0'; },
         "E|blank"},
        {"B reads no table", [](ParameterStore& p, const std::string&) { p.TableRefine = 'B'; }, nullptr},
        {"class 2 refined", [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.RefineClass = 2; },
         nullptr},
        {"one refining pass keeps its table",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 1, p.Intermediate = 'Y'; },
         nullptr},
        {"one refining pass deletes its table",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 1; },
         "L|N"},
        {"a later pass refines",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'S', p.Intermediate = 'Y'; },
         "S|N"},
        {"no passes, table exported",
         [](ParameterStore& p, const std::string&) { p.TableRefine = 'L', p.EquilibriumIter = 0, p.CascadeTable = 'A'; },
         nullptr},
        {"intervals, W", [](ParameterStore& p, const std::string&) { p.TableRefine = 'W', p.DoDynamics = 'Y'; },
         "W|N"},
        {"intervals, B", [](ParameterStore& p, const std::string&) { p.TableRefine = 'B', p.DoDynamics = 'Y'; },
         nullptr},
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
        if (expected.rfind("Illegal", 0) != 0) {
            // "method|AverageTable"
            expected = refine + expected.substr(0, 1) + unkept + expected.substr(2) + ")";
        }
        ASSERT_EQ(host.stopTexts.size(), 1u);
        EXPECT_EQ(host.stopTexts[0], expected);
    }
}

// A switch that some steps ask for 'Y' and others for 'N' holds Y, N or nothing:
// any other value is refused, naming the line of "Param.txt" that gave it while
// the store still holds what that line gave. Every such switch, every value.
TEST(ParameterChecks, SwitchesReadBothWaysHoldYOrNOrNothing) {
    struct Case {
        const char* name;
        char value;
        GivenElement given;   // as the load gave it (line 0: no line gave it)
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
        // Set after the load (a hook): the line gave another value.
        {"n after the load", 'n', {12, 'Y'},
         "n, set after Param.txt was read (line 12 gives Y): neither Y nor N, which some steps would read as Y and "
         "others as N"},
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
            if (c.given.Line > 0) ctx.run.GivenElements[std::string(key.name) + "[1]"] = c.given;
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
        GivenElement given;   // as the load gave it (line 0: no line gave it)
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
        {ParameterKeyId::ThirdModeTimesClass, 0, '7', {822, 'B'},  // set after the load
         "ThirdModeTimesClass = 7, set after Param.txt was read (line 822 gives B): not one of -, A to Z; class 1 "
         "after passes, no class in a run without passes"},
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
        if (c.given.Line > 0) ctx.run.GivenElements[element] = c.given;
        const std::string refusal = c.refusal ? "Illegal values.\n\r" + std::string(c.refusal) : std::string();
        fixture::ExpectRefusal(host, ctx, CheckRunParameters(ctx), c.refusal ? refusal.c_str() : nullptr);
    }
    for (const LetterKey& entry : LetterKeys()) {
        if (entry.reading == LetterReading::BothWays) {
            EXPECT_TRUE(rows.contains(entry.key)) << KeyOf(entry.key).name;
        }
    }
}

// A refusal names where the value it refuses came from, as the run's record of
// "Param.txt" has it: the line that gave it while the store holds what that line
// gave, the built-in value where no line gave it (and the line a save wrote it
// on since), a value set after the file was read, or nothing where no file was
// read.
TEST(ParameterChecks, ARefusalSaysWhereItsValueCameFrom) {
    using namespace std::string_literals;
    const struct Case {
        const char* name;
        ParameterKeyId key;
        ParameterIndex index;
        std::function<void(ParameterStore&)> set;
        std::vector<std::pair<std::string, GivenElement>> given;  // the record of the file
        std::string words;
    } cases[] = {
        {"no file read", ParameterKeyId::MaxThreads, {}, [](ParameterStore& p) { p.MaxThreads = 0; }, {},
         "MaxThreads = 0"},
        {"from its line", ParameterKeyId::MaxThreads, {}, [](ParameterStore& p) { p.MaxThreads = 0; },
         {{"MaxThreads[1]", {1369, 0}}}, "MaxThreads = 0 on Param.txt line 1369"},
        {"set after the file was read", ParameterKeyId::MaxThreads, {}, [](ParameterStore& p) { p.MaxThreads = 0; },
         {{"MaxThreads[1]", {1369, 8}}}, "MaxThreads = 0, set after Param.txt was read (line 1369 gives 8)"},
        {"built-in, no line", ParameterKeyId::AccelRate, {}, [](ParameterStore& p) { p.AccelRate = 0; },
         {{"AccelRate[1]", {0, 0.0, true}}}, "AccelRate = 0, the built-in value (no line of Param.txt gives it)"},
        {"built-in, written by a save", ParameterKeyId::AccelRate, {}, [](ParameterStore& p) { p.AccelRate = 0; },
         {{"AccelRate[1]", {683, 0.0, true}}}, "AccelRate = 0 on Param.txt line 683, the built-in value that a save added"},
        {"built-in, set after", ParameterKeyId::AccelRate, {}, [](ParameterStore& p) { p.AccelRate = -5; },
         {{"AccelRate[1]", {0, 0.0, true}}}, "AccelRate = -5, set after Param.txt was read (no line gives it)"},
        {"an element of two indices", ParameterKeyId::CompositeCoeff, {3, 2, 0, 0},
         [](ParameterStore& p) { p.CompositeCoeff[3][2] = -0.5; }, {{"CompositeCoeff[3,2]", {1200, -0.5}}},
         "CompositeCoeff[3,2] = -0.5 on Param.txt line 1200"},
        {"a blank letter", ParameterKeyId::Model, {}, [](ParameterStore& p) { p.Model = ' '; },
         {{"Model[1]", {1, ' '}}}, "Model = blank on Param.txt line 1"},
        {"a name with a control character", ParameterKeyId::ModeNames, {3, 0, 0, 0},
         [](ParameterStore& p) { p.ModeNames[3] = "Wa\0lk"s; }, {{"ModeNames[3]", {821, "Wa\0lk"s}}},
         "ModeNames[3] = Wa?lk on Param.txt line 821"},
        {"a name whose blank at its end would not show", ParameterKeyId::HighwayName, {},
         [](ParameterStore& p) { p.HighwayName = "Town.dta "; }, {{"HighwayName[1]", {3, "Town.dta "s}}},
         "HighwayName = \"Town.dta \" on Param.txt line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Context ctx(host);
        SetParameterDefaults(ctx.params);
        c.set(ctx.params);
        for (const auto& [element, given] : c.given) ctx.run.GivenElements[element] = given;
        EXPECT_EQ(ElementWords(ctx, c.key, c.index), c.words);
        // The refusal is those words and why.
        EXPECT_FALSE(RefuseParameter(ctx, c.key, c.index, "why"));
        ASSERT_EQ(host.stopTexts.size(), 1u);
        EXPECT_EQ(host.stopTexts[0], "Illegal values.\n\r" + c.words + ": why");
    }
}

}  // namespace
}  // namespace kez
