// Zone-spread loading on hand-written trees of the six-link network:
//
//   zone 1 (node 1) -1- node 4 -2- node 5 -3- zone 2 (node 2)
//                          \-6-  node 6 -4-/      (link 4 runs from 6 to 5)
//
// Zone 1 is loaded at nodes 4 (share 0.75) and 6 (0.25), zone 2 at node 5, zone 3
// nowhere. Origin 1 (worker 0) has a tree from each of its loading nodes, origin 2
// (worker 1) one from node 5. Trips: 1 to 2: 8, 1 to 1: 4, 2 to 1: 10.
#include <gtest/gtest.h>

#include <functional>

#include "assign/assign_services.h"
#include "paths/search/path_files.h"
#include "support/loading_fixture.h"
#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::LoadProject;
using fixture::LoadTree;

constexpr int AB = 1;
constexpr int BA = 0;

constexpr const char* kZoneSplit =
    "1 2\r\n"
    "4  7.50000000000000E-0001  3.0E+0000 10 20\r\n"
    "6  2.50000000000000E-0001  1.0E+0000 30 40\r\n"
    "2 1\r\n"
    "5  1.00000000000000E+0000  4.0E+0000 50 60\r\n"
    "3 0\r\n";

struct SpreadFixture {
    LoadProject p;
    LoadTree fromFour, fromSix, fromFive;
    SpreadFixture() {
        fixture::BuildNetwork(p.ctx, {{.type = 2}, {.type = 2}, {.type = 2}, {.type = 1}, {.type = 1}, {.type = 1}},
                              {{.a = 1, .b = 4, .type = 3},
                               {.a = 4, .b = 5},
                               {.a = 5, .b = 2, .type = 3},
                               {.a = 6, .b = 5},
                               {.a = 3, .b = 6, .type = 3},
                               {.a = 4, .b = 6}});
        p.ctx.params.ZoneSpread = 'Y';
        WriteTreeHeader(p.ctx);
        p.AllocateTables();
        p.Labels({});
        p.Write(p.temp(), "Turns.tmp", "");
        p.Write(p.temp(), "ZoneSplit.tmp", kZoneSplit);
        p.ctx.run.ThreadCount = 1;
        auto& t = p.ctx.model.TripTable;
        t[1][2] = 8;
        t[1][1] = 4;  // intrazonal: loaded between the zone's loading nodes
        t[2][1] = 10;
        fromFour.Path(p.ctx, {{2, AB}}).Path(p.ctx, {{6, AB}});
        fromSix.Path(p.ctx, {{4, AB}}).Path(p.ctx, {{6, BA}});
        fromFive.Path(p.ctx, {{2, BA}}).Path(p.ctx, {{4, BA}});
    }
    void Load(int c = 1) {
        fixture::WriteLoadWorker(p.ctx, 0, {1}, {fromFour, fromSix});
        fixture::WriteLoadWorker(p.ctx, 1, {2}, {fromFive});
        AssignClass(p.ctx, c);
    }
    std::string Reports(const std::string& name) const { return p.Read(p.reports(), name); }
};

TEST(ZoneSpreadLoading, EachLoadingNodeCarriesItsShareOfTheZonesTrips) {
    SpreadFixture f;
    f.Load();
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    struct Volume {
        int link, direction;
        double vehicles;
    } volumes[] = {
        {2, AB, 6},     // 1 to 2 from node 4: 0.75 x 8
        {4, AB, 2},     // 1 to 2 from node 6: 0.25 x 8
        {6, AB, 0.75},  // 1 to 1, node 4 to node 6: 0.75 x 0.25 x 4
        {6, BA, 0.75},  // 1 to 1, node 6 to node 4
        {2, BA, 7.5},   // 2 to 1 at node 4: 0.75 x 10
        {4, BA, 2.5},   // 2 to 1 at node 6
        {1, AB, 0},     {1, BA, 0}, {3, AB, 0}, {3, BA, 0}, {5, AB, 0}, {5, BA, 0},
    };
    for (const Volume& v : volumes) {
        SCOPED_TRACE(testing::Message() << "link " << v.link << " direction " << v.direction);
        EXPECT_DOUBLE_EQ(f.p.Volume(1, 1, v.link, v.direction), v.vehicles);
    }
    // Per loading node: produced, attracted, and the intrazonal trips whose two
    // loading nodes coincide (0.75 x 0.75 x 4 at node 4, 0.25 x 0.25 x 4 at node 6).
    EXPECT_EQ(f.Reports("SprdVols.txt"),
              "4\t 6.75000000000000E+0000\t 8.25000000000000E+0000\t 2.25000000000000E+0000\r\n"
              "5\t 1.00000000000000E+0001\t 8.00000000000000E+0000\t 0.00000000000000E+0000\r\n"
              "6\t 2.75000000000000E+0000\t 3.25000000000000E+0000\t 2.50000000000000E-0001\r\n");
}

