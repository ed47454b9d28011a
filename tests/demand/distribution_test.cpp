// The distribution step as a pass runs it, on the four zones of the generation
// fixture: gravity model, mode split, the vehicle trip table "AutoTrip.tmp",
// the trip-length report and the work files the step consumes.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/distribution/auto_trip_files.h"
#include "demand/distribution/distribution.h"
#include "generation_fixture.h"
#include "model/run_end_files.h"
#include "model/tables/od_rows.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Extends the generation fixture for the distribution step. It sets Model 'E', switches on the
// trip-distance and length reports, flags all eight purposes in mode row 0, sets every occupancy
// to 1 and writes a 4x4 distance table.
struct DistributionProject : fixture::GenerationProject {
    DistributionProject() {
        ctx.params.Model = 'E';
        ctx.params.TripDistance = 'Y';
        ctx.params.Lengthds = 'Y';
        for (std::size_t p = 0; p < 8; ++p) ctx.model.PurposeModes[0][p] = true;
        // With occupancy 1, vehicle trips equal person trips. The totals checks below compare
        // vehicle trips with productions on that basis.
        for (auto& set : ctx.params.Occupancy) set.fill(1.0);
        ctx.run.pass.DefaultPurposeNames = {"", "HBW", "HBNW", "HB?", "NHB", "HB4", "HB5", "HB6", "HB7"};
        // The distance table is symmetric with a zero diagonal. Zones 2 and 3 are 1.500 apart,
        // which the first test reads back through TripDistances(2, 3).
        p.Write(p.reports(), "Distance.txt",
                ScratchProject::Lines({"     0.000     1.000     2.000     3.000", "     1.000     0.000     1.500     2.500",
                                       "     2.000     1.500     0.000     2.000", "     3.000     2.500     2.000     0.000"}));
    }
    // Generation, then distribution, as the pass runs them.
    void Run() {
        // Generation has to finish first. The ASSERT leaves only this helper, so a stopped
        // generation skips DistributeTrips and lets the calling test report the error.
        Generate();
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        // Sizing the table 5x5 lets zones 1 to 4 index it directly, with row and column 0 unused.
        ctx.model.TripTable.assign(5, std::vector<float>(5, 0.0f));
        DistributeTrips(ctx);
    }
    // Sums the productions of one purpose over zones 1 to 4, the figure that the vehicle-trip and
    // captive-rider checks are measured against.
    double ProductionTotal(int purpose) const {
        double total = 0;
        for (int z = 1; z <= 4; ++z) total += Production(z, purpose);
        return total;
    }
    // The rows of "AutoTrip.tmp".
    std::vector<std::vector<double>> AutoTrips() {
        // Row 0 and column 0 stay unused, so rows[i][j] is origin i to destination j. Columns go
        // up to kMaxZones even though only 1 to 4 are summed.
        std::vector<std::vector<double>> rows(5, std::vector<double>(kMaxZones + 1, 0.0));
        ODRowFile& file = ctx.model.odRows.ODFile;
        // The file is opened read-only, its rows 1 to 4 are read, and it is closed again before
        // returning.
        file.OpenReadOnly(AutoTripPath(ctx));
        for (int i = 1; i <= 4; ++i) ReadODRow(ctx, rows[static_cast<std::size_t>(i)], i, 0);
        file.Close();
        return rows;
    }
};

TEST(Distribution, VehicleTripsOfEveryPurposeAddUpInTheAutoTable) {
    DistributionProject d;
    d.Run();
    ASSERT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    const auto& totals = d.ctx.model.loadedDemand;
    // A 24-hour run with occupancy 1: half the trips each way.
    for (int p = 1; p <= 2; ++p) {
        // Purpose p sits at index p - 1. If a purpose produced 100 trips, 50 are expected direct
        // and 50 reverse.
        EXPECT_NEAR(totals.VehicleTripsDirect[static_cast<std::size_t>(p - 1)], 0.5 * d.ProductionTotal(p), 1e-3) << p;
        EXPECT_NEAR(totals.VehicleTripsReverse[static_cast<std::size_t>(p - 1)], 0.5 * d.ProductionTotal(p), 1e-3) << p;
    }
    const auto rows = d.AutoTrips();
    double table = 0;
    // Adds columns 1 to 4 of each row (begin()+1 up to begin()+5). Purposes 1 and 2 together
    // should fill the table with all their productions.
    for (int i = 1; i <= 4; ++i) table += std::accumulate(rows[static_cast<std::size_t>(i)].begin() + 1,
                                                          rows[static_cast<std::size_t>(i)].begin() + 5, 0.0);
    EXPECT_NEAR(table, d.ProductionTotal(1) + d.ProductionTotal(2), 1e-2);
    // The external station exchanges no trips with itself; the table is left in TripTable.
    EXPECT_EQ(rows[4][4], 0.0);
    // TripTable holds floats, so the double read from the file is cast before comparing.
    EXPECT_FLOAT_EQ(d.ctx.model.TripTable[1][2], static_cast<float>(rows[1][2]));
    // The intrazonal total of zone 1 is the diagonal cell of the class-1 table.
    EXPECT_EQ(d.ctx.model.loadedDemand.IntrazonalTrips[1], d.ctx.model.TripTable[1][1]);
    // The trip-time History line reads the average lengths.
    EXPECT_GT(d.ctx.run.pass.AverageTripLength[1], 1.0);
    // This value comes straight from row 2, column 3 of Distance.txt.
    EXPECT_EQ(d.ctx.model.skims.TripDistances(2, 3), 1.5f);
}

