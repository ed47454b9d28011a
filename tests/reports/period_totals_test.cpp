// Period totals of a time-interval run: per-interval files of report intervals 3..5
// (MOE, link and trip tables, time ratios, districts, movements, turning movements,
// the averaged trip table) merged into the period files, and the driver's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "assign/network/loaded_network_state.h"
#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/tables/od_rows.h"
#include "params/parameter_keys.h"
#include "reports/period_totals.h"
#include "reports/reports_services.h"
#include "support/network_fixture.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Each test starts from defaults with labelled files, no vehicle class in use, every merge switch
// off, report intervals 3 to 5 and a dynamic run. A test turns on only the switches and fields it
// checks.
struct Period {
    ScratchProject p;
    Context& ctx = p.ctx;
    Period() {
        SetParameterDefaults(ctx.params);
        // '-' marks a class slot as unused. The tests that set ClassList[2] to 'T' get files named
        // with T, such as TurnMoveT.
        ctx.params.ClassList.fill('-');
        ctx.params.LabelFiles = 'Y';
        // With these off, MergeIntervalOutputs does only the steps a test switches back on.
        for (char* flag : {&ctx.params.LinkVols, &ctx.params.VehTrips, &ctx.params.VHTClasses, &ctx.params.District,
                           &ctx.params.TurnMove, &ctx.params.Output, &ctx.params.AverageTable}) {
            *flag = 'N';
        }
        ctx.params.ReportIntervalBegin = 3;
        ctx.params.ReportIntervalEnd = 5;
        ctx.run.DynamicRun = true;
    }
    // Every file these helpers touch is in the reports folder of the scratch project.
    void Write(const std::string& name, const std::vector<std::string>& lines) {
        p.Write(p.reports(), name, ScratchProject::Lines(lines));
    }
    std::string Read(const std::string& name) const { return p.Read(p.reports(), name); }
    bool Has(const std::string& name) const { return p.Exists(p.reports(), name); }
};

