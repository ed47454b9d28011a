// The user's trip tables added to the modelled table (person, vehicle, K-factor
// and refined tables) and the growth-factor expansion of a seed table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/distribution/user_trip_tables.h"
#include "platform/text_reader.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Three zones "Alpha", "Beta", "Gamma"; a trip table of 5s; highway times 10 * i + j.
struct AddedTables {
    AddedTables() {
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta", "E Gamma"}));
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 3;
        p.ctx.params.ClassList.fill('-');
        p.ctx.params.ClassList[3] = 'B';
        p.ctx.params.MaxKFactor = 100;
        p.ctx.model.TripTable.assign(4, std::vector<float>(4, 5.0f));
        auto& times = p.ctx.model.skims.HighwayTimes;
        times.Resize(3, 0);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) times(i, j) = static_cast<std::int16_t>(10 * i + j);
        }
        p.ctx.demand->TripLengthTable.assign(40, std::array<double, 9>{});
    }
    // Runs one call on `file` (already open) with the given switches.
    void Add(TextReader& file, double factor, int tableClass, bool mark, bool keepPositive, bool kFactor,
             bool scanOnly) {
        AddUserTripTable(p.ctx, file,
                         {.factor = factor, .tableClass = tableClass, .purpose = 2, .mark = mark,
                          .keepPositive = keepPositive, .kFactor = kFactor, .scanOnly = scanOnly});
    }
    void Open(TextReader& file, const std::vector<std::string>& lines) {
        p.Write(p.project(), "Added.txt", ScratchProject::Lines(lines));
        ASSERT_TRUE(file.Open(p.project() + "Added.txt"));
    }
    float Cell(int i, int j) const { return p.ctx.model.TripTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }
    double Length(int t) const { return p.ctx.demand->TripLengthTable[static_cast<std::size_t>(t)][2]; }

    ScratchProject p;
};

// A table of one cell: Alpha to Beta (highway time 12).
std::vector<std::string> OneCell(const std::string& value, const std::string& endOfRows = "END OF ROWS") {
    return {"Alpha", endOfRows, "Beta", "END OF COLUMNS", value, "END OF TABLES"};
}