// Each case sets exactly one illegal input. The stop message must carry the general "Illegal
// values." heading together with the specific key line.
TEST(Distribution, IllegalModelOrCompositeCoefficientIsRefusedBeforeTheFirstRow) {
    struct Case {
        char model, composite;
        const char* key;
    };
    for (const Case& c : {Case{'X', 'N', "Model = X: not one of E, P, F, C; no trip distribution has this model"},
                          Case{'E', 'Y', "CompositeCoeff[1,1] = 0: a composite time divides by it; it must be above 0"}}) {
        DistributionProject d;
        d.ctx.params.Model = c.model;
        d.ctx.params.Composite = c.composite;
        // All composite coefficients are zeroed. Only the case with Composite 'Y' is meant to trip
        // over CompositeCoeff[1,1].
        for (auto& set : d.ctx.params.CompositeCoeff) set.fill(0);
        for (std::size_t p = 0; p < 8; ++p) d.ctx.model.PurposeModes[1][p] = true;
        d.Run();
        EXPECT_NE(d.p.LastError().find("Illegal values."), std::string::npos) << d.p.LastError();
        EXPECT_NE(d.p.LastError().find(c.key), std::string::npos) << d.p.LastError();
        // "AutoTrip.tmp" is written whatever the stop.
        EXPECT_TRUE(d.p.Exists(d.p.temp(), "AutoTrip.tmp"));
    }
}

// With every friction factor 0, the first origin, zone 1, is the one the message must name.
TEST(Distribution, AnOriginThatReachesNoAttractionStopsTheRunNamingIt) {
    DistributionProject d;
    for (auto& set : d.ctx.params.FrictionParameters) set.fill(80);  // every factor 0
    d.Run();
    EXPECT_NE(d.p.LastError().find("Cannot perform distribution!"), std::string::npos) << d.p.LastError();
    // The detail says why: every destination lies where the friction table gives 0.
    EXPECT_NE(d.p.LastError().find("Origin zone is 1: no destination within the friction table at the times found "
                                   "(purpose 1, set 1, nearest at "),
              std::string::npos)
        << d.p.LastError();
}

// The skim lines cover only origins 2 to 4. Origin 1 therefore takes the unreachable time:
// MaxTripTime becomes 7200, the length table needs 7201 rows (0 to 7200), and purpose-1 trips land
// in the last row.
TEST(Distribution, AnOriginNoSkimFileFilledIsDistributedAtTheUnreachableTime) {
    DistributionProject d;
    for (auto& set : d.ctx.params.FrictionParameters) set.fill(0);  // every factor 1
    d.p.Write(d.p.temp(), "HTimes0.tmp", ScratchProject::Lines({"2 5 1 4 8", "3 6 4 1 7", "4 9 8 7 1"}));
    d.Run();
    ASSERT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.ctx.model.skims.MaxTripTime, 7200);
    ASSERT_EQ(d.ctx.demand->TripLengthTable.size(), 7201u);
    EXPECT_GT(d.ctx.demand->TripLengthTable[7200][1], 0.0);
}

TEST(Distribution, AMissingDistanceTableIsNamed) {
    DistributionProject d;
    // Deleting the distance table before the run makes the stop message name that file.
    std::remove((d.p.reports() + "Distance.txt").c_str());
    d.Run();
    EXPECT_TRUE(d.ctx.Stopped());
    EXPECT_NE(d.p.LastError().find("Distance.txt"), std::string::npos) << d.p.LastError();
}

