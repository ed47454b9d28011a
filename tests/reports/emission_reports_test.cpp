// Emission-factor tables, link emissions, and the MOE and time-ratio reports.
#include <gtest/gtest.h>

#include <cstdio>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

struct Emissions {
    ScratchProject p;
    Context& ctx = p.ctx;
    Emissions() {
        SetParameterDefaults(ctx.params);
        ctx.params.ClassList.fill('-');
        ctx.params.PollutantName[1] = "Index 1";
        ctx.params.PollutantName[2] = "NOx";
    }
    // A table of `lines` speeds: pollutant 1 at speed n is n, pollutant 2 is 2n.
    void Table(const std::string& name, int lines) {
        std::string text;
        for (int n = 0; n < lines; ++n) text += std::to_string(n) + " " + std::to_string(2 * n) + "\r\n";
        p.Write(p.project(), name, text);
    }
    double E(int pollutant, int vehicleClass) const {
        return ctx.model.emissions.Emissions[static_cast<std::size_t>(pollutant)][static_cast<std::size_t>(vehicleClass)];
    }
};

TEST(EmissionFactors, SpeedLinesRoundHalfEvenAndAreCappedByTheTable) {
    struct Case {
        double length, minutes;
        int facility;
        double expected;  // pollutant 1 = line used x volume 10 x length
    };
    const std::vector<Case> cases = {
        {57.5, 60, 0, 58 * 10 * 57.5},  // 57.5 halves to 58 (even)
        {56.5, 60, 0, 56 * 10 * 56.5},  // 56.5 halves to 56
        {200, 60, 0, 150 * 10 * 200},   // beyond the table: its last line, 150
        {57.5, 60, 1, 39 * 10 * 57.5},  // a 40-line table: line 39
        {57.5, 0, 0, 0},                // no time, no emissions
        {57.5, 60, 2, 0},               // no table for the class
    };
    for (const Case& c : cases) {
        Emissions t;
        t.Table("emfacf.txt", 151);
        t.Table("EMFACE.TXT", 40);
        ASSERT_TRUE(LoadEmissionFactors(t.ctx));
        EXPECT_TRUE(t.ctx.run.TableFileFindings.empty());
        ClearEmissions(t.ctx);
        AddLinkEmissions(t.ctx, c.length, c.minutes, 10, c.facility, 1);
        EXPECT_DOUBLE_EQ(t.E(1, 1), c.expected) << c.length << " " << c.facility;
        EXPECT_DOUBLE_EQ(t.E(2, 1), 2 * c.expected);
    }
}

// An empty cell reads 0 for its pollutant, the pollutants after it keeping
// theirs; a line of blanks and TABs alone is a speed whose rates are all 0,
// after the last full line too, as every line is a speed; values beyond the
// ten pollutants are not read. Each is named once, with its line.
TEST(EmissionFactors, AnEmptyCellOrLineKeepsEveryValueAtItsSpeedAndPollutant) {
    Emissions t;
    t.p.Write(t.p.project(), "emfacf.txt", "1\t2\r\n\r\n\t5\r\n1 2 3 4 5 6 7 8 9 10 11\r\n \t\r\n");
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    const EmissionState& e = t.ctx.model.emissions;
    EXPECT_EQ(e.HighestSpeed[0][1], 4);
    EXPECT_DOUBLE_EQ(e.Rate(2, 0, 0, 1), 2);
    EXPECT_DOUBLE_EQ(e.Rate(1, 1, 0, 1), 0);
    EXPECT_DOUBLE_EQ(e.Rate(2, 1, 0, 1), 0);
    EXPECT_DOUBLE_EQ(e.Rate(2, 2, 0, 1), 5);
    EXPECT_DOUBLE_EQ(e.Rate(10, 3, 0, 1), 10);
    EXPECT_DOUBLE_EQ(e.Rate(1, 4, 0, 1), 0);
    EXPECT_EQ(t.ctx.run.TableFileFindings,
              (std::vector<std::string>{"emfacf.txt line 3 field 1: a field without a number was read as 0: <TAB>5",
                                        "emfacf.txt line 2: a row of empty cells (an empty line) read as 0",
                                        "emfacf.txt line 4: 11 values for 10 columns; 11 not read"}));
}

