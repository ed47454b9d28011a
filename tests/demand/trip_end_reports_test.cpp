// The district trip table, the trip ends per zone and the labels of the
// further modes' trip-end files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/generation/trip_end_reports.h"
#include "model/run_end_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Three zones with the table 1..9 row by row.
struct Reports {
    Reports() {
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 3;
        p.ctx.params.Intermediate = 'Y';
        p.ctx.params.District = 'Y';
        // Row 0 and element 0 of each row stay zero so zone z's cells are TripTable[z][1..3].
        p.ctx.model.TripTable = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}};
    }
    ScratchProject p;
};

TEST(DistrictTrips, FirstZonesHoldTheDistrictTotals) {
    Reports r;
    // Two districts, the first being zones 1 and 2 and the second zone 3 alone; district 1 to
    // itself is 1 + 2 + 4 + 5 = 12, to district 2 is 3 + 6 = 9, and district 2 to district 1 is 7
    // + 8 = 15.
    r.p.Write(r.p.temp(), "DistList.tmp", ScratchProject::Lines({"2", "2", "1", "2", "1", "3"}));
    WriteDistrictTrips(r.p.ctx, 0);
    ASSERT_FALSE(r.p.ctx.Stopped()) << r.p.LastError();
    EXPECT_EQ(r.p.Read(r.p.reports(), "District.txt"),
              ScratchProject::Lines({"        12.0         9.0", "        15.0         9.0"}));
    // The table keeps the aggregated first-zone row and column; other zones keep theirs.
    EXPECT_EQ(r.p.ctx.model.TripTable[1], (std::vector<float>{0, 12, 7, 9}));
    // Zone 1's row adds rows 1 and 2 (2 + 5 = 7, 3 + 6 = 9), and zone 3's column-1 cell adds
    // columns 1 and 2 (7 + 8 = 15).
    EXPECT_EQ(r.p.ctx.model.TripTable[3], (std::vector<float>{0, 15, 8, 9}));

    // The transit table's file, and an interval's vehicle file.
    Reports transit;
    // One district made of zone 2 alone, so its one cell is (2, 2) = 5; argument 1 writes
    // DistTran.txt.
    transit.p.Write(transit.p.temp(), "DistList.tmp", ScratchProject::Lines({"1", "1", "2"}));
    WriteDistrictTrips(transit.p.ctx, 1);
    EXPECT_EQ(transit.p.Read(transit.p.reports(), "DistTran.txt"), ScratchProject::Lines({"         5.0"}));
    transit.p.ctx.run.DynamicRun = true;
    transit.p.ctx.run.CurrentInterval = 4;
    WriteDistrictTrips(transit.p.ctx, 0);
    EXPECT_TRUE(transit.p.Exists(transit.p.reports(), "District4.txt"));
}

TEST(DistrictTrips, NoDistrictsNoFileAndABadListStopsTheRun) {
    Reports none;
    none.p.Write(none.p.temp(), "DistList.tmp", ScratchProject::Lines({"0"}));
    WriteDistrictTrips(none.p.ctx, 0);
    EXPECT_FALSE(none.p.ctx.Stopped()) << none.p.LastError();
    EXPECT_FALSE(none.p.Exists(none.p.reports(), "District.txt"));

    // Each of these stops the run with an error naming DistList.tmp: a zone past the three zones,
    // two districts with only one listed, and no list file at all.
    for (const char* list : {"1\r\n1\r\n4\r\n", "2\r\n1\r\n1\r\n", ""}) {
        SCOPED_TRACE(list);
        Reports r;
        if (*list != '\0') r.p.Write(r.p.temp(), "DistList.tmp", list);
        WriteDistrictTrips(r.p.ctx, 0);
        EXPECT_TRUE(r.p.ctx.Stopped());
        EXPECT_NE(r.p.LastError().find("DistList.tmp"), std::string::npos) << r.p.LastError();
        EXPECT_FALSE(r.p.Exists(r.p.reports(), "District.txt"));
    }
}

// The transit district table leaves the list for the district disaggregation
// after it; the run's end removes it.
TEST(DistrictTrips, TheDistrictListStaysUntilTheRunEnds) {
    Reports r;
    r.p.ctx.params.Intermediate = 'N';
    r.p.ctx.params.District = 'N';
    r.p.Write(r.p.temp(), "DistList.tmp", ScratchProject::Lines({"1", "1", "2"}));
    // With both switches 'N', the transit table's call still keeps the list; only
    // DeleteRunEndFiles removes it.
    WriteDistrictTrips(r.p.ctx, 1);
    ASSERT_FALSE(r.p.ctx.Stopped()) << r.p.LastError();
    EXPECT_TRUE(r.p.Exists(r.p.temp(), "DistList.tmp"));
    DeleteRunEndFiles(r.p.ctx);
    EXPECT_FALSE(r.p.Exists(r.p.temp(), "DistList.tmp"));
}

TEST(TripEnds, LeavingArrivingAndIntrazonalTrips) {
    Reports r;
    // Leaving and arriving trips leave out the intrazonal cell: zone 1 leaves 1 + 2 + 3 - 1 = 5
    // and receives 1 + 4 + 7 - 1 = 11.
    WriteTripEnds(r.p.ctx, 0);
    EXPECT_EQ(r.p.Read(r.p.reports(), "VehTrips.txt"),
              ScratchProject::Lines({"         5.0        11.0         1.0", "        10.0        10.0         5.0",
                                     "        15.0         9.0         9.0"}));
    WriteTripEnds(r.p.ctx, 1);
    EXPECT_EQ(r.p.Read(r.p.reports(), "TranTrip.txt"), r.p.Read(r.p.reports(), "VehTrips.txt"));
    r.p.ctx.run.DynamicRun = true;
    r.p.ctx.run.CurrentInterval = 2;
    WriteTripEnds(r.p.ctx, 0);
    EXPECT_TRUE(r.p.Exists(r.p.reports(), "VehTrips2.txt"));
}

TEST(TripEnds, ModeLabels) {
    // Characters not allowed in file names become '_', an empty name falls back to M and the mode
    // number, and the label with Trip appended is cut to 18 characters.
    struct Case {
        std::string name;
        int mode;
        std::string label;
    } cases[] = {
        {"Bus/Rail", 3, "Bus_RailTrip"},
        {"", 5, "M5Trip"},
        {"a\"*/:<>?\\|b", 4, "a_________bTrip"},
        {"Long distance coach", 6, "Long distance coac"},
        {"Walk", 3, "WalkTrip"},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeTripLabel(c.name, c.mode), c.label) << c.name;
}

}  // namespace
}  // namespace kez
