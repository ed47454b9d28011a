// A class that carries a further mode (ClassModes 2..7) with Disutilities 'Y':
// at every pass the class's disutility table becomes the times of that mode
// for the mode split (in a time-interval run at TransitInterval). Whole runs of
// the Town, for each mode, with the mode's switch on and off, single-period and
// in time intervals: the planner's table of the mode's times ("Add3rdMd.txt"
// .. "Add8thMd.txt") stays as given, every name the run touches is one of the
// catalogue's, and the numbers are those of the loop: in a single-period run
// every pass's mode split takes the class's times, whatever the planner's table
// holds (also in time intervals whose first makes the class's times), and a
// run in intervals whose first reads the planner's table gives the same files
// when made again from the same project.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

// [mode 2..7]: the mode's table and the switch that has the run read it.
const char* const kTables[] = {"", "", "Add3rdMd.txt", "Add4thMd.txt", "Add5thMd.txt",
                               "Add6thMd.txt", "Add7thMd.txt", "Add8thMd.txt"};
const char* const kSwitches[] = {"", "", "AddThirdMode", "AddFourthMode", "AddFifthMode",
                                 "AddSixthMode", "AddSeventhMode", "AddEighthMode"};

struct Case {
    int mode = 2;           // ClassModes of the Town's class T
    char modeSwitch = 'Y';  // the mode's switch (AddThirdMode ...)
    int transitInterval = 0;  // 0: a single-period run; else the TransitInterval of a run in two intervals

    // The class's times stand before the first mode split of the run.
    bool ClassTimesFirst() const { return transitInterval <= 1; }
};

std::string NameOf(const Case& c) {
    const std::string run =
        c.transitInterval == 0 ? "SinglePeriod" : "IntervalsTransitAt" + std::to_string(c.transitInterval);
    return run + "Mode" + std::to_string(c.mode) + "Switch" + c.modeSwitch;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const int transitInterval : {0, 1, 2}) {
        for (int mode = 2; mode <= 7; ++mode) {
            for (const char s : {'Y', 'N'}) cases.push_back({mode, s, transitInterval});
        }
    }
    return cases;
}

// The sample's walk times among its grid zones: the planner's table of the mode.
std::string PlannersTimes() { return fixture::ReadFile(fixture::SampleFolder() + "Add3rdMd.txt"); }

// The same table with every time 90 minutes.
std::string OtherTimes() {
    const std::string given = PlannersTimes();
    const std::size_t values = given.find("END OF COLUMNS");
    return given.substr(0, values) + std::regex_replace(given.substr(values), std::regex("[0-9]+"), "90");
}

// The Town over two passes, its class T carrying the mode, the mode in the nest
// of purpose 1 (the Town's walk and shared ride stand there already; the shared
// ride's times come from its table, not from its expression), and the planner's
// table of the mode's times holding `times`. A time-interval run loads two
// intervals and makes the class's times at TransitInterval: at 2, its first
// interval of the first pass reads the planner's table.
Scenario Layout(const Case& c, const std::string& times, char disutilities = 'Y') {
    const auto m = static_cast<std::size_t>(c.mode);
    Scenario row;
    row.name = NameOf(c);
    row.base = c.transitInterval > 0 ? "intervals" : "";
    row.params = {"EquilibriumIter[1]\t1", "Disutilities[1]\t" + std::string(1, disutilities),
                  "ClassModes[1-10]\t0\t" + std::to_string(c.mode) + "\t0\t0\t0\t0\t0\t0\t0\t0",
                  std::string(kSwitches[m]) + "[1]\t" + c.modeSwitch};
    if (c.mode == 3) row.params.push_back("DoFourthMode[1]\tN");
    if (c.mode >= 4) {
        row.params.push_back("NestLevel1[1,1-20]\tA\t4\tT\t" + std::to_string(c.mode + 1) +
                             "\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN");
    }
    if (c.transitInterval > 0) {
        for (const char* line : {"NumberOfIntervals[1]\t2", "IntervalMinutes[1]\t30", "ReportIntervalBegin[1]\t1",
                                 "ReportIntervalEnd[1]\t2"}) {
            row.params.emplace_back(line);
        }
        row.params.push_back("TransitInterval[1]\t" + std::to_string(c.transitInterval));
    }
    row.files = {{kTables[m], times}};
    return row;
}