// A full table of 151 speeds ends there: a line after it is not read; one that
// holds values (a speed a line put in among the speeds pushed out, a note) is
// named, lines without a value are not.
TEST(EmissionFactors, LinesAfterTheLastSpeedAreNotReadAndThoseWithValuesNamed) {
    struct Case {
        const char* after;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"\r\n", {}},
        {"\t\t\r\n", {}},
        {"9 9 9\r\n", {"emfacf.txt line 152: a line after the table's 151 rows holds values and was not read"}},
        {"\r\n\t\r\nTotals\r\n", {"emfacf.txt line 154: a line after the table's 151 rows holds values and was not read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Emissions t;
        t.Table("emfacf.txt", 151);
        t.p.Write(t.p.project(), "emfacf.txt", t.p.Read(t.p.project(), "emfacf.txt") + c.after);
        ASSERT_TRUE(LoadEmissionFactors(t.ctx));
        EXPECT_EQ(t.ctx.model.emissions.HighestSpeed[0][1], 150);
        EXPECT_EQ(t.ctx.run.TableFileFindings, c.named);
    }
}

TEST(EmissionFactors, LinesBeyondTheTableAndValuesThatAreNoNumbers) {
    Emissions t;
    t.ctx.params.ClassList[3] = 'T';
    std::string text = "x 5\r\n3 y 4\r\n";
    for (int n = 2; n < 160; ++n) text += "1\r\n";  // lines after speed 150 are not read, and named
    t.p.Write(t.p.project(), "emfacmjT.txt", text);
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    EmissionState& e = t.ctx.model.emissions;
    EXPECT_EQ(e.HighestSpeed[2][3], 150);
    EXPECT_EQ(e.HighestSpeed[0][1], -1);
    EXPECT_DOUBLE_EQ(e.Rate(1, 0, 2, 3), 0);  // a first value that is no number reads 0
    EXPECT_DOUBLE_EQ(e.Rate(2, 0, 2, 3), 5);
    EXPECT_DOUBLE_EQ(e.Rate(2, 1, 2, 3), 3);  // a later one takes the value before it
    EXPECT_DOUBLE_EQ(e.Rate(3, 1, 2, 3), 4);
    EXPECT_TRUE(e.PollutantInUse[3][3]);
    EXPECT_FALSE(e.PollutantInUse[4][3]);
    EXPECT_FALSE(e.PollutantInUse[1][1]);
    EXPECT_TRUE(t.ctx.params.EmissionClassTables);
    // The first value that is not a number is named, with the count of the others.
    EXPECT_EQ(t.ctx.run.TableFileFindings,
              (std::vector<std::string>{"emfacmjT.txt line 1 value 1: \"x\" is not a number, read as 0 "
                                        "(and 1 more values of the file)",
                                        "emfacmjT.txt line 152: a line after the table's 151 rows holds values and was "
                                        "not read"}));
    Emissions later;
    later.p.Write(later.p.project(), "emfacl.txt", "1 2\r\n3 4 5\r\n6 \x01\x02q\r\n");
    ASSERT_TRUE(LoadEmissionFactors(later.ctx));
    EXPECT_EQ(later.ctx.run.TableFileFindings,
              std::vector<std::string>{"emfacl.txt line 3 value 2: \"??q\" is not a number, read as 6, the value before it"});
}

// Parameters loaded again (a second run of the window) read the tables that
// stand then: a table gone since gives no rates, and one added gives its own.
TEST(EmissionFactors, LoadedAgainTheyAreTheTablesThatStandThen) {
    Emissions t;
    t.Table("emfacf.txt", 151);
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    ASSERT_DOUBLE_EQ(t.ctx.model.emissions.Rate(1, 60, 0, 1), 60);
    ASSERT_EQ(std::remove((t.p.project() + "/emfacf.txt").c_str()), 0);
    t.Table("emface.txt", 151);
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    const EmissionState& e = t.ctx.model.emissions;
    EXPECT_DOUBLE_EQ(e.Rate(1, 60, 0, 1), 0);
    EXPECT_DOUBLE_EQ(e.Rate(2, 60, 1, 1), 120);
    ClearEmissions(t.ctx);
    AddLinkEmissions(t.ctx, 60, 60, 10, 0, 1);  // freeway at 60 mph: no table now
    EXPECT_DOUBLE_EQ(t.E(1, 1), 0);
    AddLinkEmissions(t.ctx, 60, 60, 10, 1, 1);  // expressway at 60 mph
    EXPECT_DOUBLE_EQ(t.E(1, 1), 60 * 10 * 60);
}

TEST(MOEReport, ClassesConnectorsVehicleClassesAndPollutants) {
    Emissions t;
    t.ctx.params.ClassList[2] = 'T';
    t.Table("emfacf.txt", 151);
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    ClearEmissions(t.ctx);
    AddLinkEmissions(t.ctx, 1, 1.5, 100, 0, 1);  // 40 mph: 40 x 100 x 1 and 80 x 100 x 1
    t.ctx.model.emissions.ClassStreetVDT[2] = 300;
    t.ctx.model.emissions.ClassConnectorVDT[2] = 10;
    ClassTotals distance{}, minutes{};
    distance[0] = 1000, minutes[0] = 1200;      // 20 h at 50
    distance[2] = 4e9, minutes[2] = 60 * 2e9;   // 2e9 h: no decimals
    distance[3] = 5, minutes[3] = 60 * 1e12;    // 1e12 h: the label alone
    WriteMOEReport(t.ctx, distance, minutes, 100, 300, 1);
    EXPECT_EQ(t.p.Read(t.p.reports(), "MOE.txt"),
              ScratchProject::Lines({
                  "MOEs",
                  "",
                  "   Class          VDT           VHT      Speed ",
                  "",
                  "Freeway           1000.000        20.000   50.00",
                  "Expressway           0.000         0.000    0.00",
                  "Major       4000000000.000    2000000000    2.00",
                  "Minor       ",
                  "Collector            0.000         0.000    0.00",
                  "Local                0.000         0.000    0.00",
                  "Other                0.000         0.000    0.00",
                  "User A               0.000         0.000    0.00",
                  "User B               0.000         0.000    0.00",
                  "User C               0.000         0.000    0.00",
                  "User D               0.000         0.000    0.00",
                  "User P               0.000         0.000    0.00",
                  "User Q               0.000         0.000    0.00",
                  "User R               0.000         0.000    0.00",
                  "Connector          100.000         5.000   20.00",
                  "",
                  "               Street VDT   Connect VDT ",
                  "",
                  "Veh Class T        300.000        10.000",
                  "",
                  "Index 1 1          4000",
                  "NOx 1              8000",
              }));
    ASSERT_FALSE(t.p.host.historyLines.empty());
    EXPECT_EQ(t.p.host.historyLines.back(), "Total VHT = 1002000000025");
}

TEST(MOEReport, WithoutTablesItEndsAfterTheVehicleClasses) {
    Emissions t;
    t.ctx.run.DynamicRun = true;
    ASSERT_TRUE(LoadEmissionFactors(t.ctx));
    AddLinkEmissions(t.ctx, 1, 1, 100, 0, 1);
    WriteMOEReport(t.ctx, ClassTotals{}, ClassTotals{}, 0, 0, 4);
    const std::string text = t.p.Read(t.p.reports(), "MOE4.txt");
    // The column line, an empty line, no vehicle classes, the empty line after them.
    EXPECT_EQ(text.substr(text.size() - 19), " Connect VDT \r\n\r\n\r\n");
    EXPECT_EQ(t.p.host.historyLines.back(), "Total VHT = 0");
}

TEST(TimeRatioReport, LabelledRowsAndPlainRows) {
    Emissions t;
    TimeRatioTable table{};
    table[10][0] = 12.25;
    table[100][13] = 7;
    t.ctx.params.LabelFiles = 'Y';
    WriteTimeRatioReport(t.ctx, table, 1);
    const std::string text = t.p.Read(t.p.reports(), "TRatios.txt");
    const std::string zeros12 = [] {
        std::string s;
        for (int i = 0; i < 12; ++i) s += "          0.0";
        return s;
    }();
    const std::string head = ScratchProject::Lines(
        {"VHT BY CLASS AND TIME RATIO", "",
         std::string("  Ratio ") + "    Freeway  " + "  Expressway " + "     Major   " + "     Minor   " +
             "   Collector " + "     Local   " + "     Other   " + "    User A   " + "    User B   " + "    User C   " +
             "    User D   " + "    User P   " + "    User Q   " + "    User R   ",
         "", "1.0- 1.1         12.2          0.0" + zeros12});
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - 8 - 14 * 13 - 2), "10.0+   " + std::string("          0.0") + zeros12 + "          7.0\r\n");
    t.ctx.params.LabelFiles = 'N';
    WriteTimeRatioReport(t.ctx, table, 1);
    const std::string plain = t.p.Read(t.p.reports(), "TRatios.txt");
    EXPECT_EQ(plain.substr(0, 28), "         12.2          0.0  ");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 91);
}

}  // namespace
}  // namespace kez