TEST(ZoneSpreadLoading, OnlyTheFirstClassKeepsThePreviousFileAsTheWorkCopy) {
    SpreadFixture f;
    f.p.ctx.params.ClassList[2] = 'T';
    f.p.Write(f.p.reports(), "SprdVols.txt", "previous pass\r\n");
    f.p.Write(f.p.reports(), "WorkSprd.txt", "older pass\r\n");
    f.Load(1);
    // The trucks: twice the trips.
    auto& t = f.p.ctx.model.TripTable;
    t[1][2] = 16;
    t[1][1] = 8;
    t[2][1] = 20;
    AssignClass(f.p.ctx, 2);
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    EXPECT_EQ(f.Reports("WorkSprd.txt"), "previous pass\r\n");
    EXPECT_EQ(f.Reports("SprdVols.txt"),
              "4\t 1.35000000000000E+0001\t 1.65000000000000E+0001\t 4.50000000000000E+0000\r\n"
              "5\t 2.00000000000000E+0001\t 1.60000000000000E+0001\t 0.00000000000000E+0000\r\n"
              "6\t 5.50000000000000E+0000\t 6.50000000000000E+0000\t 5.00000000000000E-0001\r\n");
    EXPECT_DOUBLE_EQ(f.p.Volume(2, 1, 2, AB), 12);
}

TEST(ZoneSpreadLoading, RecordsCarryTheFlowsSummedOverTheOriginsLoadingNodes) {
    SpreadFixture f;
    f.p.ctx.params.Select = 'Y';
    f.p.ctx.params.TableRefine = 'Y';
    f.p.ctx.params.EquilibriumIter = 1;
    f.p.ctx.run.RemainingPasses = 1;
    f.p.ctx.model.network.SelectLinksPresent = true;
    f.p.Labels({{2, "Main <S>"}});
    f.p.Write(f.p.temp(), "grdcount1.tmp", "4 0 100\r\n");  // link 4 counted A to B only
    f.Load();
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    EXPECT_EQ(f.Reports("Select.txt"),
              "       2\r\n"
              "   32001000\r\n"
              "2 0 1 2 0  6.00000000000000E+0000 1 1 1\r\n"
              "2 1 2 1 0  7.50000000000000E+0000 1 1 1\r\n");
    // Link 4 B to A carries 2.5 but is not counted in that direction.
    EXPECT_EQ(f.p.Read(f.p.temp(), "Ground.tmp"),
              "       4\r\n"
              "   32001000\r\n"
              "4 0 1 2 0   2.0000000 1 1 1\r\n");
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 2, AB), 6);
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 4, AB), 0);
}