// The project's files after a run, as they compare between runs, without the
// planner's table of the mode, and the History without its findings on
// "Param.txt": a run saves the parameters, so a second run reads them without
// the repeated lines of the layout.
std::map<std::string, std::string> FilesBesidesTheTable(const ScenarioRun& run, const Case& c) {
    std::map<std::string, std::string> files = run.ComparableFiles();
    files.erase(kTables[static_cast<std::size_t>(c.mode)]);
    std::string& history = files["Reports/History.txt"];
    std::string kept;
    for (const std::string& line : fixture::LinesOf(history)) {
        if (line.rfind("Param.txt", 0) != 0) kept += line + "\r\n";
    }
    history = kept;
    return files;
}

// A run that ends "Done", leaves the planner's table as given, touches only
// names of the catalogue and, with the Town's Intermediate 'N', leaves no class
// times in its temporary folder.
void ExpectKeptToItsOwnFiles(ScenarioRun& run, const Case& c, const std::string& times) {
    EXPECT_FALSE(run.Terminated()) << testing::PrintToString(run.StopMessages());
    EXPECT_EQ(fixture::ReadFile(run.folder + kTables[static_cast<std::size_t>(c.mode)]), times)
        << "the planner's " << kTables[static_cast<std::size_t>(c.mode)] << " was changed";
    const std::string stem = std::string(kTables[static_cast<std::size_t>(c.mode)]).substr(0, 8);  // "Add3rdMd"
    for (const std::string& name : fixture::FileNames(run.folder + "Temp/")) {
        EXPECT_NE(name.rfind(stem, 0), 0u) << "Temp/" << name << " left after the run";
    }
    const std::vector<std::string> outside = fixture::TouchedOutsideTheCatalogue(run.ctx);
    EXPECT_TRUE(outside.empty()) << testing::PrintToString(outside);
}

class ClassModeTimes : public testing::TestWithParam<Case> {};

TEST_P(ClassModeTimes, LeaveThePlannersTableAndGiveTheLoopsNumbers) {
    const Case& c = GetParam();
    const std::string times = PlannersTimes();
    ScenarioRun run(Layout(c, times), 2);
    run.Run();
    ExpectKeptToItsOwnFiles(run, c, times);
    const std::map<std::string, std::string> first = FilesBesidesTheTable(run, c);
    ASSERT_TRUE(first.count("Reports/MOE.txt"));

    if (c.ClassTimesFirst()) {
        // Every mode split takes the class's times: other times in the
        // planner's table change nothing.
        const std::string other = OtherTimes();
        ScenarioRun otherRun(Layout(c, other), 2);
        otherRun.Run();
        ExpectKeptToItsOwnFiles(otherRun, c, other);
        fixture::ExpectSameFiles(first, FilesBesidesTheTable(otherRun, c), "is missing with other times",
                                 "differs with other times in the planner's table");
    } else {
        // The same project run again: its first interval reads the planner's
        // table as the first run did, and every later split the class's times.
        run.Run();
        ExpectKeptToItsOwnFiles(run, c, times);
        fixture::ExpectSameFiles(first, FilesBesidesTheTable(run, c), "is missing after the second run",
                                 "differs after the second run");
    }
}

INSTANTIATE_TEST_SUITE_P(Town, ClassModeTimes, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& c) { return NameOf(c.param); });

// What makes the rows above tell: without the class's times (Disutilities 'N')
// the mode split reads the planner's table, and the two tables of the rows give
// the Town other numbers, for every mode.
TEST(ClassModeTimesRows, ThePlannersTableReachesTheNumbersWithoutTheClassTimes) {
    for (int mode = 2; mode <= 7; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const Case c{mode, 'Y', 0};
        ScenarioRun given(Layout(c, PlannersTimes(), 'N'), 2);
        given.Run();
        ScenarioRun other(Layout(c, OtherTimes(), 'N'), 2);
        other.Run();
        ASSERT_FALSE(given.Terminated());
        ASSERT_FALSE(other.Terminated());
        EXPECT_NE(fixture::ReadFile(given.folder + "Reports/Output.dta"),
                  fixture::ReadFile(other.folder + "Reports/Output.dta"));
    }
}

}  // namespace
}  // namespace kez