TEST(AddedTables, CellRules) {
    struct Case {
        const char* name;
        std::string value;
        double factor;
        bool keepPositive, kFactor;
        float cell;     // Alpha to Beta afterwards (it was 5)
        double length;  // added to the length table at minute 12 (person trips)
    } cases[] = {
        {"added trips times the factor", "3", 2, false, false, 11.0f, 3},
        {"a result below 0 gives 0 and minus the old cell", "-8", 1, false, false, 0.0f, -5},
        {"a result of exactly 0 counts as none left", "-5", 1, false, false, 0.0f, -5},
        {"refined trips keep a trace", "-8", 1, true, false, 0.00001f, -5},
        {"a K factor", "1.5", 1, false, true, 7.5f, 0},
        {"a K factor above the cap is cut to it", "150", 1, false, true, 500.0f, 0},
        {"a K factor of 0 changes nothing", "0", 1, false, true, 5.0f, 0},
        {"a negative K factor changes nothing", "-2", 1, false, true, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddedTables f;
        TextReader file;
        f.Open(file, OneCell(c.value));
        // Person trips are marked; K factors never are.
        f.Add(file, c.factor, 1, !c.kFactor, c.keepPositive, c.kFactor, false);
        EXPECT_FALSE(f.p.ctx.Stopped());
        EXPECT_FLOAT_EQ(f.Cell(1, 2), c.cell);
        EXPECT_FLOAT_EQ(f.Cell(2, 1), 5.0f);  // other cells untouched
        EXPECT_DOUBLE_EQ(f.Length(12), c.length);
        EXPECT_EQ(f.p.ctx.demand->PurposeAddedTrips[2], !c.kFactor);
    }
}

TEST(AddedTables, OneSectionPerCallAndOnlyTheTablesOfTheClass) {
    AddedTables f;
    auto& p = f.p;
    auto Open = [&](TextReader& r, const std::vector<std::string>& l) { f.Open(r, l); };
    auto Add = [&](TextReader& r, double x, int c, bool m, bool k, bool kf, bool s) { f.Add(r, x, c, m, k, kf, s); };
    auto Cell = [&](int i, int j) { return f.Cell(i, j); };
    auto Length = [&](int t) { return f.Length(t); };
    TextReader file;
    Open(file, {"END OF TABLES",                                                      // section 1: nothing
                "Alpha", "END OF ROWS B", "Beta", "END OF COLUMNS", "7",               // section 2: class 3 ...
                "Gamma", "END OF ROWS", "Alpha   ", "END OF COLUMNS", "4", "END OF TABLES",  // ... and class 1
                "Beta", "END OF ROWS", "Beta", "END OF COLUMNS", "9", "END OF TABLES"});     // section 3
    Add(file, 1, 1, true, false, false, false);
    EXPECT_EQ(p.ctx.model.TripTable, TripTableArray(4, std::vector<float>(4, 5.0f)));
    EXPECT_FALSE(p.ctx.demand->PurposeAddedTrips[2]);

    Add(file, 1, 1, true, false, false, false);
    EXPECT_FLOAT_EQ(Cell(1, 2), 5.0f);  // the class-3 table is read, not applied ...
    EXPECT_DOUBLE_EQ(Length(12), 7);    // ... but its person trips are counted
    EXPECT_FLOAT_EQ(Cell(3, 1), 9.0f);  // trailing blanks of a label do not count
    EXPECT_DOUBLE_EQ(Length(31), 4);
    EXPECT_FLOAT_EQ(Cell(2, 2), 5.0f);  // the next section is left for the next call

    // Scanning marks the purpose and changes nothing.
    p.ctx.demand->PurposeAddedTrips[2] = false;
    Add(file, 1, 1, true, false, false, true);
    EXPECT_FLOAT_EQ(Cell(2, 2), 5.0f);
    EXPECT_DOUBLE_EQ(Length(22), 0);
    EXPECT_TRUE(p.ctx.demand->PurposeAddedTrips[2]);
    EXPECT_FALSE(p.ctx.Stopped());

    // Vehicle trips (no mark) leave the length table alone.
    TextReader vehicles;
    Open(vehicles, OneCell("2"));
    Add(vehicles, 1, 1, false, false, false, false);
    EXPECT_FLOAT_EQ(Cell(1, 2), 7.0f);
    EXPECT_DOUBLE_EQ(Length(12), 7);
}

TEST(AddedTables, FormatErrorsStopTheRun) {
    std::vector<std::string> many;
    for (int k = 0; k < 6001; ++k) many.push_back("Alpha");
    many.push_back("END OF ROWS");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string box;  // how the fatal error's text starts
    } cases[] = {
        {"a leading blank makes a label unknown", {" Alpha", "END OF ROWS"},
         "Unknown name in user trip table!\n\rAdded.txt line 1:  Alpha"},
        {"unreadable number", OneCell("1-2"),
         "Unable to read numbers in user trip table!\n\rAdded.txt line 5 field 1: \"1-2\" is not a number"},
        {"a number beyond a Double", OneCell("1e999"),
         "Unable to read numbers in user trip table!\n\rAdded.txt line 5 field 1: \"1e999\" is out of range"},
        // Beyond what a trip table can hold (1e9 trips either way), named by file, line and field.
        {"a cell beyond any trip table", OneCell("1e308"),
         "Unable to read numbers in user trip table!\n\rAdded.txt line 5 field 1: 1e+308 is beyond 1e+09"},
        {"a negative cell beyond any trip table", OneCell("-1.5e9"),
         "Unable to read numbers in user trip table!\n\rAdded.txt line 5 field 1: -1.5e+09 is beyond 1e+09"},
        {"more than 6000 labels", many, "Zero rows or zero columns in a trip table!\n\rAdded.txt line 6001: Alpha 6001"},
        {"end of the file among the rows", {"Alpha"}, "Unexpected end of user trip table!\n\rAdded.txt line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddedTables f;
        TextReader file;
        f.Open(file, c.lines);
        f.Add(file, 1, 1, false, false, false, false);
        EXPECT_TRUE(f.p.ctx.Stopped());
        EXPECT_EQ(f.p.LastError().substr(0, c.box.size()), c.box);
        EXPECT_EQ(f.Cell(1, 2), 5.0f);
    }
}

// Growth of a seed by row and column factors.
TripTableArray Seed(const std::vector<std::vector<float>>& rows) {
    TripTableArray t(rows.size() + 1, std::vector<float>(rows.size() + 1, 0.0f));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows.size(); ++j) t[i + 1][j + 1] = rows[i][j];
    }
    return t;
}