// Zonal.tmp and Splits.tmp must survive the distribution step even with Intermediate 'N'. They
// disappear only when DeleteRunEndFiles runs.
TEST(Distribution, ConsumedWorkFilesStayUntilTheRunEnds) {
    DistributionProject d;
    d.ctx.params.Intermediate = 'N';
    d.ctx.run.TransitModelled = true;
    const std::string times = ScratchProject::Lines({"1 2 3 4", "2 1 3 4", "3 3 1 4", "4 4 4 1"});
    d.p.Write(d.p.temp(), "TTimes.TMP", times);
    std::string splits;
    // Writes one Splits.tmp line per zone, each with eleven fields: a split factor of 1 followed
    // by zeros.
    for (int z = 1; z <= 4; ++z) splits += "1 0 0 0 0 0 0 0 0 0 0\r\n";
    d.p.Write(d.p.temp(), "Splits.tmp", splits);
    d.Run();
    ASSERT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    // A later step of the run still finds them ...
    EXPECT_TRUE(d.p.Exists(d.p.temp(), "Zonal.tmp"));
    EXPECT_TRUE(d.p.Exists(d.p.temp(), "Splits.tmp"));
    // ... and the run ends without them.
    DeleteRunEndFiles(d.ctx);
    EXPECT_FALSE(d.p.Exists(d.p.temp(), "Zonal.tmp"));
    EXPECT_FALSE(d.p.Exists(d.p.temp(), "Splits.tmp"));
}

// Only the second Splits.tmp line has a first factor above one (1.1). The run must stop with the
// transit-split message and the zone detail shown below.
TEST(Distribution, ASplitFactorProductAboveOneStopsTheSplitNamingTheZone) {
    DistributionProject d;
    d.ctx.run.TransitModelled = true;
    for (std::size_t p = 0; p < 8; ++p) {
        d.ctx.model.PurposeModes[1][p] = true;
        // NestLevel1 is indexed from purpose 1, hence p + 1, while PurposeModes counts purposes
        // from 0.
        d.ctx.params.NestLevel1[p + 1][1][2] = 'T';
    }
    d.p.Write(d.p.temp(), "TTimes.TMP", ScratchProject::Lines({"1 2 3 4", "2 1 3 4", "3 3 1 4", "4 4 4 1"}));
    d.p.Write(d.p.temp(), "Splits.tmp",
              ScratchProject::Lines({"1 0 0 0 0 0 0 0 0 0 0", "1.1 0 0 0 0 0 0 0 0 0 0", "1 0 0 0 0 0 0 0 0 0 0",
                                     "1 0 0 0 0 0 0 0 0 0 0"}));
    d.Run();
    EXPECT_NE(d.p.LastError().find("OD transit split greater than 100%!"), std::string::npos) << d.p.LastError();
    EXPECT_NE(d.p.LastError().find("Zone is 1"), std::string::npos) << d.p.LastError();
}

// Captive riders and the zones' transit coverage ("Splits.tmp") adjust the
// shares of every interval whose purposes use transit, not only of the interval
// whose transit table is written. With split factors of 1, captivity 0.2 and
// logit transit shares far below 80 %, the captive riders take a fifth of every
// pair's person trips from the auto table (24-hour factors: half each way), in
// the transit interval and in any other.
TEST(Distribution, CaptiveRidersLeaveTheAutoTableInEveryInterval) {
    struct Totals {
        double autoTrips = 0, personTrips = 0;
    };
    // Each call builds a fresh dynamic run whose transit interval is 1. It runs in the given
    // interval with the given captivity as the second Splits field and returns the auto-table
    // total and the purpose-1 productions.
    auto run = [](int interval, const char* captivity) {
        DistributionProject d;
        d.ctx.run.DynamicRun = true;
        d.ctx.params.TransitInterval = 1;
        d.ctx.run.CurrentInterval = interval;
        d.ctx.run.TransitModelled = true;
        for (std::size_t p = 0; p < 8; ++p) {
            d.ctx.model.PurposeModes[1][p] = true;
            d.ctx.params.NestLevel1[p + 1][1][2] = 'T';
        }
        d.p.Write(d.p.temp(), "TTimes.TMP",
                  ScratchProject::Lines({"10 30 40 50", "30 10 30 40", "40 30 10 40", "50 40 40 10"}));
        std::vector<std::string> splits;
        // Every zone gets a split factor of 1 and the same captivity value.
        for (int z = 1; z <= 4; ++z) splits.push_back(std::string("1 ") + captivity + " 0 0 0 0 0 0 0 0 0");
        d.p.Write(d.p.temp(), "Splits.tmp", ScratchProject::Lines(splits));
        d.Run();
        EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
        Totals totals;
        const auto rows = d.AutoTrips();
        for (int i = 1; i <= 4; ++i) {
            const auto& row = rows[static_cast<std::size_t>(i)];
            totals.autoTrips += std::accumulate(row.begin() + 1, row.begin() + 5, 0.0);
        }
        totals.personTrips = d.ProductionTotal(1);
        return totals;
    };
    // Interval 2 is not the transit interval; the captive-rider reduction must show there as well.
    for (const int interval : {1, 2}) {
        const Totals free = run(interval, "0");
        const Totals captive = run(interval, "0.2");
        ASSERT_GT(free.personTrips, 0);
        // Example: with 1000 purpose-1 productions, the auto table must lose 200 trips once
        // captivity goes from 0 to 0.2.
        EXPECT_NEAR(free.autoTrips - captive.autoTrips, 0.2 * free.personTrips, 1e-2) << "interval " << interval;
    }
}

