// Method S and the refinement drivers on small hand-written projects.
#include "refine/search/single_factor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "refine/inputs/refine_data.h"
#include "refine/inputs/seed_tables.h"
#include "refine/refine_project.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

// Two zones; counted links 1 (c1) and 2 (c2), weight 1; seed T[1][1] = 20,
// T[1][2] = 10, T[2][1] = 20: link 1 carries all of (1,2) (m 10), link 2 all of (2,1) (m 20).
struct TwoLinks : RefineProject {
    TwoLinks(double c1, double c2, double seed11 = 20) : RefineProject(2) {
        Seed(temp(), "AutoTrip.tmp", [seed11](int o, int d) { return o == 1 ? (d == 1 ? seed11 : 10.0) : (d == 1 ? 20.0 : 0.0); });
        Counts(CountLine(1, 0, c1) + CountLine(2, 0, c2));
        Ground({{1, 0, 1, 2, 10}, {2, 0, 2, 1, 20}});
    }
    RefinementData Prepare() {
        RefinementData d;
        PrepareRefinementData(ctx, d, false);
        return d;
    }
};

TEST(SingleFactor, ClosedFormFactor) {
    struct Case {
        const char* name;
        double odz, c1, c2, seed11, factor;
    };
    const std::vector<Case> cases = {
        {"weighted least squares", 0, 15, 30, 20, 1.5},
        {"seed term with its plain total", 1, 15, 30, 20, 800.0 / 550.0},
        {"exact counts", 1, 10, 20, 20, 1.0},
    };
    for (const Case& c : cases) {
        TwoLinks p(c.c1, c.c2, c.seed11);
        p.ctx.params.ODz = c.odz;
        const RefinementData d = p.Prepare();
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_NEAR(SingleFactor(d, c.odz), c.factor, 1e-12) << c.name;
    }
}

TEST(SingleFactor, ChangeTableIsTheSeedTimesTheFactorLessOne) {
    for (const auto& [c1, c2, factor] : std::vector<std::tuple<double, double, double>>{{15, 30, 1.5}, {10, 20, 1.0}}) {
        TwoLinks p(c1, c2);
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        const std::vector<double> cells = p.Cells(p.project() + "AddRTrips.txt");
        ASSERT_EQ(cells.size(), 4u);
        const std::vector<double> seed = {20, 10, 20, 0};
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(cells[i], seed[i] * (factor - 1), 1e-4);
        EXPECT_EQ(p.Read(p.reports(), "ODFactors.txt"), FormatDefaultReal(factor) + "\r\n");
        // No equilibrium iterations: no smoothed change, but the next refinement knows one exists.
        EXPECT_FALSE(p.Exists(p.reports(), "AddATrips.txt"));
        EXPECT_TRUE(p.ctx.run.AddATripsExists[1]);
    }
}

TEST(SingleFactor, SmoothedChangeBlendsWithThePreviousOne) {
    // p 30, a 60, r = 1 / (3 - 2 + 2): 40. The seed cell (1,2) is 150 less the previous 30.
    TwoLinks p(15, 30);
    p.ctx.params.EquilibriumIter = 3;
    p.ctx.run.RemainingPasses = 2;
    p.Seed(p.reports(), "table.bin", [](int o, int d) { return o == 1 ? (d == 1 ? 20.0 : 150.0) : (d == 1 ? 20.0 : 0.0); });
    p.ctx.run.AddATripsExists[1] = true;
    p.Write(p.reports(), "AddATrips.txt", p.ZoneTable({{0, 30}, {0, 0}}) + "END OF TABLES\r\n");
    // Link 1 carries all of (1,2) (its share is taken before the previous change
    // comes off): m 120; link 2 m 20.
    p.Counts(RefineProject::CountLine(1, 0, 180) + RefineProject::CountLine(2, 0, 30));
    p.Ground({{1, 0, 1, 2, 150}, {2, 0, 2, 1, 20}});
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    const std::string smoothed = p.Read(p.reports(), "AddATrips.txt");
    EXPECT_NE(smoothed.find("  4.00000E+0001"), std::string::npos) << smoothed;
    EXPECT_NE(p.Read(p.project(), "AddRTrips.txt").find("  6.00000E+0001"), std::string::npos);
    EXPECT_FALSE(p.Exists(p.reports(), "AddWTrips.txt"));
}

