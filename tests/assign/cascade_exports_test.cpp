// The cascade exports of the last averaged pass: which table goes to which file in
// which call, single-period and with time intervals, and nothing before the last pass.
#include "assign/network/cascade_exports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

// One row of the table: the setUp runs after Quiet, and `interval` is what ExportCascadeTables
// receives. `calls` lists the expected exports in order, and `said` the expected warnings. `said`
// defaults to empty, and its size must equal the number of entries left in ReadOtherwise.
struct Case {
    const char* name;
    std::function<void(Context&)> setUp;
    int interval;
    std::vector<std::string> calls;
    std::vector<std::string> said = {};  // what the History and the error output say
};

// Parameters of a run whose exports are all off, on its last pass.
void Quiet(Context& ctx) {
    // Every export is switched off, so a case turns on only the one it checks. RemainingPasses 0
    // makes this the last pass. Mask prefixes each source path in the expected calls, for example
    // "/project/Table.bin".
    ParameterStore& p = ctx.params;
    p.CascadeTable = 'N';
    p.CascadeTimes = '2';
    p.CascadeAddBase = 'N';
    p.ThirdModeTimesClass = '-';
    // No class has a letter until a case gives one, which is why the second unknown-letter message
    // reads "no class has a letter".
    p.ClassList.fill('-');
    p.AverageTable = 'Y';
    p.Disutilities = 'Y';
    p.Mask = "/project/";
    ctx.run.RemainingPasses = 0;
}

// Three intervals with transit interval 2. The averaged table goes out only at interval 3 (2 gives
// nothing), and class-1 times only at interval 2 (1 gives nothing), while a mode table goes out at
// any interval.
void Intervals(Context& ctx) {
    ctx.run.DynamicRun = true;
    ctx.run.IntervalCount = 3;
    ctx.params.TransitInterval = 2;
}