TEST(Distribution, AMissingOrShortSplitsFileIsNamed) {
    // The null pointer writes no Splits.tmp at all, and the second text gives one line for four
    // zones. Both must stop the run naming the file.
    for (const char* text : {static_cast<const char*>(nullptr), "1 0 0 0 0 0 0 0 0 0 0\r\n"}) {
        DistributionProject d;
        d.ctx.run.TransitModelled = true;
        d.p.Write(d.p.temp(), "TTimes.TMP", ScratchProject::Lines({"1 2 3 4", "2 1 3 4", "3 3 1 4", "4 4 4 1"}));
        if (text != nullptr) d.p.Write(d.p.temp(), "Splits.tmp", text);
        d.Run();
        EXPECT_TRUE(d.ctx.Stopped());
        EXPECT_NE(d.p.LastError().find("Splits.tmp"), std::string::npos) << d.p.LastError();
    }
}

// "AddPTrips.txt": one section per purpose; purpose 2's adds to its gravity trips,
// purpose 3 (not distributed) is split from its added table alone.
TEST(Distribution, AddedPersonTripsJoinTheirPurposes) {
    // A run without added trips gives the reference vehicle totals.
    DistributionProject base;
    base.Run();
    ASSERT_FALSE(base.ctx.Stopped()) << base.p.LastError();

    DistributionProject d;
    d.ctx.params.GetPersonTrips = 'Y';
    // The first section (purpose 1) is empty. Purpose 2 adds 10 Alpha-Beta trips, purpose 3 adds 4
    // Alpha-Gamma trips, and the loop below closes empty sections for purposes 4 to 8.
    std::vector<std::string> lines = {"END OF TABLES",
                                      "Alpha", "END OF ROWS", "Beta", "END OF COLUMNS", "10", "END OF TABLES",
                                      "Alpha", "END OF ROWS", "Gamma", "END OF COLUMNS", "4", "END OF TABLES"};
    for (int p = 4; p <= 8; ++p) lines.push_back("END OF TABLES");
    d.p.Write(d.p.project(), "AddPTrips.txt", ScratchProject::Lines(lines));
    d.Run();
    ASSERT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    // Indexed by purpose from 1. Purpose 1's empty section leaves it unmarked.
    const auto& marked = d.ctx.demand->PurposeAddedTrips;
    EXPECT_FALSE(marked[1]);
    EXPECT_TRUE(marked[2]);
    EXPECT_TRUE(marked[3]);
    const auto& with = d.ctx.model.loadedDemand;
    const auto& without = base.ctx.model.loadedDemand;
    // A 24-hour run with occupancy 1: half the added trips each way.
    EXPECT_NEAR(with.VehicleTripsDirect[0], without.VehicleTripsDirect[0], 1e-6);
    // Half of the 10 added trips, 5, go in the direct direction.
    EXPECT_NEAR(with.VehicleTripsDirect[1], without.VehicleTripsDirect[1] + 5, 1e-3);
    // Purpose 3 has only its 4 added trips, so 2 go each way.
    EXPECT_NEAR(with.VehicleTripsDirect[2], 2, 1e-6);
    EXPECT_NEAR(with.VehicleTripsReverse[2], 2, 1e-6);
    // Purpose 3's trips all take the Alpha-Gamma time (6 minutes).
    EXPECT_DOUBLE_EQ(d.ctx.demand->TripLengthTable[6][3], 100);

    // With GetPersonTrips 'Y' and no AddPTrips.txt, the run stops with the upper-case file name.
    DistributionProject missing;
    missing.ctx.params.GetPersonTrips = 'Y';
    missing.Run();
    EXPECT_TRUE(missing.ctx.Stopped());
    EXPECT_EQ(missing.p.LastError().substr(0, 26), "Cannot find ADDPTRIPS.TXT!");
}