TEST(SingleFactor, FirstSmoothedChangeIsHalfTheChange) {
    TwoLinks p(15, 30);
    p.ctx.params.EquilibriumIter = 3;
    p.ctx.run.RemainingPasses = 3;
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    const std::vector<double> change = p.Cells(p.project() + "AddRTrips.txt");
    const std::vector<double> smoothed = p.Cells(p.reports() + "AddATrips.txt");
    ASSERT_EQ(smoothed.size(), change.size());
    for (std::size_t i = 0; i < change.size(); ++i) EXPECT_NEAR(smoothed[i], change[i] / 2, 1e-4);
}

TEST(SingleFactor, ClassTablesCarryTheClassLetter) {
    TwoLinks p(15, 30);
    p.ctx.params.RefineClass = 3;
    p.ctx.params.ClassList[2] = 'A';
    p.ctx.params.ClassList[3] = 'B';
    // The seed of class 3 comes from the user's tables of its letter; others are dropped.
    p.Write(p.project(), "AddVTripsB.txt",
            p.ZoneTable({{20, 10}, {20, 0}}, "END OF ROWS B") + p.ZoneTable({{5, 5}, {5, 5}}, "END OF ROWS A") + "END OF TABLES\r\n");
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    const std::string table = p.Read(p.project(), "AddRTripsB.txt");
    EXPECT_NE(table.find("Zone 2\r\nEND OF ROWS B\r\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  1.00000E+0001  5.00000E+0000\r\n"), std::string::npos) << table;
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt"));
}

