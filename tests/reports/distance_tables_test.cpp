// The distance table of a class joined from the per-worker distance files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Three zones; worker 0 handled origin 3, worker 1 origin 1; nobody origin 2.
struct DistanceProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    DistanceProject() {
        SetParameterDefaults(ctx.params);
        ctx.params.Mask = p.reports();
        ctx.params.IntermediateMask = p.temp();
        ctx.model.network.NetworkZoneCount = 3;
        ctx.run.ThreadCount = 1;
    }
    void Workers(const std::string& letter) {
        p.Write(p.temp(), "HTimes0" + letter + ".tmp", ScratchProject::Lines({"3 9 9 0"}));
        p.Write(p.temp(), "HTimes1" + letter + ".tmp", ScratchProject::Lines({"1 0 5 9"}));
        p.Write(p.reports(), "Distance0" + letter + ".txt", ScratchProject::Lines({"     7.125123456.789     0.000"}));
        p.Write(p.reports(), "Distance1" + letter + ".txt", ScratchProject::Lines({"     0.000     2.500     7.125"}));
    }
};

const std::string kJoined = ScratchProject::Lines({"     0.000     2.500     7.125", "     0.000     0.000     0.000",
                                                   "     7.125123456.789     0.000"});

TEST(DistanceTables, RowsGoToTheirOriginsAndUnhandledZonesGetZeros) {
    DistanceProject d;
    d.Workers("");
    MergeDistanceFiles(d.ctx, '-');
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), kJoined);
}

TEST(DistanceTables, ALetteredClassReadsItsOwnFiles) {
    DistanceProject d;
    d.Workers("B");
    MergeDistanceFiles(d.ctx, 'B');
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "DistanceB.txt"), kJoined);
    EXPECT_FALSE(d.p.Exists(d.p.reports(), "Distance.txt"));
}

// Rows held in memory make the table the workers' files make, each cut to the
// table's width, over an older and longer table.
TEST(DistanceTables, RowsInMemoryMakeTheSameTableOverALongerOne) {
    DistanceProject d;
    d.p.Write(d.p.reports(), "Distance.txt", std::string(5000, 'o'));
    const std::vector<std::string> held = {"", "     0.000     2.500     7.125 beyond", "     0.000     0.000     0.000",
                                           "     7.125123456.789     0.000"};
    MergeDistanceFiles(d.ctx, '-', &held);
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), kJoined);
}

// Rows put at their places as they come, in any order, make the same table
// over an older and longer one; with a row missing or failed, the join writes
// the table from the rows it holds.
TEST(DistanceTables, RowsPutAtTheirPlacesMakeTheSameTable) {
    const std::vector<std::string> held = {"", "     0.000     2.500     7.125 beyond", "     0.000     0.000     0.000",
                                           "     7.125123456.789     0.000"};
    struct Case {
        const char* name;
        std::vector<int> origins;  // put in this order
        const char* shortRow;      // put as origin 2's row, when not null
    } cases[] = {
        {"every row, out of order", {3, 1, 2}, nullptr},
        {"a row not put", {3, 1}, nullptr},
        {"a row shorter than the table's", {3, 1}, "     0.000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistanceProject d;
        d.p.Write(d.p.reports(), "Distance.txt", std::string(5000, 'o'));
        DistanceTableRows rows(d.ctx, '-', 3);
        for (const int o : c.origins) rows.Put(o, held[static_cast<std::size_t>(o)] + "\r\n");
        if (c.shortRow != nullptr) rows.Put(2, c.shortRow);
        EXPECT_EQ(rows.Complete(), c.origins.size() == 3);
        MergeDistanceFiles(d.ctx, '-', &held, &rows);
        EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
        EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), kJoined);
    }
}

// A path building stopped before the join leaves the earlier table whole when no
// row went into it, and no table at all, never one of new rows among old ones,
// when some did.
TEST(DistanceTables, ATableLeftUnjoinedHoldsNoRowsOfTwoRuns) {
    const std::string old(5000, 'o');
    for (const bool put : {false, true}) {
        SCOPED_TRACE(put ? "rows put" : "no row put");
        DistanceProject d;
        d.p.Write(d.p.reports(), "Distance.txt", old);
        {
            DistanceTableRows rows(d.ctx, '-', 3);
            if (put) rows.Put(1, "     0.000     2.500     7.125\r\n");
        }
        EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), put ? "" : old);
    }
}

// While the rows come (a path building killed before the join leaves the table so)
// the table holds the rows put and nothing of the earlier table: the first row
// empties it.
TEST(DistanceTables, ATableFillingHoldsNoRowOfTheEarlierOne) {
    DistanceProject d;
    d.p.Write(d.p.reports(), "Distance.txt", std::string(5000, 'o'));
    DistanceTableRows rows(d.ctx, '-', 3);
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), std::string(5000, 'o'));
    const std::string third = "     7.125123456.789     0.000\r\n";
    rows.Put(3, third);
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), std::string(2 * third.size(), '\0') + third);
}

// Without an earlier table (the run start removes it), a path building stopped
// before the join leaves none, whether rows went in or not.
TEST(DistanceTables, AStoppedPathBuildingLeavesNoTableWhereThereWasNone) {
    for (const bool put : {false, true}) {
        SCOPED_TRACE(put ? "rows put" : "no row put");
        DistanceProject d;
        {
            DistanceTableRows rows(d.ctx, '-', 3);
            if (put) rows.Put(1, "     0.000     2.500     7.125\r\n");
        }
        EXPECT_FALSE(d.p.Exists(d.p.reports(), "Distance.txt"));
    }
}

TEST(DistanceTables, AMissingOrShortWorkerFileIsNamed) {
    struct Case {
        const char* file;
        const char* text;  // nullptr: the file is removed
    };
    for (const Case& c : {Case{"Distance1.txt", nullptr}, Case{"Distance1.txt", "     0.000     2.500\r\n"},
                          Case{"Distance0.txt", ""}}) {
        DistanceProject d;
        d.Workers("");
        if (c.text == nullptr) {
            std::remove((d.p.reports() + c.file).c_str());
        } else {
            d.p.Write(d.p.reports(), c.file, c.text);
        }
        MergeDistanceFiles(d.ctx, '-');
        EXPECT_TRUE(d.ctx.Stopped()) << c.file;
        EXPECT_NE(d.p.LastError().find(c.file), std::string::npos) << d.p.LastError();
    }
}

}  // namespace
}  // namespace kez
