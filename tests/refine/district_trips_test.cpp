// District trips spread over zones with their trip-end weights.
#include <gtest/gtest.h>

#include <functional>

#include "refine/refine_project.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

using fixture::RefineProject;

// Four zones (3 internal, zone 4 an external station); districts "North" (zones
// 1, 4) and "South" (zones 2, 3).
struct Districts : RefineProject {
    Districts() : RefineProject(4) {
        ctx.model.InternalZoneCount = 3;
        // Nine numbers, a blank and an 8-character code, then the two weights.
        Write(temp(), "Zonal.tmp", Lines({"1 2 3 4 5 6 7 8 9 CODE ONE 0 0 7", "1 2 3 4 5 6 7 8 9 CODE TWO 0 0",
                                          "1 2 3 4 5 6 7 8 9  CODE 3  0 0"}));
        Write(temp(), "External.tmp", Lines({"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 0 0"}));
        // The district list gives the district count, then for each district its zone count and
        // zones: North holds zones 1 and 4, South zones 2 and 3.
        Write(temp(), "DistList.tmp", Lines({"2", "2", "1", "4", "2", "2", "3"}));
        Write(reports(), "DistLabl.txt", Lines({"North", "South"}));
        // Two tables that are added: the full 2 by 2 table, then a single North to South cell of
        // -25, so that cell sums to 20 - 25 = -5.
        Write(project(), "AddDTrips.txt",
              Lines({"North", "South", "END OF ROWS", "North", "South", "END OF COLUMNS", "10 20", "30 40", "North",
                     "END OF ROWS", "South", "END OF COLUMNS", "-25", "END OF TABLES"}));
    }
    TripTableArray Run() {
        // Every cell starts at -1, so any cell the call leaves unwritten shows up in the
        // expected-value checks.
        TripTableArray t(5, std::vector<float>(5, -1.0f));
        DisaggregateDistrictTrips(ctx, 1, 0, t);
        return t;
    }
};

TEST(DistrictTrips, ZeroWeightsBecomeOneAndTablesAddUp) {
    Districts p;
    p.ctx.params.AddFTripsFactor = 2;
    // With factor 2 and every weight 1, each cell is its district pair's trips times 2; for
    // example, South to South gives 40 * 2 = 80 for zones 2 and 3.
    const TripTableArray t = p.Run();
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // North->South: 20 - 25 is held at 0; the external station's own cell is 0.
    const std::vector<std::vector<float>> expected = {
        {20, 0, 0, 20}, {60, 80, 80, 60}, {60, 80, 80, 60}, {20, 0, 0, 0}};
    for (int o = 1; o <= 4; ++o) {
        for (int d = 1; d <= 4; ++d) {
            EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)], expected[o - 1][d - 1]) << o << d;
        }
    }
    // The district trips read for the run are not kept in the model afterwards.
    EXPECT_TRUE(p.ctx.model.DistrictTrips.empty());
}

TEST(DistrictTrips, WeightsAndIntervalFactor) {
    Districts p;
    p.Write(p.temp(), "Zonal.tmp", p.Lines({"1 2 3 4 5 6 7 8 9 CODE ONE 2 1", "1 2 3 4 5 6 7 8 9 CODE TWO 1 3",
                                            "1 2 3 4 5 6 7 8 9  CODE 3  0 0"}));
    // With a dynamic run and IntervalAddFTrips 'N', the expected cells leave out AddFTripsFactor
    // 5; each is origin weight times destination weight times district trips.
    p.ctx.run.DynamicRun = true;
    p.ctx.params.IntervalAddFTrips = 'N';
    p.ctx.params.AddFTripsFactor = 5;
    // The table starts at 0 here, and only the cells checked below matter.
    TripTableArray t(5, std::vector<float>(5, 0.0f));
    DisaggregateDistrictTrips(p.ctx, 1, 2, t);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // Zone 1 (origin weight 2) to zone 2 (destination weight 3), North->South 0, South->North 30.
    EXPECT_FLOAT_EQ(t[1][1], 2 * 1 * 10);
    EXPECT_FLOAT_EQ(t[2][1], 1 * 1 * 30);
    EXPECT_FLOAT_EQ(t[2][2], 1 * 3 * 40);
}

TEST(DistrictTrips, MissingOrBrokenFilesAreFatal) {
    struct Case {
        const char* name;
        std::function<void(Districts&)> setup;
        std::string message;
    };
    // Each case damages one input of the fixture, and the error must name the file or give the
    // message shown.
    const std::vector<Case> cases = {
        {"no district table", [](Districts& p) { std::remove((p.project() + "AddDTrips.txt").c_str()); }, "AddDTrips.txt"},
        {"zone outside the network", [](Districts& p) { p.Write(p.temp(), "DistList.tmp", p.Lines({"1", "1", "9"})); },
         "DistList.tmp"},
        {"district list ends early", [](Districts& p) { p.Write(p.temp(), "DistList.tmp", p.Lines({"2", "2", "1"})); },
         "Unexpected end of"},
        {"no labels", [](Districts& p) { std::remove((p.reports() + "DistLabl.txt").c_str()); }, "DistLabl.txt"},
        {"short labels", [](Districts& p) { p.Write(p.reports(), "DistLabl.txt", "North\r\n"); }, "DistLabl.txt"},
        {"short weights", [](Districts& p) { p.Write(p.temp(), "Zonal.tmp", "1 2 3\r\n"); }, "Zonal.tmp"},
        {"no external weights", [](Districts& p) { std::remove((p.temp() + "External.tmp").c_str()); }, "External.tmp"},
        {"unknown district",
         [](Districts& p) {
             p.Write(p.project(), "AddDTrips.txt", p.Lines({"East", "END OF ROWS", "North", "END OF COLUMNS", "1", "END OF TABLES"}));
         },
         "Error in district OD table\n\rAddDTrips.txt line 1: Name: East"},
        {"unreadable number",
         [](Districts& p) {
             p.Write(p.project(), "AddDTrips.txt", p.Lines({"North", "END OF ROWS", "North", "END OF COLUMNS", "5..5", "END OF TABLES"}));
         },
         "Error in district OD table"},
    };
    // A fresh fixture for each case keeps one case's damaged file from reaching the next.
    for (const Case& c : cases) {
        Districts p;
        c.setup(p);
        // The table is discarded; only the stop and the error text are checked.
        p.Run();
        EXPECT_TRUE(p.ctx.Stopped()) << c.name;
        EXPECT_NE(p.LastError().find(c.message), std::string::npos) << c.name << ": " << p.LastError();
    }
}

}  // namespace
}  // namespace kez