// With IntervalAddVTrips 'M' the seed of interval t reads class B's trips from
// the file the passes read, "AddVTripsB" + t; a file of the other order
// ("AddVTrips" + t + "B") is read by no step, and the run names it and the name
// it reads (exit status 5) rather than leaving that interval without a word.
TEST(SingleFactor, APerIntervalSeedReadsTheClassFileThePassesRead) {
    const struct Row {
        const char* name;
        const char* file;    // the planner's file of interval 2, class B's trips 7 from zone 1 to zone 2
        float seed;          // the seed cell of interval 2
        bool named;          // a finding names the file and the name read
    } rows[] = {
        {"the passes' name", "AddVTripsB2.txt", 7, false},
        {"the other order", "AddVTrips2B.txt", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RefineProject p(2);
        p.ctx.params.ClassList[2] = 'B';
        p.ctx.params.IntervalAddVTrips = 'M';
        p.ctx.params.ReportIntervalEnd = 2;
        p.ctx.run.DynamicRun = true;
        p.ctx.run.IntervalCount = 2;
        p.Write(p.project(), row.file, p.ZoneTable({{0, 7}, {0, 0}}, "END OF ROWS B") + "END OF TABLES\r\n");
        RefinementData d;
        d.zones = 2;
        d.intervalEnd = 2;
        d.seeds.assign(2, std::vector<float>(9, 0.0f));
        BuildIntervalSeedTables(p.ctx, d, 2);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_EQ(d.Seed(1, 1, 2), row.seed);
        EXPECT_EQ(d.Seed(0, 1, 2), 0);
        const std::string finding = "\"AddVTrips2B.txt\" in " + p.project() +
                                    " is not read: class B's trips of interval 2 are read from \"AddVTripsB2.txt\"";
        EXPECT_EQ(p.host.readingWarnings, row.named ? std::vector<std::string>{finding} : std::vector<std::string>{});
        EXPECT_EQ(p.ctx.run.ReadOtherwise.size(), row.named ? 1u : 0u);
    }
}

// A refinement with AddRTrips 'Y' reads the planner's "AddRTrips.txt" in class
// 1's table and replaces it with its changes, which the next run adds: the loop
// is kept, and said in the History and on the error output, as a finding that
// leaves the run's status alone. The refinement of another class writes a file
// of another name, and says nothing of it.
TEST(SingleFactor, AddRTripsReadAndReplacedIsSaid) {
    const struct Row {
        const char* name;
        char addRTrips;
        int refineClass;
        const char* written;  // the refinement's change table
        bool said;
    } rows[] = {
        {"AddRTrips Y, class 1", 'Y', 1, "AddRTrips.txt", true},
        {"AddRTrips N, class 1", 'N', 1, "AddRTrips.txt", false},
        {"AddRTrips Y, class 3", 'Y', 3, "AddRTripsB.txt", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoLinks p(15, 30);
        p.ctx.params.AddRTrips = row.addRTrips;
        p.ctx.params.RefineClass = row.refineClass;
        p.ctx.params.ClassList[3] = 'B';
        p.Write(p.project(), "AddVTripsB.txt", p.ZoneTable({{20, 10}, {20, 0}}, "END OF ROWS B") + "END OF TABLES\r\n");
        p.Write(p.project(), "AddRTrips.txt", "the planner's change table");
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        ASSERT_TRUE(p.Exists(p.project(), row.written));
        const std::string line = "AddRTrips = Y: the run read " + p.project() +
                                 "AddRTrips.txt and replaced it with the refinement's changes, which the next run adds";
        const std::vector<std::string>& history = p.host.historyLines;
        EXPECT_EQ(std::count(history.begin(), history.end(), line), row.said ? 1 : 0);
        EXPECT_EQ(p.host.readingWarnings, row.said ? std::vector<std::string>{line} : std::vector<std::string>{});
        EXPECT_TRUE(p.ctx.run.ReadOtherwise.empty());
        EXPECT_TRUE(p.ctx.run.SwitchesNotDone.empty());
    }
}

TEST(SingleFactor, SeedAndLabelErrorsAreFatal) {
    struct Case {
        const char* name;
        std::function<void(TwoLinks&)> setup;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"seed label matching no zone",
         [](TwoLinks& p) {
             p.Write(p.project(), "AddVTripsB.txt", "Zone 9\r\nEND OF ROWS B\r\nZone 1\r\nEND OF COLUMNS\r\n1\r\nEND OF TABLES\r\n");
         },
         "Unknown name in user trip table!\n\rAddVTripsB.txt line 1: Zone 9"},
        {"seed number unreadable",
         [](TwoLinks& p) {
             p.Write(p.project(), "AddVTripsB.txt",
                     "Zone 1\r\nZone 2\r\nEND OF ROWS B\r\nZone 1\r\nEND OF COLUMNS\r\n1\r\n5..5\r\nEND OF TABLES\r\n");
         },
         "Unable to read numbers in user trip table!\n\rAddVTripsB.txt line 7 field 1: \"5..5\" is not a number"},
        {"labels not one per zone", [](TwoLinks& p) { p.Write(p.reports(), "NodeLabl.txt", "C Zone 1\r\n"); }, "NodeLabl.txt"},
    };
    for (const Case& c : cases) {
        TwoLinks p(15, 30);
        p.ctx.params.RefineClass = 3;
        p.ctx.params.ClassList[3] = 'B';
        p.Write(p.project(), "AddVTripsB.txt", p.ZoneTable({{20, 10}, {20, 0}}, "END OF ROWS B") + "END OF TABLES\r\n");
        c.setup(p);
        RefineTripTable(p.ctx);
        EXPECT_TRUE(p.ctx.Stopped()) << c.name;
        EXPECT_NE(p.LastError().find(c.message), std::string::npos) << c.name << ": " << p.LastError();
        EXPECT_FALSE(p.Exists(p.project(), "AddRTripsB.txt")) << c.name;
    }
}

TEST(SingleFactor, AFailedRenameIsFatalAndNamesTheTable) {
    TwoLinks p(15, 30);
    // A folder of the table's name cannot be replaced by the finished table.
    std::filesystem::create_directories(p.project() + "AddRTrips.txt");
    fixture::WriteFile(p.project() + "AddRTrips.txt/keep", "x");
    RefineTripTable(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_NE(p.LastError().find("AddRTrips.txt"), std::string::npos) << p.LastError();
    EXPECT_NE(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
}

TEST(SingleFactor, OdMaskMarksPositiveCells) {
    RefineProject p(2);
    // The mask takes every table, whatever its "END OF ROWS" line marks: a mark of no class is no finding.
    p.Write(p.project(), "AddODMask.txt", p.ZoneTable({{0.5, 0}, {-1, 2}}, "END OF ROWS x") + "END OF TABLES\r\n");
    std::vector<bool> mask;
    ReadODMask(p.ctx, false, mask);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_TRUE(p.host.readingWarnings.empty());
    EXPECT_TRUE(mask[1 * 3 + 1]);
    EXPECT_FALSE(mask[1 * 3 + 2]);
    EXPECT_FALSE(mask[2 * 3 + 1]);
    EXPECT_TRUE(mask[2 * 3 + 2]);
    p.ctx.params.ReportIntervalEnd = 2;
    std::vector<bool> perInterval;
    ReadODMask(p.ctx, true, perInterval);
    EXPECT_TRUE(perInterval[(2 * 3 + 2) * 2 + 1]);
    EXPECT_FALSE(perInterval[(1 * 3 + 2) * 2 + 0]);
    p.Write(p.project(), "AddODMask.txt", "Zone 7\r\nEND OF ROWS\r\nZone 1\r\nEND OF COLUMNS\r\n1\r\nEND OF TABLES\r\n");
    ReadODMask(p.ctx, false, mask);
    EXPECT_NE(p.LastError().find("Error in OD Mask table\n\rAddODMask.txt line 1: Zone 7"), std::string::npos) << p.LastError();
}

TEST(SingleFactor, MissingOdMaskIsFatal) {
    RefineProject p(2);
    std::vector<bool> mask;
    ReadODMask(p.ctx, false, mask);
    EXPECT_EQ(p.LastError(), "Error in OD Mask table\n\rOD Table Refine: " + p.project() + "AddODMask.txt not found");
}

// A stop pressed in preparation, in the search or while the tables are written.
TEST(RefinementDriver, AStopLeavesNoEndLineAndNoTable) {
    for (const bool writing : {false, true}) {
        const int stopAt = writing ? 1 : 0;
        TwoLinks p(15, 30);
        p.ctx.params.EquilibriumIter = 3;
        p.ctx.run.RemainingPasses = 3;
        int saving = 0;
        p.host.onProcessMessages = [&] {
            const bool inSaving = p.host.statusTexts.back() == "Saving OD factors and AddRTrips.txt.";
            // In preparation: at once; while writing: after the first row.
            if (!writing || (inSaving && ++saving == 2)) p.ctx.StopRun();
        };
        RefineTripTable(p.ctx);
        EXPECT_TRUE(p.ctx.Stopped()) << stopAt;
        const auto& h = p.host.historyLines;
        EXPECT_TRUE(std::any_of(h.begin(), h.end(), [](const std::string& l) { return l.rfind("Begin refinement ", 0) == 0; }));
        EXPECT_FALSE(std::any_of(h.begin(), h.end(), [](const std::string& l) { return l.rfind("End refinement ", 0) == 0; }))
            << stopAt;
        EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt")) << stopAt;
        EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt.part")) << stopAt;
        EXPECT_FALSE(p.Exists(p.reports(), "AddATrips.txt")) << stopAt;
        // The next refinement runs.
        p.host.onProcessMessages = nullptr;
        p.ctx.run.RunStopped.store(false);
        RefineTripTable(p.ctx);
        EXPECT_FALSE(p.ctx.Stopped()) << stopAt;
        EXPECT_TRUE(p.Exists(p.project(), "AddRTrips.txt")) << stopAt;
        EXPECT_EQ(h.back().rfind("End refinement   ", 0), 0u) << h.back();
    }
}

}  // namespace
}  // namespace kez