TEST(GrowSeedTable, RowsThenColumnsTowardsTheTargets) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> seed;
        std::vector<double> g, h;
        int passes;
        std::vector<std::vector<float>> grown;
    } cases[] = {
        // Row targets 60, 70; column targets 40, 60: the columns meet theirs, the rows do not.
        {"one pass", {{10, 20}, {30, 40}}, {0, 2, 1}, {0, 1, 1}, 1, {{16, 30}, {24, 30}}},
        {"no pass keeps the seed", {{10, 20}, {30, 40}}, {0, 2, 1}, {0, 3, 1}, 0, {{10, 20}, {30, 40}}},
        {"factors of 1 keep the seed", {{10, 20}, {30, 40}}, {0, 1, 1}, {0, 1, 1}, 5, {{10, 20}, {30, 40}}},
        {"all-zero factors count as 1", {{10, 20}, {30, 40}}, {0, 0, 0}, {0, 0, 0}, 3, {{10, 20}, {30, 40}}},
        {"a zero row stays 0", {{0, 0}, {30, 40}}, {0, 5, 1}, {0, 2, 1}, 2, {{0, 0}, {60, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripTableArray t = Seed(c.seed);
        GrowSeedTable(t, c.g, c.h, c.passes);
        for (std::size_t i = 0; i < c.grown.size(); ++i) {
            for (std::size_t j = 0; j < c.grown.size(); ++j) EXPECT_NEAR(t[i + 1][j + 1], c.grown[i][j], 1e-4);
        }
    }
}

// Two internal zones and one external station with their growth factors.
struct Growth {
    Growth() {
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C North", "C South", "E Gate"}));
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 3;
        p.ctx.model.InternalZoneCount = 2;
        p.ctx.model.network.ZoneAttributeWidths.fill(0);
        p.ctx.model.network.ZoneAttributeWidths[4] = 8;  // value 4 is a text code
        p.ctx.params.ClassList.fill('-');
        p.ctx.params.ClassList[2] = 'T';
        p.ctx.params.FratarIter = 1;
        p.ctx.params.AddFTripsFactor = 0.5;
        p.ctx.params.Intermediate = 'N';
        p.ctx.run.HistoryFile = p.folder.Write("History.txt", "");
        // Value 10 is numeric: G and H are the two numbers after it.
        p.Write(p.temp(), "Zonal.tmp",
                ScratchProject::Lines({"1 2 3 CODE0001 5 6 7 8 9 10 2 1 77", "1 2 3 CODE0002 5 6 7 8 9 10 1 1 77"}));
        p.Write(p.temp(), "External.tmp", ScratchProject::Lines({"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 1 1"}));
        p.Write(p.project(), "AddFTrips.txt",
                ScratchProject::Lines({"North", "South", "END OF ROWS", "North", "South", "END OF COLUMNS", "10 20",
                                       "30 40", "Gate", "END OF ROWS T", "Gate", "END OF COLUMNS", "8", "North",
                                       "END OF ROWS", "Gate", "END OF COLUMNS", "-3", "END OF TABLES"}));
    }
    TripTableArray Run(int tableClass) {
        TripTableArray t(4, std::vector<float>(4, 1.0f));
        AddFratarTrips(p.ctx, tableClass, 0, t);
        return t;
    }
    ScratchProject p;
};

TEST(Growth, EachClassGrowsItsOwnSeed) {
    Growth f;
    auto& p = f.p;
    auto Run = [&](int c) { return f.Run(c); };
    const TripTableArray one = Run(1);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // [[16, 30], [24, 30]] times 0.5 plus the 1 in every cell; North-Gate -3 is stored as 0.
    EXPECT_NEAR(one[1][1], 9.0f, 1e-4);
    EXPECT_NEAR(one[1][2], 16.0f, 1e-4);
    EXPECT_NEAR(one[2][1], 13.0f, 1e-4);
    EXPECT_NEAR(one[2][2], 16.0f, 1e-4);
    EXPECT_FLOAT_EQ(one[1][3], 1.0f);
    EXPECT_FLOAT_EQ(one[3][3], 1.0f);

    // The lettered class reads the same work files again: only its Gate-Gate 8, grown by factors 1.
    const TripTableArray two = Run(2);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_FLOAT_EQ(two[3][3], 5.0f);
    EXPECT_FLOAT_EQ(two[1][1], 1.0f);
}

TEST(Growth, SeedErrors) {
    Growth f;
    auto& p = f.p;
    auto Run = [&](int c) { return f.Run(c); };
    p.Write(p.project(), "AddFTrips.txt",
            ScratchProject::Lines({"North", "END OF ROWS", "Nowhere", "END OF COLUMNS", "1", "END OF TABLES"}));
    const TripTableArray t = Run(1);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_EQ(p.LastError(), "Error in Fratar OD table\n\rFratar Factoring: AddFTrips.txt line 3: Nowhere");
    EXPECT_FLOAT_EQ(t[1][1], 1.0f);

    // A cell no trip table can hold is named by file, line and field; nothing is added.
    Growth huge;
    huge.p.Write(huge.p.project(), "AddFTrips.txt",
                 ScratchProject::Lines({"North", "END OF ROWS", "South", "END OF COLUMNS", "1e308", "END OF TABLES"}));
    const TripTableArray h = huge.Run(1);
    EXPECT_TRUE(huge.p.ctx.Stopped());
    EXPECT_EQ(huge.p.LastError(), "Error in Fratar OD table\n\rAddFTrips.txt line 5 field 1: 1e+308 is beyond 1e+09");
    EXPECT_EQ(h, TripTableArray(4, std::vector<float>(4, 1.0f)));

    Growth missing;
    std::remove((missing.p.project() + "AddFTrips.txt").c_str());
    missing.Run(1);
    EXPECT_TRUE(missing.p.ctx.Stopped());
    // The stop is a fatal error naming the file (its box is the History's reason).
    EXPECT_EQ(missing.p.LastError(), "Cannot find AddFTrips.txt\n\r" + missing.p.project() + "AddFTrips.txt: not found");
}

}  // namespace
}  // namespace kez