TEST(CascadeExports, EachTableGoesOutInItsCall) {
    const Case cases[] = {
        {"averaged table", [](Context& c) { c.params.CascadeTable = 'A'; }, 0,
         {"/project/Table.bin > AddVTrips.txt 1 0 0"}},
        {"averaged table named by the cascade class",
         [](Context& c) {
             // ClassAddVTripsName 'Y' appends the cascade class letter to the target, so
             // AddVTrips.txt becomes AddVTripsB.txt.
             c.params.CascadeTable = 'A';
             c.params.ClassAddVTripsName = 'Y';
             c.params.CascadeClass = 'B';
         },
         0, {"/project/Table.bin > AddVTripsB.txt 1 0 0"}},
        {"no averaged table", [](Context& c) {
             c.params.CascadeTable = 'A';
             c.params.AverageTable = 'N';
         }, 0, {}},
        {"not the last pass", [](Context& c) {
             c.params.CascadeTable = 'A';
             // The averaged table still produces no call when RemainingPasses is above zero.
             c.params.CascadeTimes = '3';
             c.run.RemainingPasses = 2;
         }, 0, {}},
        {"averaged table before the last interval", [](Context& c) {
             c.params.CascadeTable = 'A';
             Intervals(c);
         }, 2, {}},
        {"averaged table in the last interval", [](Context& c) {
             c.params.CascadeTable = 'A';
             Intervals(c);
         }, 3, {"/project/Table.bin > AddVTrips.txt 1 0 3"}},
        {"mode table in every interval", [](Context& c) {
             c.params.CascadeTable = '5';
             Intervals(c);
         }, 1, {"/project/FifthMdTrp.bin > AddVTrips.txt 1 0 1"}},
        {"transit mode table", [](Context& c) { c.params.CascadeTable = 'T'; }, 0,
         {"/project/TrdMdTrp.bin > AddVTrips.txt 1 0 0"}},
        {"class-1 times", [](Context& c) { c.params.CascadeTimes = '4'; }, 0,
         {"/project/HighDis-.bin > Add4thMd.txt 4 1 0"}},
        {"class-1 times without disutilities", [](Context& c) {
             c.params.CascadeTimes = '4';
             c.params.Disutilities = 'N';
         }, 0, {}},
        {"class-1 times outside the transit interval", [](Context& c) {
             c.params.CascadeTimes = '6';
             Intervals(c);
         }, 1, {}},
        {"class-1 times in the transit interval", [](Context& c) {
             c.params.CascadeTimes = '6';
             Intervals(c);
         }, 2, {"/project/HighDis-.bin > Add6thMd.txt 4 1 2"}},
        {"a chosen class's times whatever CascadeTimes names", [](Context& c) {
             c.params.CascadeTimes = '5';
             // Class 3 gets the letter C, and since ThirdModeTimesClass names it, the source is
             // HighDisC.bin and the target Add3rdMd.txt, not Add5thMd.txt.
             c.params.ClassList[3] = 'C';
             c.params.ThirdModeTimesClass = 'C';
         }, 0, {"/project/HighDisC.bin > Add3rdMd.txt 4 1 0"}},
        // A letter that no class in use has: class 1's times in its place, named
        // with the line of "Param.txt" while the store holds what it gave.
        {"a letter of no class", [](Context& c) {
             c.params.CascadeTimes = '4';
             c.params.ClassList[3] = 'C';
             c.params.ThirdModeTimesClass = 'X';
             c.run.GivenElements["ThirdModeTimesClass[1]"] = {1416, 'X'};
         }, 0, {"/project/HighDis-.bin > Add4thMd.txt 4 1 0"},
         {"ThirdModeTimesClass = X on Param.txt line 1416 names no class in use (letters in use: C); the times of "
          "class 1 were exported to \"Add4thMd.txt\" in its place"}},
        {"a letter of no class, set after the load", [](Context& c) {
             c.params.CascadeTimes = '3';
             c.params.ThirdModeTimesClass = 'X';
             // Here the load gave '-' while the store holds 'X', so the message omits the
             // Param.txt line.
             c.run.GivenElements["ThirdModeTimesClass[1]"] = {1416, '-'};
         }, 0, {"/project/HighDis-.bin > Add3rdMd.txt 4 1 0"},
         {"ThirdModeTimesClass = X names no class in use (no class has a letter); the times of class 1 were "
          "exported to \"Add3rdMd.txt\" in its place"}},
        {"a letter of no class without disutilities", [](Context& c) {
             c.params.CascadeTimes = '4';
             c.params.ThirdModeTimesClass = 'X';
             c.params.Disutilities = 'N';
         }, 0, {}},
        {"a chosen class's times not with time intervals", [](Context& c) {
             c.params.CascadeTimes = '5';
             c.params.ClassList[3] = 'C';
             c.params.ThirdModeTimesClass = 'C';
             Intervals(c);
         }, 2, {}},
        {"base volumes from the turning movements", [](Context& c) {
             c.params.CascadeAddBase = 'T';
             c.params.TurnMove = 'Y';
             c.params.LabelFiles = 'Y';
             // CascadeDirectory must be set for the base-volume writers; the last case, which
             // leaves it unset, expects no call.
             c.params.CascadeDirectory = "/next/";
         }, 0, {"WriteAddBaseFromTurnMove"}},
        {"base volumes without labels", [](Context& c) {
             c.params.CascadeAddBase = 'T';
             c.params.TurnMove = 'Y';
             // With LabelFiles 'N' the turning-movement base is skipped even though TurnMove is
             // 'Y'.
             c.params.LabelFiles = 'N';
             c.params.CascadeDirectory = "/next/";
         }, 0, {}},
        {"base volumes from the movements", [](Context& c) {
             c.params.CascadeAddBase = 'M';
             c.params.CascadeDirectory = "/next/";
         }, 0, {"WriteAddBaseFromMovements"}},
        {"base volumes without a cascade folder", [](Context& c) { c.params.CascadeAddBase = 'M'; }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and context for each case keep warnings and ReadOtherwise entries from
        // carrying over to the next case.
        RecordingHost host;
        Context ctx(host);
        // Quiet runs before setUp so that the case's settings override the defaults.
        Quiet(ctx);
        c.setUp(ctx);
        std::vector<std::string> calls;
        CascadeExportSteps steps;
        // Each conversion is recorded as "source > target destination perWorker interval". For
        // example, "/project/HighDis-.bin > Add4thMd.txt 4 1 0" means destination 4, per worker,
        // interval 0.
        steps.ConvertBinaryTable = [&](Context&, const std::string& source, const std::string& target,
                                       int destination, bool perWorker, int interval) {
            calls.push_back(source + " > " + target + " " + std::to_string(destination) + " " +
                            (perWorker ? "1" : "0") + " " + std::to_string(interval));
        };
        // The base-volume writers take only the context, so only their names are recorded.
        steps.WriteAddBaseFromTurnMove = [&](Context&) { calls.push_back("WriteAddBaseFromTurnMove"); };
        steps.WriteAddBaseFromMovements = [&](Context&) { calls.push_back("WriteAddBaseFromMovements"); };
        // Because the steps are replaced, nothing is written; only the calls ExportCascadeTables
        // chooses, and their order, are observed.
        ExportCascadeTables(ctx, c.interval, steps);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(host.readingWarnings, c.said);
        // Each warning must have a matching ReadOtherwise entry, so a case with no warnings leaves
        // ReadOtherwise empty.
        EXPECT_EQ(ctx.run.ReadOtherwise.size(), c.said.size());
    }
}

}  // namespace
}  // namespace kez