TEST(ZoneSpreadLoading, OneWorkerOrTwoWriteTheSameFiles) {
    std::string files[2];
    for (int workers = 0; workers <= 1; ++workers) {
        SpreadFixture f;
        f.p.ctx.params.Select = 'Y';
        f.p.ctx.model.network.SelectLinksPresent = true;
        f.p.Labels({{2, "<S>"}, {4, "<S>"}, {6, "<S>"}});
        if (workers == 0) {
            f.p.ctx.run.ThreadCount = 0;
            fixture::WriteLoadWorker(f.p.ctx, 0, {1, 2}, {f.fromFour, f.fromSix, f.fromFive});
            AssignClass(f.p.ctx, 1);
        } else {
            f.Load();
        }
        ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
        files[workers] = f.Reports("SprdVols.txt") + f.Reports("Select.txt");
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_NE(files[0].find("2 1 2 1 0"), std::string::npos);
}

// "BigMicroODTable.txt" in the spread layout for interval 1: the class-1 lists of
// zones 1 and 2 as given, every other entry empty.
std::string SpreadMicroTable(const std::string& zone1, const std::string& zone2) {
    std::string table;
    for (int c = 1; c <= 10; ++c) {
        for (int z = 1; z <= 3; ++z) {
            const std::string& lists = c != 1 ? std::string() : z == 1 ? zone1 : z == 2 ? zone2 : std::string();
            table += "1 " + std::to_string(c) + " " + std::to_string(z) + (lists.empty() ? " 0\r\n" : " 1\r\n") + lists;
        }
    }
    return table;
}

TEST(ZoneSpreadLoading, MicroTripsJoinTheirLoadingNodesPairs) {
    SpreadFixture f;
    f.p.ctx.params.AddMTrips = 'Y';
    f.p.ctx.params.Select = 'Y';
    f.p.ctx.model.network.SelectLinksPresent = true;
    f.p.Labels({{4, "<S>"}});
    f.p.ctx.model.TripTable[2][1] = 0;  // zone 2 to zone 1: micro trips alone
    // From zone 1's second loading node (node 6): 70,000 to zone 2, 3 to node 4 of
    // its own zone. From zone 2 (node 5): 5 to zone 1's node 6.
    f.p.Write(f.p.temp(), "BigMicroODTable.txt",
              SpreadMicroTable("2 2\r\n1 2 70000\r\n1 1 3\r\n", "1 1\r\n2 1 5\r\n"));
    LoadMicroTripsSpread(f.p.ctx);
    f.Load();
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    struct Volume {
        int link, direction;
        double vehicles;
    } volumes[] = {
        {2, AB, 6},      // 1 to 2 from node 4: 0.75 x 8
        {4, AB, 70002},  // 1 to 2 from node 6: 0.25 x 8 + 70,000, kept whole
        {6, AB, 0.75},   // node 4 to node 6: 0.75 x 0.25 x 4
        {6, BA, 3.75},   // node 6 to node 4: 0.25 x 0.75 x 4 + 3
        {4, BA, 5},      // 2 to 1 at node 6: the micro trips alone
        {2, BA, 0},      // no trips to node 4 from zone 2
    };
    for (const Volume& v : volumes) {
        SCOPED_TRACE(testing::Message() << "link " << v.link << " direction " << v.direction);
        EXPECT_DOUBLE_EQ(f.p.Volume(1, 1, v.link, v.direction), v.vehicles);
    }
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 4, BA), 5);
    // Micro trips count as produced and attracted, never as internal.
    EXPECT_EQ(f.Reports("SprdVols.txt"),
              "4\t 6.75000000000000E+0000\t 3.75000000000000E+0000\t 2.25000000000000E+0000\r\n"
              "5\t 5.00000000000000E+0000\t 7.00080000000000E+0004\t 0.00000000000000E+0000\r\n"
              "6\t 7.00057500000000E+0004\t 5.75000000000000E+0000\t 2.50000000000000E-0001\r\n");
    // The record flow holds the micro trips; a pair without trip-table trips has no record.
    EXPECT_EQ(f.Reports("Select.txt"),
              "       4\r\n"
              "   32001000\r\n"
              "4 0 1 2 0  7.00020000000000E+0004 1 1 1\r\n");
    FreeMicroTripsSpread(f.p.ctx);
    EXPECT_TRUE(f.p.ctx.model.MicroTripSubLists.empty());
}

TEST(ZoneSpreadLoading, ADamagedMicroTripTableStopsTheRunNamingIt) {
    struct Case {
        const char* name;
        std::string table;
        bool whenLoading;  // found while loading the class, not while reading
    } cases[] = {
        {"an origin loading node beyond its zone", SpreadMicroTable("3 1\r\n1 2 4\r\n", ""), true},
        {"a destination loading node beyond its zone", SpreadMicroTable("1 1\r\n3 1 4\r\n", ""), true},
        {"a destination zone beyond the network", SpreadMicroTable("1 1\r\n1 4 4\r\n", ""), false},
        {"negative trips", SpreadMicroTable("1 1\r\n1 2 -4\r\n", ""), false},
        {"a list cut short", SpreadMicroTable("1 2\r\n1 2 4\r\n", ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadFixture f;
        f.p.ctx.params.AddMTrips = 'Y';
        f.p.Write(f.p.temp(), "BigMicroODTable.txt", c.table);
        LoadMicroTripsSpread(f.p.ctx);
        EXPECT_EQ(f.p.ctx.Stopped(), !c.whenLoading);
        if (c.whenLoading) f.Load();
        EXPECT_TRUE(f.p.ctx.Stopped());
        EXPECT_NE(f.p.LastError().find("BigMicroODTable.txt"), std::string::npos) << f.p.LastError();
    }
}

TEST(ZoneSpreadLoading, ADamagedOrMissingSplitFileStopsTheRunNamingIt) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
    } cases[] = {
        {"a missing file", nullptr},
        {"a zone beyond the network", "7 0\r\n"},
        {"a loading node beyond the network", "1 1\r\n9  1.0E+0000\r\n"},
        {"a block cut short", "1 2\r\n4  5.0E-0001\r\n"},
        {"a share that is not a number", "1 1\r\n4 half\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadFixture f;
        if (c.text == nullptr) std::remove((f.p.temp() + "ZoneSplit.tmp").c_str());
        else f.p.Write(f.p.temp(), "ZoneSplit.tmp", c.text);
        f.Load();
        EXPECT_TRUE(f.p.ctx.Stopped());
        EXPECT_NE(f.p.LastError().find("ZoneSplit.tmp"), std::string::npos) << f.p.LastError();
    }
}

}  // namespace
}  // namespace kez