// The vehicle trip ends follow the class-1 table with its additions.
TEST(Distribution, VehicleTripEndsAfterTheAddedTables) {
    DistributionProject d;
    d.ctx.params.VehTrips = 'Y';
    d.ctx.params.GetVehicleTrips = 'Y';
    d.ctx.params.AddVTripsFactor = 1;
    // Adds 30 trips from Gate to itself at factor 1. The first test shows that the diagonal cell
    // of zone 4 is otherwise 0, so all 30 come from this table.
    d.p.Write(d.p.project(), "AddVTrips.txt",
              ScratchProject::Lines({"Gate", "END OF ROWS", "Gate", "END OF COLUMNS", "30", "END OF TABLES"}));
    d.Run();
    ASSERT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    const std::string ends = d.p.Read(d.p.reports(), "VehTrips.txt");
    // The last line of VehTrips.txt must end in the 30.0 trip end of the gate.
    EXPECT_EQ(ends.substr(ends.size() - 14), "        30.0\r\n");
    EXPECT_FLOAT_EQ(d.ctx.model.loadedDemand.IntrazonalTrips[4], 30.0f);
}

// A hand-filled state: two minutes, purposes 1 and 2.
struct LengthProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    // TripLengthTable has one row per minute (0 and 1) and one column per purpose, with column 0
    // unused. The direct and reverse totals check rounding to one decimal: 120.25 prints as 120.2
    // and 39.95 as 40.0.
    LengthProject() {
        SetParameterDefaults(ctx.params);
        ctx.params.Mask = p.reports();
        ctx.params.Lengthds = 'Y';
        ctx.demand->TripLengthTable = {{0, 25, 0, 0, 0, 0, 0, 0, 0}, {0, 75, 100, 0, 0, 0, 0, 0, 0}};
        ctx.model.loadedDemand.VehicleTripsDirect = {120.25, 40, 0, 0, 0, 0, 0, 0};
        ctx.model.loadedDemand.VehicleTripsReverse = {100, 39.95, 0, 0, 0, 0, 0, 0};
    }
};

TEST(LengthDistributions, WithoutLabels) {
    LengthProject l;
    l.ctx.params.LabelFiles = 'N';
    WriteLengthDistributions(l.ctx);
    // Purposes 3 to 8 have no trips, so each line ends with six zero columns: totals with one
    // decimal, distributions with three.
    const std::string zeros6 = "         0.0         0.0         0.0         0.0         0.0         0.0";
    const std::string pct6 = "       0.000       0.000       0.000       0.000       0.000       0.000";
    // Without labels, the two total lines start with 9999 and the distribution lines with their
    // minute.
    EXPECT_EQ(l.p.Read(l.p.reports(), "LengthDs.txt"),
              ScratchProject::Lines({"   9999       120.2        40.0" + zeros6, "   9999       100.0        40.0" + zeros6,
                                     "      0      25.000       0.000" + pct6, "      1      75.000     100.000" + pct6}));
}

// With labels, the report gains headings and Direct/Reverse row names. The header lines show
// PurpName entries 1 to 4.
TEST(LengthDistributions, WithLabelsAndThePurposeNames) {
    LengthProject l;
    l.ctx.params.LabelFiles = 'Y';
    l.ctx.params.PurpName = {"", "Work", "Shop", "HB?", "NHB", "HB4", "HB5", "HB6", "HB7"};
    WriteLengthDistributions(l.ctx);
    const std::string zeros6 = "         0.0         0.0         0.0         0.0         0.0         0.0";
    const std::string pct6 = "       0.000       0.000       0.000       0.000       0.000       0.000";
    EXPECT_EQ(l.p.Read(l.p.reports(), "LengthDs.txt"),
              ScratchProject::Lines({"TRIP LENGTH DISTRIBUTIONS", "", "Vehicle Trip Totals:", "",
                                     " Direction     Work        Shop         HB?         NHB", "",
                                     "Direct        120.2        40.0" + zeros6,
                                     "Reverse       100.0        40.0" + zeros6, "", "Distributions:", "",
                                     "  Length       Work        Shop         HB?         NHB", "",
                                     "      0      25.000       0.000" + pct6, "      1      75.000     100.000" + pct6}));
}

}  // namespace
}  // namespace kez