// Pads a label to the 30 characters of the label column, so text must not be longer than 30
// characters.
std::string Label(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

// MOE reports of intervals 1 and 3 to 5 are written, and the merge sums report intervals 3 to 5
// only; interval 1 holds zeros. Freeway, for example: 3 × 1000 VDT, and 3 × 1200 minutes = 60 h,
// so speed 50.
TEST(PeriodMOE, RowsConnectorsClassesAndEmissionsOfTheReportIntervals) {
    Period t;
    t.ctx.params.ClassList[2] = 'T';
    t.ctx.params.PollutantName[1] = "HC";
    EmissionState& e = t.ctx.model.emissions;
    e.PollutantInUse[1][1] = true;
    for (int k : {1, 3, 4, 5}) {
        ClassTotals distance{}, minutes{};
        if (k != 1) {
            distance[0] = 1000, minutes[0] = 1200;  // 20 h a report interval
            distance[4] = 10, minutes[4] = k == 5 ? 60 * 1e12 : 60;  // 1e12 h: the label only, which adds nothing
        }
        if (k == 3 || k == 4) {
            distance[2] = 3e9, minutes[2] = 60 * 1e9;   // 2e9 h in all: no decimals
            distance[3] = 5, minutes[3] = 60 * 6e11;    // 1.2e12 h in all: the label alone
        }
        // Vehicle class T (slot 2) carries 300 street VDT and 10 connector VDT in each report
        // interval, so the period shows 900 and 30.
        e.ClassStreetVDT[2] = k == 1 ? 0 : 300;
        e.ClassConnectorVDT[2] = k == 1 ? 0 : 10;
        // HC of slot 1, in use for class 1, adds 4000 in each report interval: 12000 for the
        // period.
        e.Emissions[1][1] = k == 1 ? 0 : 4000;
        // The Connector line comes from 100 and 300: 3 × 100 VDT, and 3 × 300 minutes = 15 h, so
        // speed 20.
        WriteMOEReport(t.ctx, distance, minutes, k == 1 ? 0 : 100, k == 1 ? 0 : 300, k);
    }
    // Set away from the sum, so the checks after the merge show it takes the class VDT from the
    // files and stores it.
    e.ClassStreetVDT[2] = 7;
    MergeMOEReports(t.ctx);
    // Collector shows 20 and 2 h: only intervals 3 and 4 count, because interval 5's line is its
    // label alone. Minor, at 1.2e12 h, is printed as the label alone.
    EXPECT_EQ(t.Read("MOE.txt"), ScratchProject::Lines({
                                     "MOEs",
                                     "",
                                     "   Class          VDT           VHT      Speed ",
                                     "",
                                     "Freeway           3000.000        60.000   50.00",
                                     "Expressway           0.000         0.000    0.00",
                                     "Major       6000000000.000    2000000000    3.00",
                                     "Minor       ",
                                     "Collector           20.000         2.000   10.00",
                                     "Local                0.000         0.000    0.00",
                                     "Other                0.000         0.000    0.00",
                                     "User A               0.000         0.000    0.00",
                                     "User B               0.000         0.000    0.00",
                                     "User C               0.000         0.000    0.00",
                                     "User D               0.000         0.000    0.00",
                                     "User P               0.000         0.000    0.00",
                                     "User Q               0.000         0.000    0.00",
                                     "User R               0.000         0.000    0.00",
                                     "Connector          300.000        15.000   20.00",
                                     "",
                                     "               Street VDT   Connect VDT ",
                                     "",
                                     "Veh Class T        900.000        30.000",
                                     "",
                                     "HC 1              12000",
                                 }));
    // The merge leaves the period sums in the emission state, replacing the 7 set above.
    EXPECT_DOUBLE_EQ(e.ClassStreetVDT[2], 900);
    EXPECT_DOUBLE_EQ(e.ClassConnectorVDT[2], 30);
}

// Labelled link tables of intervals 1 and 3..5: interval 1 gives headings and labels.
void WriteLinkTables(Period& t, const std::string& stem) {
    // Interval 1 supplies the four heading lines and the row labels. Its numbers are not part of
    // the period's sums, since interval 1 is outside the report range.
    t.Write(stem + "1.txt", {"HEADING OF INTERVAL 1", "", "columns", "", Label("Main St") + "  1.0  2.0",
                             Label("Elm St") + "  1.0  2.0"});
    // Intervals 3 to 5 carry other headings and labels, which the merge does not show; Elm's line
    // has a third number.
    for (int k = 3; k <= 5; ++k) {
        t.Write(stem + std::to_string(k) + ".txt",
                {"HEADING " + std::to_string(k), "", "columns", "", Label("Main " + std::to_string(k)) + " 10.25 100",
                 Label("Elm") + " " + std::to_string(k) + " 0.5 99"});
    }
}

// Main St: 3 × 10.25 = 30.75, printed as 30.8, and 3 × 100 = 300.0. Elm St: 3 + 4 + 5 = 12.0 and 3
// × 0.5 = 1.5. Elm's third number, 99, is not in the period file.
TEST(PeriodTables, LinkTablesSumTheReportIntervalsUnderTheLabelsOfIntervalOne) {
    Period t;
    WriteLinkTables(t, "LinkVols");
    MergeLinkVolumeTables(t.ctx, "LinkVols");
    EXPECT_EQ(t.Read("LinkVols.txt"), ScratchProject::Lines({
                                          "HEADING OF INTERVAL 1",
                                          "",
                                          "columns",
                                          "",
                                          Label("Main St") + "        30.8       300.0",
                                          Label("Elm St") + "        12.0         1.5",
                                      }));
}

// The headings and label come from interval 1, and the blank headings of intervals 3 to 5 are
// ignored. The three values are summed: 3 × 1, 3 × 2 and 3 × 3.04 = 9.12, printed as 9.1.
TEST(PeriodTables, TripTablesHaveThreeValuesARow) {
    Period t;
    t.Write("VehTrips1.txt", {"T", "", "c", "", Label("Zone 1") + " 0 0 0"});
    for (int k = 3; k <= 5; ++k) t.Write("VehTrips" + std::to_string(k) + ".txt", {"", "", "", "", Label("") + " 1 2 3.04"});
    MergeTripTables(t.ctx, "VehTrips");
    EXPECT_EQ(t.Read("VehTrips.txt"), ScratchProject::Lines({"T", "", "c", "", Label("Zone 1") +
                                                             "         3.0         6.0         9.1"}));
}

// The merge that gives up writes no period file and leaves a file of that name
// that it did not write (an earlier run's, or a planner's) as it stands.
TEST(PeriodTables, AMissingIntervalFileWritesNoPeriodFileAndTheLaterStepsRun) {
    // Interval 4's trip table is missing; the trip-table merge gives up, but the run is not
    // stopped and the link table and time ratios are still written.
    Period t;
    ParameterStore& p = t.ctx.params;
    p.LinkVols = 'Y';
    p.VehTrips = 'Y';
    p.VHTClasses = 'Y';  // a later step: the time ratios
    WriteLinkTables(t, "LinkVols");
    for (int k : {1, 3, 5}) t.Write("VehTrips" + std::to_string(k) + ".txt", {"", "", "", "", Label("z") + " 1 2 3"});
    t.Write("VehTrips.txt", {"an earlier run's period file"});
    // Row 10, column 0 holds 1.5 and row 100, column 13 holds 2 in each interval. Over three
    // report intervals they sum to 4.5 on the "1.0- 1.1" line and 6.0 at the end of the "10.0+"
    // line.
    TimeRatioTable table{};
    table[10][0] = 1.5;
    table[100][13] = 2;
    for (int k : {1, 3, 4, 5}) WriteTimeRatioReport(t.ctx, table, k);
    MergeIntervalOutputs(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped());
    // The earlier period file is kept byte for byte, with the CRLF the scratch writer added.
    EXPECT_EQ(t.Read("VehTrips.txt"), "an earlier run's period file\r\n");
    EXPECT_TRUE(t.Has("LinkVols.txt"));
    const std::string ratios = t.Read("TRatios.txt");
    // 91 rows of an 8-character label and 14 sums in 13.1 after the 4 heading lines.
    EXPECT_EQ(std::count(ratios.begin(), ratios.end(), '\n'), 95);
    EXPECT_NE(ratios.find("\r\n1.0- 1.1          4.5          0.0          0.0"), std::string::npos) << ratios;
    EXPECT_NE(ratios.find("\r\n10.0+             0.0"), std::string::npos);
    // The last 15 characters are the last sum, 6.0 in a 13-character field, and the CRLF.
    EXPECT_EQ(ratios.substr(ratios.size() - 15), "          6.0\r\n");
}

// Where a trip-table merge gives up (an interval file missing, or the interval-1
// file that gives the headings cut short), a file of the period's name that the
// merge did not write stays as it was.
TEST(PeriodTables, AMergeThatGivesUpLeavesAFileOfThePeriodsNameAsItWas) {
    // Each case names the trip-table files it writes and the lines of the interval-1 file.
    struct Case {
        const char* what;
        std::vector<int> intervals;
        std::vector<std::string> first;  // the interval-1 file
    };
    const std::vector<std::string> whole = {"T", "", "c", "", Label("Zone 1") + " 0 0 0"};
    const Case cases[] = {
        {"interval 4 missing", {1, 3, 5}, whole},
        {"headings cut short", {1, 3, 4, 5}, {"T", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Period t;
        for (int k : c.intervals) {
            const std::vector<std::string> lines = {"", "", "", "", Label("") + " 1 2 3"};
            t.Write("WalkTrip" + std::to_string(k) + ".txt", k == 1 ? c.first : lines);
        }
        t.Write("WalkTrip.txt", {"a planner's own"});
        MergeTripTables(t.ctx, "WalkTrip");
        EXPECT_FALSE(t.ctx.Stopped());
        EXPECT_EQ(t.Read("WalkTrip.txt"), "a planner's own\r\n");
        // Giving up leaves no work file behind.
        EXPECT_FALSE(t.Has("WorkFile.txt"));
    }
}

// An OD-row table of `zones` zones whose every value is `value`.
void WriteTable(Period& t, const std::string& name, int zones, double value) {
    ODRowFile f;
    f.Create(t.ctx.outputs, t.p.reports() + name);
    std::vector<double> row(static_cast<std::size_t>(zones) + 1, value);
    for (int r = 1; r <= zones; ++r) f.WriteRow(row, r, RecordsPerRowFor(zones), zones);
    f.Close();
}

// Entries the read does not fill keep -1, so a short row shows in the values.
std::vector<double> TableRow(Period& t, const std::string& name, int zones, int r) {
    ODRowFile f;
    f.OpenReadOnly(t.p.reports() + name);
    std::vector<double> row(static_cast<std::size_t>(zones) + 1, -1.0);
    f.ReadRow(row, r, RecordsPerRowFor(zones), zones);
    return row;
}

// With labelled files off, LinkVols.txt is not written although its switch is on; MOE.txt and the
// averaged Table.bin are.
TEST(PeriodTables, WithLabelFilesOffOnlyTheMOEAndTheAveragedTable) {
    Period t;
    ParameterStore& p = t.ctx.params;
    p.LabelFiles = 'N';
    p.LinkVols = 'Y';
    p.AverageTable = 'Y';
    p.EquilibriumIter = 2;
    t.ctx.run.RemainingPasses = 0;
    // 61 averaged zones while the network has 60: rows of 61 values, 61 rows.
    t.ctx.model.network.ZoneCount = 60;
    t.ctx.model.odRows.AveragedZoneCount = 61;
    // 16777216 is 2^24; adding the 1s of intervals 4 and 5 cannot change it in single precision,
    // as the comment below traces.
    WriteTable(t, "table3.bin", 61, 16777216);
    WriteTable(t, "table4.bin", 61, 1);
    WriteTable(t, "table5.bin", 61, 1);
    WriteLinkTables(t, "LinkVols");
    for (int k : {1, 3, 4, 5}) WriteMOEReport(t.ctx, ClassTotals{}, ClassTotals{}, 0, 0, k);
    MergeIntervalOutputs(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped());
    EXPECT_TRUE(t.Has("MOE.txt"));
    EXPECT_FALSE(t.Has("LinkVols.txt"));
    // Two 240-byte records a row.
    EXPECT_EQ(t.Read("Table.bin").size(), 61u * 2 * 240);
    // Rounded to single after each addition, as a running total file would be:
    // 16777216 + 1 is 16777216 in single precision, twice.
    const std::vector<double> last = TableRow(t, "Table.bin", 61, 61);
    // The first and the last column of the last row both stay at 16777216.
    EXPECT_EQ(last[1], 16777216);
    EXPECT_EQ(last[61], 16777216);
    EXPECT_FALSE(t.Has("worktable.bin"));
}

// Interval 4's table is missing among 3 to 5. This merge throws FileError instead of stopping the
// run, and leaves the earlier Table.bin and no work table.
TEST(PeriodTables, AMissingIntervalTableIsAFileErrorAndLeavesNoPeriodTable) {
    Period t;
    t.ctx.model.odRows.AveragedZoneCount = 3;
    WriteTable(t, "table3.bin", 3, 1);
    WriteTable(t, "table5.bin", 3, 1);
    t.Write("Table.bin", {"an earlier table"});
    EXPECT_THROW(MergeTableFiles(t.ctx), FileError);
    EXPECT_FALSE(t.Has("worktable.bin"));
    EXPECT_EQ(t.Read("Table.bin"), "an earlier table\r\n");
}

// With report intervals 3 to 3 nothing is summed: the link table is reformatted under interval 1's
// headings and labels, the averaged table is copied and the movement report is renamed.
TEST(PeriodTables, ASingleReportIntervalReformatsCopiesAndRenames) {
    Period t;
    ParameterStore& p = t.ctx.params;
    p.ReportIntervalBegin = p.ReportIntervalEnd = 3;
    WriteLinkTables(t, "LinkVols");
    MergeLinkVolumeTables(t.ctx, "LinkVols");
    // Interval 3's values reprinted: 10.25 as 10.2, 100 as 100.0, and Elm's 3 and 0.5; its third
    // number, 99, is left out as in the sums.
    EXPECT_EQ(t.Read("LinkVols.txt"), ScratchProject::Lines({"HEADING OF INTERVAL 1", "", "columns", "",
                                                             Label("Main St") + "        10.2       100.0",
                                                             Label("Elm St") + "         3.0         0.5"}));
    t.ctx.model.odRows.AveragedZoneCount = 2;
    WriteTable(t, "table3.bin", 2, 0.1);
    MergeTableFiles(t.ctx);
    EXPECT_EQ(t.Read("Table.bin"), t.Read("table3.bin"));
    t.Write("Movement3.txt", {"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: 5  Link: Main",
                              "Lefts/Us:          1.0  Throughs/Others:          2.0  Rights:          3.0"});
    const std::string movements = t.Read("Movement3.txt");
    t.Write("Movement.txt", {"an earlier run's"});
    MergeMovementReports(t.ctx);
    // The rename replaces the earlier Movement.txt with interval 3's text unchanged and removes
    // Movement3.txt.
    EXPECT_EQ(t.Read("Movement.txt"), movements);
    EXPECT_FALSE(t.Has("Movement3.txt"));
}

// A district report of 8 districts (two column groups) as the labelled writer
// lays it out; the value of district row d, column j in interval k is k + d / 10 + j.
std::vector<std::string> DistrictReport(int k) {
    std::vector<std::string> lines = {"DISTRICT REPORT " + std::to_string(k), ""};
    lines.push_back("Group A");
    for (int j = 1; j <= 7; ++j) lines.push_back("  " + std::to_string(j) + " District " + std::to_string(j));
    lines.push_back("");
    lines.push_back("Group B");
    lines.push_back("  1 District 8");
    lines.push_back("");
    // For example interval 3, district 2, column 5 gives 3 + 0.2 + 5 = 8.2, printed as "%12.1f".
    auto value = [&](int d, int j) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%12.1f", k + d / 10.0 + j);
        return std::string(buffer);
    };
    for (int d = 1; d <= 8; ++d) {
        lines.push_back("District " + std::to_string(d) + " of interval " + std::to_string(k));
        std::string a = "  A  ";
        for (int j = 1; j <= 7; ++j) a += value(d, j);
        lines.push_back(a);
        lines.push_back("  B  " + value(d, 8));
        lines.push_back("");
    }
    return lines;
}

// The headings are copied from the last report interval, 5, unlike the link tables, which take
// interval 1's. Each sum over 3 to 5 is 12 + 3d/10 + 3j; group B's column 8 gives 12 + 3d/10 + 24.
TEST(PeriodDistricts, EightDistrictsGiveThirteenHeadingLinesAndRowsOfTwoCopiedAndTwoDataLines) {
    Period t;
    t.ctx.model.network.NetworkDistrictCount = 8;
    for (int k = 3; k <= 5; ++k) t.Write("District" + std::to_string(k) + ".txt", DistrictReport(k));
    MergeDistrictTables(t.ctx);
    const std::vector<std::string> in = DistrictReport(5);
    std::vector<std::string> expected(in.begin(), in.begin() + 13);  // the last interval's heading lines
    for (int d = 1; d <= 8; ++d) {
        // Two copied lines: the empty line that ends the previous row (or the
        // headings), and the row's label; then the two groups summed in 12.1.
        expected.push_back(in[static_cast<std::size_t>(13 + 4 * (d - 1))]);
        expected.push_back(in[static_cast<std::size_t>(14 + 4 * (d - 1))]);
        std::string a = "  A  ";
        char buffer[32];
        for (int j = 1; j <= 7; ++j) {
            std::snprintf(buffer, sizeof buffer, "%12.1f", 12 + 3 * (d / 10.0) + 3 * j);
            a += buffer;
        }
        expected.push_back(a);
        std::snprintf(buffer, sizeof buffer, "%12.1f", 12 + 3 * (d / 10.0) + 24);
        expected.push_back(std::string("  B  ") + buffer);
    }
    EXPECT_EQ(t.Read("District.txt"), ScratchProject::Lines(expected));
    // Row 1 by hand: 3.1 + 1, 4.1 + 1 and 5.1 + 1.
    EXPECT_NE(t.Read("District.txt").find("District 1 of interval 5\r\n  A          15.3        18.3"),
              std::string::npos);
}

// With no District files at all, the merge writes nothing and the earlier District.txt is gone
// afterwards. With only interval 4's file present, it throws FileError.
TEST(PeriodDistricts, WithoutDistrictTablesThereIsNothingToMerge) {
    Period t;
    t.ctx.model.network.NetworkDistrictCount = 8;
    t.Write("District.txt", {"an earlier run's"});
    MergeDistrictTables(t.ctx);
    EXPECT_FALSE(t.Has("District.txt"));
    t.Write("District4.txt", DistrictReport(4));
    EXPECT_THROW(MergeDistrictTables(t.ctx), FileError);
}

// The labels of the three volumes follow LeftHand. The first two volumes sum to 3 + 4 + 5 = 12.0.
// The third of the first node sums to 13.5 + 14.5 + 15.5 = 43.5.
TEST(PeriodMovements, PairsSummedWithTheLabelsOfEitherHand) {
    struct Case {
        char leftHand;
        std::string first, second, third;
    };
    for (const Case& c : {Case{'N', "Lefts/Us: ", "  Throughs/Others: ", "  Rights: "},
                          Case{'Y', "Rights/Us: ", "  Throughs/Others: ", "  Lefts: "}}) {
        Period t;
        t.ctx.params.LeftHand = c.leftHand;
        for (int k = 3; k <= 5; ++k) {
            // Nine blanks and "k.0" make 12 characters, the width the period sums are printed in.
            const std::string v = "         " + std::to_string(k) + ".0";
            t.Write("Movement" + std::to_string(k) + ".txt",
                    {"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: Main & 2nd  Link: Main",
                     c.first + v + c.second + v + c.third + "        1" + std::to_string(k) + ".5",
                     "Unnamed Node: 7  Link: Elm", c.first + v + c.second + v + c.third + v});
        }
        MergeMovementReports(t.ctx);
        EXPECT_EQ(t.Read("Movement.txt"),
                  ScratchProject::Lines({"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: Main & 2nd  Link: Main",
                                         c.first + "        12.0" + c.second + "        12.0" + c.third + "        43.5",
                                         "Unnamed Node: 7  Link: Elm",
                                         c.first + "        12.0" + c.second + "        12.0" + c.third + "        12.0"}))
            << c.leftHand;
        // No work file remains after the merge.
        EXPECT_FALSE(t.Has("Workfile.txt"));
    }
}

// Interval 5's file ends after its node line, before the volumes. The merge throws FileError and
// writes no Movement.txt.
TEST(PeriodMovements, AShortIntervalFileIsAFileErrorAndLeavesNoPeriodFile) {
    Period t;
    for (int k = 3; k <= 5; ++k) {
        t.Write("Movement" + std::to_string(k) + ".txt",
                {"C", "", "Node: 5  Link: Main", "Lefts/Us:          1.0  Throughs/Others:          2.0  Rights:          3.0"});
    }
    t.Write("Movement5.txt", {"C", "", "Node: 5  Link: Main"});
    EXPECT_THROW(MergeMovementReports(t.ctx), FileError);
    EXPECT_FALSE(t.Has("Movement.txt"));
}

// A labelled turning-movement line: from-link label, three blanks, to-link label, volume.
std::string Move(const std::string& from, const std::string& to, double volume) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%10.1f", volume);
    return Label(from) + "   " + Label(to) + buffer;
}

// The four heading lines every well-formed turning-movement file begins with.
const std::vector<std::string> kMoveHeading = {"TURNING MOVEMENTS", "", "From  To  Volume", ""};

std::vector<std::string> MoveFile(std::vector<std::string> lines) {
    lines.insert(lines.begin(), kMoveHeading.begin(), kMoveHeading.end());
    return lines;
}

// Movements are matched across intervals by their labelled from and to text. Main to 1st sums 10 +
// 20, and the others appear once, listed in the order first seen. Class slot 2, 'T', gives the
// TurnMoveT file names.
TEST(PeriodTurnMovements, MovementsMatchedByTheirLabelledText) {
    Period t;
    t.ctx.params.ClassList[2] = 'T';
    t.Write("TurnMoveT1.txt", MoveFile({}));
    t.Write("TurnMoveT3.txt", MoveFile({Move("Main", "1st", 10), Move("Main", "2nd", 1)}));
    t.Write("TurnMoveT4.txt", MoveFile({Move("Main", "1st", 20), Move("Elm", "1st", 5)}));
    t.Write("TurnMoveT5.txt", {""});  // an empty first line adds nothing
    t.Write("TurnMoveT.txt", {"an earlier run's"});
    MergeTurnMovements(t.ctx, 2);
    EXPECT_EQ(t.Read("TurnMoveT.txt"),
              ScratchProject::Lines(MoveFile({Move("Main", "1st", 30), Move("Main", "2nd", 1), Move("Elm", "1st", 5)})));
    t.Write("TurnMoveT5.txt", MoveFile({Move("Main", "1st", 30)}));
    // Interval 5 now carries Main to 1st 30, so the merge run again gives 10 + 20 + 30 = 60 and
    // replaces the period file it wrote before.
    MergeTurnMovements(t.ctx, 2);
    EXPECT_NE(t.Read("TurnMoveT.txt").find(Move("Main", "1st", 60)), std::string::npos);
}

TEST(PeriodTurnMovements, EachBadFileStopsTheMergeWithItsMessage) {
    // One case holds interval 4's lines, whether that file is left out, and the message it must
    // produce.
    struct Case {
        std::vector<std::string> interval4;
        bool missing;
        std::string message;
    };
    // In turn: a missing interval file; a first line other than "TURNING MOVEMENTS"; and a file
    // whose warning line says movements were omitted.
    const std::vector<Case> cases = {
        {{}, true, "Cannot find WORKMOVE.TXT; TURNMOVE.TXT not updated!"},
        {{"TURNING VOLUMES", "", "", "", Move("a", "b", 1)}, false, "Incompatible formats; TURNMOVE.TXT not updated!"},
        {MoveFile({Move("a", "b", 1), "Warning:  some turn movements have been omitted."}), false,
         "Missing movements; TURNMOVE.TXT not updated!"},
    };
    for (const Case& c : cases) {
        Period t;
        t.Write("TurnMove1.txt", MoveFile({}));
        t.Write("TurnMove3.txt", MoveFile({Move("a", "b", 1)}));
        if (!c.missing) t.Write("TurnMove4.txt", c.interval4);
        t.Write("TurnMove5.txt", MoveFile({}));
        t.Write("TurnMove.txt", {"an earlier run's"});
        MergeTurnMovements(t.ctx, 1);
        EXPECT_TRUE(t.ctx.Stopped()) << c.message;
        EXPECT_NE(t.p.LastError().find(c.message), std::string::npos) << t.p.LastError();
        // Every failure removes the earlier TurnMove.txt and writes no new one.
        EXPECT_FALSE(t.Has("TurnMove.txt")) << c.message;
    }
    // The 10001st distinct movement.
    Period t;
    std::vector<std::string> many;
    // Moves 0 to 10000 have distinct from-labels: 10001 movements in one file, more than the merge
    // accepts.
    for (int m = 0; m <= 10000; ++m) many.push_back(Move("From " + std::to_string(m), "To", 1));
    t.Write("TurnMove1.txt", MoveFile({}));
    t.Write("TurnMove3.txt", MoveFile(many));
    // With the report range 3 to 3, only the file of many movements is read.
    t.ctx.params.ReportIntervalEnd = 3;
    MergeTurnMovements(t.ctx, 1);
    EXPECT_NE(t.p.LastError().find("Too many movements; TURNMOVE.TXT not updated!"), std::string::npos);
}

// One interval's loaded network: a centroid of type 6 with its trips on lines 7 and
// 10, a one-way link, an idle one-way link, a two-way link and a link from A-node 0.
struct Interval {
    // Each field is one interval's attribute value on the network built by LoadedNetwork.
    double trips7, trips10;
    double time, volume;                        // "One way"
    double idleTime;                            // "Idle", no volume
    double timeAB, timeBA, volumeAB, volumeBA;  // "Two way"
};

fixture::Network LoadedNetwork(const std::string& tag, const Interval& i) {
    using fixture::Values;
    fixture::Network net;
    net.tag = tag;
    fixture::UsePlainClasses(net);
    net.nodes = {
        {1, 0, 0, 6, Values({1, 2, 3, 4, 5, 6, i.trips7, 8, 9, i.trips10}), "Zone", 0, 0},
        {2, 100, 0, 1, Values({0}), "West", 0, 0},
        {3, 200, 0, 1, Values({0}), "East", 0, 0},
    };
    net.links = {
        {2, 3, 1, Values({11, 1, i.time, 0, i.volume}), "One way", {{150, 10, 1, 2}}},
        {3, 2, 1, Values({11, 1, i.idleTime, 0, 0}), "Idle", {}},
        {2, 3, 2, Values({11, 1, i.timeAB, i.timeBA, 0, i.volumeAB, i.volumeBA}), "Two way", {}},
        {0, 3, 1, Values({11, 1, i.time, 0, i.volume}), "From nowhere", {}},
    };
    if (net.Version() < 6) net.links[0].shapes.clear();  // no shape points before version 1.06
    return net;
}

// The `count` lines after the line `label` of a network text.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& label, int count) {
    // The label must be a whole line with a CRLF on each side; otherwise a single "no label" entry
    // makes the comparison fail with a readable value.
    const std::size_t at = text.find("\r\n" + label + "\r\n");
    if (at == std::string::npos) return {"no " + label};
    std::vector<std::string> lines;
    // Skips the CRLF before the label, the label and the CRLF after it.
    std::size_t from = at + label.size() + 4;
    for (int n = 0; n < count; ++n) {
        const std::size_t end = text.find("\r\n", from);
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The line before the line `label` (a record's header line).
std::string HeaderOf(const std::string& text, const std::string& label) {
    const std::size_t at = text.find("\r\n" + label + "\r\n");
    if (at == std::string::npos) return "no " + label;
    // Finds the CRLF ending the line before the label line, so the label must not be on the first
    // or second line.
    const std::size_t start = text.rfind("\r\n", at - 1);
    return text.substr(start + 2, at - start - 2);
}

// For example, One way: (2 × 100 + 4 × 300 + 9 × 0) / 400 = 3.5 min on 400 vehicles. Two way B to
// A: only interval 4 has volume, so 8.0 on 50.
const Interval kThird{1, 10, 2.0, 100, 2.0, 2.0, 6.0, 100, 0};
const Interval kFourth{2, 20, 4.0, 300, 4.0, 4.0, 8.0, 300, 50};
const Interval kFifth{4, 40, 9.0, 0, 9.0, 9.0, 9.0, 0, 0};

void WriteNetworks(Period& t, const std::string& stem, const std::string& tag) {
    LoadedNetwork(tag, kThird).WriteTo(t.p.reports() + stem + "3.DTA");
    LoadedNetwork(tag, kFourth).WriteTo(t.p.reports() + stem + "4.DTA");
    LoadedNetwork(tag, kFifth).WriteTo(t.p.reports() + stem + "5.DTA");
}

TEST(PeriodNetworks, TimesWeightedByVolumeAndVolumesSummed) {
    Period t;
    WriteNetworks(t, "Output", "Vux 1.09");
    // The earlier run's Output.DTA is replaced by the merged network.
    t.Write("Output.DTA", {"an earlier run's"});
    MergeOutputNetworks(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string text = t.Read("Output.DTA");
    // 2.0 min with 100 vehicles, 4.0 with 300, then no vehicles: 3.5 min and 400.
    EXPECT_EQ(LinesAfter(text, "One way", 6),
              (std::vector<std::string>{"11", " 1.00000000000000E+0000", " 3.50000000000000E+0000", "0.0",
                                        " 4.00000000000000E+0002", "150 10 1 2"}));
    // No volume in any interval: the first interval's time, and "0.0".
    EXPECT_EQ(LinesAfter(text, "Idle", 5), (std::vector<std::string>{"11", " 1.00000000000000E+0000",
                                                                     " 2.00000000000000E+0000", "0.0", "0.0"}));
    // Each direction by its own volumes: A to B (100 x 2 + 300 x 4) / 400, B to A 8.0 on 50.
    EXPECT_EQ(LinesAfter(text, "Two way", 7),
              (std::vector<std::string>{"11", " 1.00000000000000E+0000", " 3.50000000000000E+0000",
                                        " 8.00000000000000E+0000", "0.0", " 4.00000000000000E+0002",
                                        " 5.00000000000000E+0001"}));
    // A link from A-node 0 is copied as it stands.
    EXPECT_EQ(LinesAfter(text, "From nowhere", 5), (std::vector<std::string>{"11", "1", "2", "0", "100"}));
    EXPECT_EQ(HeaderOf(text, "One way"), "1 100 0 200 0 1 2 3 5 1");
    // Neither layout flag: the centroid's trips on line 7 (1 + 2 + 4), line 10 copied.
    EXPECT_EQ(LinesAfter(text, "Zone", 10)[6], " 7.00000000000000E+0000");
    EXPECT_EQ(LinesAfter(text, "Zone", 10)[9], "10");
    EXPECT_FALSE(t.Has("Workfile.DTA"));
}

TEST(PeriodNetworks, CentroidTripsLineFollowsTheLayoutFlags) {
    struct Case {
        bool linkExtended, zoneExtended;
        std::size_t line;  // 0-based attribute line of the trips
    };
    for (const Case& c : {Case{true, false, 9}, Case{false, true, 8}, Case{false, false, 6}}) {
        Period t;
        t.ctx.model.network.LinkClassExtended = c.linkExtended;
        t.ctx.model.network.ZoneClassExtended = c.zoneExtended;
        t.ctx.params.ReportIntervalEnd = 4;
        WriteNetworks(t, "Output", "Vux 1.09");
        MergeOutputNetworks(t.ctx);
        const std::vector<std::string> zone = LinesAfter(t.Read("Output.DTA"), "Zone", 10);
        for (std::size_t l = 0; l < zone.size(); ++l) {
            const bool summed = l == c.line;
            const std::string first = l == 6 ? "1" : l == 9 ? "10" : std::to_string(l + 1);
            const std::string sum = l == 9 ? " 3.00000000000000E+0001" : l == 6 ? " 3.00000000000000E+0000"
                                                                            : " 2.00000000000000E+0000";
            EXPECT_EQ(zone[l], summed ? (l == 8 ? " 1.80000000000000E+0001" : sum) : first) << c.line << " " << l;
        }
    }
}

// The links of types 3, 6 and 7 carry a volume each way, which is not weighed:
// each direction is summed apart, A to B from the A-to-B volumes alone.
TEST(PeriodNetworks, EachDirectionIsSummedApart) {
    using fixture::Values;
    Period t;
    // Builds interval k's network, each direction's value a multiple of k: the connector has k and
    // 10k, the type-6 link 2k and 20k, and the type-7 link 3k and 30k.
    const auto network = [](double k) {
        fixture::Network net;
        net.tag = "Vux 1.09";
        fixture::UsePlainClasses(net);
        net.nodes = {{1, 0, 0, 1, Values({0}), "West", 0, 0}, {2, 100, 0, 1, Values({0}), "East", 0, 0}};
        net.links = {
            {1, 2, 3, Values({0, 60, 3, 3, 0, k, 10 * k}), "Connector", {}},
            {1, 2, 6, {"1S3MS3  ", fixture::Num(2 * k), fixture::Num(20 * k)}, "Two dummies", {}},
            {2, 1, 7, Values({1, 3 * k, 30 * k}), "Type seven", {}},
        };
        return net;
    };
    for (int k = 3; k <= 5; ++k) network(k).WriteTo(t.p.reports() + "Output" + std::to_string(k) + ".DTA");
    MergeOutputNetworks(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string text = t.Read("Output.DTA");
    // 3 + 4 + 5 = 12 times the link's A-to-B factor, and 10 times that B to A.
    EXPECT_EQ(LinesAfter(text, "Connector", 7)[5], " 1.2000000E+0001");
    EXPECT_EQ(LinesAfter(text, "Connector", 7)[6], " 1.2000000E+0002");
    // The text code of the type-6 link is kept; 2 × 12 = 24 and 20 × 12 = 240.
    EXPECT_EQ(LinesAfter(text, "Two dummies", 3),
              (std::vector<std::string>{"1S3MS3  ", " 2.4000000E+0001", " 2.4000000E+0002"}));
    EXPECT_EQ(LinesAfter(text, "Type seven", 3),
              (std::vector<std::string>{"1", " 3.6000000E+0001", " 3.6000000E+0002"}));
}

// A value of a zone that the centroid class holds as a text code is no trips,
// also where the code is of digits and reads as a number: the zone's record of
// the period is the first report interval's, code and all.
TEST(PeriodNetworks, AZoneCodeOfDigitsIsKeptAsTheFirstIntervalHasIt) {
    Period t;
    t.ctx.model.network.LinkClassExtended = true;  // a type-6 zone's trips on line 10 ...
    t.ctx.model.network.ZoneAttributeWidths[10] = 8;  // ... where the centroid class has a code
    for (int k = 3; k <= 5; ++k) {
        fixture::Network net = LoadedNetwork("Vux 1.09", k == 3 ? kThird : k == 4 ? kFourth : kFifth);
        net.nodes[0].values[9] = "11111111";
        net.WriteTo(t.p.reports() + "Output" + std::to_string(k) + ".DTA");
    }
    const std::string first = t.Read("Output3.DTA");
    MergeOutputNetworks(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // Nothing is summed: the merged zone record equals interval 3's, and the code stays "11111111"
    // rather than a sum.
    EXPECT_EQ(LinesAfter(t.Read("Output.DTA"), "Zone", 10), LinesAfter(first, "Zone", 10));
    EXPECT_EQ(LinesAfter(first, "Zone", 10)[9], "11111111");
}

TEST(PeriodNetworks, OldFormatsClassNetworksAndASingleInterval) {
    {
        // Version 1.05: five-character flags and no shape-point count.
        Period t;
        WriteNetworks(t, "Output", "Vux 1.05");
        MergeOutputNetworks(t.ctx);
        const std::string text = t.Read("Output.DTA");
        // Both headers come from the 1.05 layout: five-character flags and no shape-point count.
        EXPECT_EQ(HeaderOf(text, "One way"), " TRUE 100 0 200 0 1 2 3 5");
        EXPECT_EQ(HeaderOf(text, "Zone"), " TRUE 0 0 0 1 6 10");
        // The merged volume is still 400.
        EXPECT_EQ(LinesAfter(text, "One way", 5)[4], " 4.00000000000000E+0002");
    }
    {
        // A class network: only the volumes change, in the short form.
        Period t;
        // A class network keeps interval 3's times (2.0, and 6.0 B to A) and the centroid's "1",
        // and only its volumes change: 400 and 50, in the short form.
        WriteNetworks(t, "ClassVolsT", "Vux 1.09");
        MergeNamedNetworks(t.ctx, "ClassVolsT");
        const std::string text = t.Read("ClassVolsT.DTA");
        EXPECT_EQ(LinesAfter(text, "One way", 6),
                  (std::vector<std::string>{"11", " 1.00000000000000E+0000", " 2.00000000000000E+0000", "0.0",
                                            " 4.0000000E+0002", "150 10 1 2"}));
        EXPECT_EQ(LinesAfter(text, "Two way", 7)[3], " 6.00000000000000E+0000");
        EXPECT_EQ(LinesAfter(text, "Two way", 7)[6], " 5.0000000E+0001");
        EXPECT_EQ(LinesAfter(text, "Zone", 10)[6], "1");
    }
    {
        Period t;
        // One report interval: the merge renames Output4.DTA to Output.DTA unchanged.
        t.ctx.params.ReportIntervalBegin = t.ctx.params.ReportIntervalEnd = 4;
        WriteNetworks(t, "Output", "Vux 1.09");
        const std::string own = t.Read("Output4.DTA");
        MergeOutputNetworks(t.ctx);
        EXPECT_EQ(t.Read("Output.DTA"), own);
        EXPECT_FALSE(t.Has("Output4.DTA"));
    }
}

// With no interval network of the kind, nothing is merged, the run goes on, and the earlier
// SelectT.DTA is gone afterwards.
TEST(PeriodNetworks, AKindWithoutAnyIntervalNetworkIsNotMerged) {
    Period t;
    t.Write("SelectT.DTA", {"an earlier run's"});
    MergeNamedNetworks(t.ctx, "SelectT");
    EXPECT_FALSE(t.ctx.Stopped());
    EXPECT_FALSE(t.Has("SelectT.DTA"));
}

// A missing interval network stops the run, writes no Output.DTA and leaves no work file.
TEST(PeriodNetworks, AMissingIntervalNetworkStopsTheRunAndLeavesNoPeriodFile) {
    Period t;
    WriteNetworks(t, "Output", "Vux 1.09");
    std::remove((t.p.reports() + "Output5.DTA").c_str());
    MergeOutputNetworks(t.ctx);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_FALSE(t.Has("Output.DTA"));
    EXPECT_FALSE(t.Has("Workfile.DTA"));
}

// A labelled signal delay file of `rows` lane groups.
std::vector<std::string> SignalFile(int rows, double flowRatio) {
    std::vector<std::string> lines = {"SIGNALIZED INTERSECTION DELAY", "", "columns", ""};
    for (int r = 1; r <= rows; ++r) {
        lines.push_back("     5 LEFT     " + std::to_string(r) + " " + Label("Main St") +
                        "      12.5     30.000    " + (flowRatio == 0 ? "0.50000" : "0.123456") +
                        "     1800.0    0.80000");
    }
    return lines;
}

// Each report interval's rows become one block, and the blocks stand side by side. The second line
// gives each block its interval number and clock time: 07:00 for interval 2, then 15 minutes on
// for each later one. Interval 3 has 12 rows and the others 10, so there are 12 table rows: 16
// lines in all.
TEST(PeriodDelayTables, BlocksSideBySideWithClockLabelsAndFillers) {
    Period t;
    ParameterStore& p = t.ctx.params;
    p.ReportIntervalBegin = 2;
    p.ReportIntervalEnd = 4;
    p.IntervalMinutes = 15;
    t.ctx.model.network.ClockStartHour = 7;
    t.ctx.model.network.ClockStartMinute = 0;
    t.Write("Signal2.txt", SignalFile(10, 0.123456));
    t.Write("Signal3.txt", SignalFile(12, 0));
    t.Write("Signal4.txt", SignalFile(10, 0));
    // A two-way-stop file with headings and no rows, and one all-way row; the delay 3.1 is printed
    // with two decimals, as 3.10.
    const std::vector<std::string> allway = {"ALLWAY", "", "c", "", "     7      9 " + Label("Oak") + "       3.1    2.50000"};
    for (int k = 2; k <= 4; ++k) {
        t.Write("Someway" + std::to_string(k) + ".txt", {"SOMEWAY", "", "c", ""});
        t.Write("Allway" + std::to_string(k) + ".txt", allway);
    }
    WriteDelayTables(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string text = t.Read("Signal.txt");
    std::vector<std::string> lines;
    for (std::size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    ASSERT_EQ(lines.size(), 16u);
    // An empty signal block is nine empty cells, 8 TABs; one TAB more separates it from the next
    // block.
    const std::string tabs8(8, '\t');
    EXPECT_EQ(lines[0], "SIGNALIZED INTERSECTION DELAY");
    EXPECT_EQ(lines[1], "2\t07:00" + tabs8 + "3\t07:15" + tabs8 + "4\t07:30");
    const std::string heading = "Node\tGroup\tLink\tLink Name\tDelay\tGreen\tFlow Ratio\tS\tVC Ratio";
    EXPECT_EQ(lines[2], heading + "\t" + heading + "\t" + heading);
    EXPECT_EQ(lines[3], "");
    // Flow ratio 0.123456 with 4 decimals; trailing blanks of the name dropped.
    const std::string row1 = "5\tLEFT\t1\tMain St\t12.5\t30.000\t0.1235\t1800.0\t0.8000";
    EXPECT_EQ(lines[4], row1 + "\t5\tLEFT\t1\tMain St\t12.5\t30.000\t0.5000\t1800.0\t0.8000\t"
                              "5\tLEFT\t1\tMain St\t12.5\t30.000\t0.5000\t1800.0\t0.8000");
    // Rows 11 and 12: interval 2's empty block (8 TABs), interval 3's row, then the
    // separator and interval 4's empty block (9 TABs).
    EXPECT_EQ(lines[14], tabs8 + "\t5\tLEFT\t11\tMain St\t12.5\t30.000\t0.5000\t1800.0\t0.8000" + tabs8 + "\t");
    EXPECT_EQ(t.Read("Allway.txt"),
              ScratchProject::Lines({"ALLWAY", "2\t07:00\t\t\t\t3\t07:15\t\t\t\t4\t07:30",
                                     "Node\tLink\tLink Name\tDelay\tService\tNode\tLink\tLink Name\tDelay\tService\t"
                                     "Node\tLink\tLink Name\tDelay\tService",
                                     "", "7\t9\tOak\t3.10\t2.50000\t7\t9\tOak\t3.10\t2.50000\t7\t9\tOak\t3.10\t2.50000"}));
    EXPECT_FALSE(t.Has("WorkSignal.txt"));
}

// Without labels there are no headings and no link names: a signal block is seven cells, the link
// field 32000004 stays as a number, and 1 becomes "1.0" and 3 becomes "3.0000".
TEST(PeriodDelayTables, WithoutLabelsNoHeadingsAndSevenCellsASignalBlock) {
    Period t;
    ParameterStore& p = t.ctx.params;
    p.LabelFiles = 'N';
    p.ReportIntervalBegin = p.ReportIntervalEnd = 1;
    t.Write("Signal1.txt", {"5 32000004 12.5 30 0.5 1800 0.8", "6 7 1 2 3 4 5"});
    t.Write("Someway1.txt", {});
    t.Write("Allway1.txt", {"7 9 3.1 2.5"});
    WriteDelayTables(t.ctx);
    EXPECT_EQ(t.Read("Signal.txt"), ScratchProject::Lines({"5\t32000004\t12.5\t30.000\t0.5000\t1800.0\t0.8000",
                                                            "6\t7\t1.0\t2.000\t3.0000\t4.0\t5.0000"}));
    EXPECT_EQ(t.Read("Allway.txt"), ScratchProject::Lines({"7\t9\t3.10\t2.50000"}));
    // A missing input of a report interval is a file error of the run.
    std::remove((t.p.reports() + "Allway1.txt").c_str());
    // Allway1.txt was removed above, so this second call stops the run.
    WriteDelayTables(t.ctx);
    EXPECT_TRUE(t.ctx.Stopped());
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The files of intervals 1 and 3..5 of every kind the period merges read, with
// the switches of every merge on.
void LayOutEveryKind(Period& t, int begin, int end) {
    ParameterStore& p = t.ctx.params;
    p.ReportIntervalBegin = begin;
    p.ReportIntervalEnd = end;
    p.IntervalMinutes = 15;
    for (char* flag : {&p.LinkVols, &p.VehTrips, &p.District, &p.TurnMove, &p.Output, &p.AverageTable}) *flag = 'Y';
    p.EquilibriumIter = 2;
    t.ctx.run.RemainingPasses = 0;
    t.ctx.run.MovementsWritten = true;
    t.ctx.model.DelayDetailsWritten = true;
    t.ctx.model.network.NetworkDistrictCount = 8;
    t.ctx.model.odRows.AveragedZoneCount = 3;
    WriteLinkTables(t, "LinkVols");
    t.Write("VehTrips1.txt", {"T", "", "c", "", Label("Zone 1") + " 0 0 0"});
    t.Write("TurnMove1.txt", MoveFile({}));
    for (int k : {1, 3, 4, 5}) {
        ClassTotals distance{}, minutes{};
        // Interval k's MOE carries 100k VDT and 60k minutes on freeways, and k in each of the two
        // other totals.
        distance[0] = 100 * k, minutes[0] = 60 * k;
        WriteMOEReport(t.ctx, distance, minutes, k, k, k);
    }
    for (int k = 3; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        t.Write("VehTrips" + n + ".txt", {"", "", "", "", Label("") + " " + n + " 2 3.04"});
        t.Write("District" + n + ".txt", DistrictReport(k));
        t.Write("Movement" + n + ".txt", {"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: 5  Link: Main",
                                          "Lefts/Us:          " + n + ".0  Throughs/Others:          2.0  Rights:"
                                          "          3.0"});
        t.Write("TurnMove" + n + ".txt", MoveFile({Move("Main", "1st", 10 * k)}));
        t.Write("Signal" + n + ".txt", SignalFile(k, 0));
        t.Write("Someway" + n + ".txt", {"SOMEWAY", "", "c", ""});
        t.Write("Allway" + n + ".txt", {"ALLWAY", "", "c", ""});
        // The averaged table of interval k holds k / 10 in every cell.
        WriteTable(t, "table" + n + ".bin", 3, k / 10.0);
    }
    WriteNetworks(t, "Output", "Vux 1.09");
}

// Every file of the reports folder by name.
std::map<std::string, std::string> ReportsFiles(const Period& t) {
    // Maps each file name to its content, so two folders can be compared whole.
    std::map<std::string, std::string> files;
    for (const std::string& name : fixture::FileNames(t.p.reports())) files[name] = t.Read(name);
    return files;
}

// A begin after the end is an empty range of valid intervals: each period file is
// the file of interval ReportIntervalBegin, as a single report interval gives it
// (the networks and movement reports renamed, "Table.bin" a copy of that
// interval's table), and no merge stops the run.
TEST(PeriodFiles, AnEmptyReportRangeGivesEachPeriodFileTheFileOfItsFirstInterval) {
    // Each begin comes after its end. Each empty range is compared with the single range of its
    // begin interval, on two fresh projects laid out alike.
    for (const auto& [begin, end] : {std::pair{3, 2}, std::pair{4, 2}, std::pair{5, 3}}) {
        SCOPED_TRACE("ReportIntervalBegin " + std::to_string(begin) + ", ReportIntervalEnd " + std::to_string(end));
        Period empty, single;
        LayOutEveryKind(empty, begin, end);
        LayOutEveryKind(single, begin, begin);
        // Interval begin's table is read as laid out, before any merge, for the Table.bin check at
        // the end.
        const std::string table = empty.Read("table" + std::to_string(begin) + ".bin");
        // Both projects run the period merges and then the delay tables.
        for (Period* t : {&empty, &single}) {
            MergeIntervalOutputs(t->ctx);
            WriteDelayTables(t->ctx);
            ASSERT_FALSE(t->ctx.Stopped()) << t->p.LastError();
        }
        const std::map<std::string, std::string> files = ReportsFiles(empty);
        std::map<std::string, std::string> expected = ReportsFiles(single);
        // The turning movements of the interval take the period's name, as their merge
        // does for an empty range; a single report interval sums them into a new file.
        expected.erase("TurnMove" + std::to_string(begin) + ".txt");
        EXPECT_EQ(files, expected);
        // Every period file of these kinds must exist after an empty range.
        for (const char* period : {"MOE.txt", "Table.bin", "LinkVols.txt", "VehTrips.txt", "District.txt",
                                   "Movement.txt", "TurnMove.txt", "Output.DTA", "Signal.txt"}) {
            EXPECT_TRUE(files.count(period)) << period;
        }
        EXPECT_EQ(empty.Read("Table.bin"), table);
    }
}

}  // namespace
}  // namespace kez
