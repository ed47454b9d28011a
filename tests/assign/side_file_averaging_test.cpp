// Averaging of the text side files: turning movements matched by key (first
// unmatched in work-file order; only new w v, only old (1 - w) old), the stops of
// messages 12 to 15 that leave the new file, volume lists and zone-spread volumes
// paired by position, the averaged trip table of 60 and 61 zones, and the work
// copies gone afterwards.
#include "assign/averaging/side_file_averaging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assign/network/link_volume_line.h"
#include "model/network/network_copy.h"
#include "model/project_paths.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// A "TurnMove.txt" line: the two links in 7 characters each, the volume in 10 with 1 decimal.
std::string Move(const std::string& key, double volume) { return key + FormatFixed(volume, 10, 1) + "\r\n"; }

class SideFileAveraging : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) { p.Write(p.reports(), name, text); }
    std::string Read(const std::string& name) const { return p.Read(p.reports(), name); }
    bool Has(const std::string& name) const { return p.Exists(p.reports(), name); }

    ScratchProject p;
    Context& ctx = p.ctx;
};

TEST_F(SideFileAveraging, MovementsAreMatchedByKeyAndTheMissingSideCountsZero) {
    // Work file: A twice (the second A pairs with the new file's second A), B only old.
    Write("WorkMoveT.txt", Move("      1      2", 100) + Move("      3      4", 40) + Move("      1      2", 10));
    Write("TurnMoveT.txt", Move("      1      2", 200) + Move("      5      6", 80) + Move("      1      2", 30));
    AverageTurnMovements(ctx, "T", 0, 0.25);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    EXPECT_EQ(Read("TurnMoveT.txt"), Move("      1      2", 125) + Move("      5      6", 20) +
                                         Move("      1      2", 15) + Move("      3      4", 30));
    EXPECT_FALSE(Has("WorkMoveT.txt"));
}

TEST_F(SideFileAveraging, MovementFaultsStopTheRunAndLeaveTheNewFile) {
    struct Case {
        const char* name;
        std::string work;
        std::string fresh;
        const char* message;
    };
    std::string many;
    for (int k = 0; k <= 10000; ++k) many += Move("      1      2", 1);
    const Case cases[] = {
        {"no work file", "", Move("      1      2", 1), "Cannot find WORKMOVE.TXT"},
        {"blank key", Move("              ", 1), Move("      1      2", 1), "Incompatible formats"},
        {"missing movements", Move(" 999999 999999", 1), Move("      1      2", 1), "Missing movements"},
        {"warning in the new file", Move("      1      2", 1), "Warning:      something\r\n", "Missing movements"},
        {"too many movements", many, Move("      1      2", 1), "Too many movements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        if (!c.work.empty()) q.Write(q.reports(), "WorkMove.txt", c.work);
        q.Write(q.reports(), "TurnMove.txt", c.fresh);
        AverageTurnMovements(q.ctx, "", 0, 0.5);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_NE(q.LastError().find(c.message), std::string::npos) << q.LastError();
        EXPECT_EQ(q.Read(q.reports(), "TurnMove.txt"), c.fresh);
        EXPECT_FALSE(q.Exists(q.reports(), "WorkMove.txt"));
    }
}

TEST_F(SideFileAveraging, VolumeListsArePairedByPosition) {
    ctx.run.DynamicRun = true;
    Write("WorkClassT2.txt", LinkVolumeLine(1, 100, 0) + "\r\n" + LinkVolumeLine(7, 10, 20) + "\r\n");
    Write("ClassVolsT2.txt", LinkVolumeLine(1, 300, 0) + "\r\n" + LinkVolumeLine(7, 30, 0) + "\r\n" +
                                 LinkVolumeLine(9, 5, 5) + "\r\n");
    AverageValueFile(ctx, "WorkClassT", "ClassVolsT", 2, 0.5);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    // The lines end with the work file's.
    EXPECT_EQ(Read("ClassVolsT2.txt"), LinkVolumeLine(1, 200, 0) + "\r\n" + LinkVolumeLine(7, 20, 10) + "\r\n");
    EXPECT_FALSE(Has("WorkClassT2.txt"));
    EXPECT_FALSE(Has("WorkWorkSelZones.txt"));
}

TEST_F(SideFileAveraging, AShorterNewListStopsTheRunNamingIt) {
    Write("WorkVols.txt", LinkVolumeLine(1, 100, 0) + "\r\n" + LinkVolumeLine(2, 1, 1) + "\r\n");
    Write("SelVols.txt", LinkVolumeLine(1, 300, 0) + "\r\n");
    AverageValueFile(ctx, "WorkVols", "SelVols", 0, 0.5);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_NE(p.LastError().find("SelVols.txt"), std::string::npos) << p.LastError();
    EXPECT_EQ(Read("SelVols.txt"), LinkVolumeLine(1, 300, 0) + "\r\n");
}

TEST_F(SideFileAveraging, SpreadVolumesAreBlendedWithTabs) {
    Write("WorkSprd.txt", "12 10 20 30\r\n");
    Write("SprdVols.txt", "12 30 0 30\r\n");
    AverageSpreadVolumes(ctx, 0, 0.5);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    std::string expected = "12";
    for (double x : {20.0, 10.0, 30.0}) {
        expected += '\t';
        AppendLongReal(expected, x);
    }
    EXPECT_EQ(Read("SprdVols.txt"), expected + "\r\n");
    EXPECT_FALSE(Has("WorkSprd.txt"));
}

TEST_F(SideFileAveraging, IntervalSpreadVolumesAreTheIntervalsOwn) {
    // The loading writes the interval's number after the stem; interval 1's files stay.
    ctx.run.DynamicRun = true;
    for (const char* interval : {"1", "2"}) {
        Write(std::string("WorkSprd") + interval + ".txt", "7 8 0 4\r\n");
        Write(std::string("SprdVols") + interval + ".txt", "7 2 6 0\r\n");
    }
    AverageSpreadVolumes(ctx, 2, 0.25);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    std::string expected = "7";
    for (double x : {6.5, 1.5, 3.0}) {
        expected += '\t';
        AppendLongReal(expected, x);
    }
    EXPECT_EQ(Read("SprdVols2.txt"), expected + "\r\n");
    EXPECT_FALSE(Has("WorkSprd2.txt"));
    EXPECT_EQ(Read("WorkSprd1.txt"), "7 8 0 4\r\n");
    EXPECT_EQ(Read("SprdVols1.txt"), "7 2 6 0\r\n");
}

// A trip table of `zones` zones with cell (i, j) = factor (100 i + j).
void WriteTable(Context& ctx, const std::string& path, int zones, double factor) {
    ODRowFile file;
    file.Create(ctx.outputs, path);
    std::vector<double> row(static_cast<std::size_t>(zones) + 1);
    for (int i = 1; i <= zones; ++i) {
        for (int j = 1; j <= zones; ++j) row[static_cast<std::size_t>(j)] = factor * (100 * i + j);
        file.WriteRow(row, i, RecordsPerRowFor(zones), zones);
    }
}

TEST_F(SideFileAveraging, TheTripTableStartsFromTheFirstPassThenIsUpdatedInPlace) {
    for (int zones : {60, 61}) {
        SCOPED_TRACE(zones);
        ScratchProject q;
        q.ctx.model.network.ZoneCount = zones;
        q.ctx.params.Intermediate = 'Y';
        WriteTable(q.ctx, TemporaryPath(q.ctx, "WorkTrip.tmp"), zones, 1);
        WriteTable(q.ctx, TemporaryPath(q.ctx, "AutoTrip.tmp"), zones, 3);
        AverageTableBin(q.ctx, 0, 1, 0.5);  // 1 + (3 - 1) / 2 = 2
        ASSERT_FALSE(q.ctx.Stopped()) << q.LastError();
        // The second averaging reads the table itself, not the first pass's trips.
        std::filesystem::remove(TemporaryPath(q.ctx, "WorkTrip.tmp"));
        WriteTable(q.ctx, TemporaryPath(q.ctx, "AutoTrip.tmp"), zones, 0.5);
        AverageTableBin(q.ctx, 0, 2, 0.5);  // 2 + (0.5 - 2) / 2 = 1.25
        ASSERT_FALSE(q.ctx.Stopped()) << q.LastError();
        ODRowFile table;
        table.OpenReadOnly(ReportsPath(q.ctx, "Table.bin"));
        EXPECT_EQ(table.SizeInBytes(), TableRecordsFor(zones) * kRecordBytes);
        std::vector<double> row(static_cast<std::size_t>(zones) + 1);
        for (int i : {1, zones}) {
            table.ReadRow(row, i, RecordsPerRowFor(zones), zones);
            for (int j : {1, 60, zones}) EXPECT_FLOAT_EQ(row[static_cast<std::size_t>(j)], 1.25 * (100 * i + j));
        }
    }
}

// A stop raised while the table's rows are averaged (the window's Stop is seen
// every 256 rows; a signal at any row) is honoured once the table is whole: it
// never holds rows of two averagings, nor is a first table cut short, and the
// stop stays raised for the run to end "Terminated".
TEST_F(SideFileAveraging, AStopDuringTheTripTableAveragingLeavesAWholeAveraging) {
    constexpr int kZones = 300;
    for (const int n : {1, 2}) {
        SCOPED_TRACE(n == 1 ? "first averaging" : "later averaging");
        ScratchProject q;
        q.ctx.model.network.ZoneCount = kZones;
        q.ctx.params.Intermediate = 'Y';
        WriteTable(q.ctx, TemporaryPath(q.ctx, "WorkTrip.tmp"), kZones, 1);
        WriteTable(q.ctx, TemporaryPath(q.ctx, "AutoTrip.tmp"), kZones, 3);
        double expected = 2;  // 1 + (3 - 1) / 2
        if (n == 2) {
            AverageTableBin(q.ctx, 0, 1, 0.5);
            ASSERT_FALSE(q.ctx.Stopped()) << q.LastError();
            WriteTable(q.ctx, TemporaryPath(q.ctx, "AutoTrip.tmp"), kZones, 0.5);
            expected = 1.25;  // 2 + (0.5 - 2) / 2
        }
        int rowsSeen = 0;
        q.host.onProcessMessages = [&] {
            rowsSeen += 256;
            q.ctx.StopRun();  // Stop pressed at row 256
        };
        AverageTableBin(q.ctx, 0, n, 0.5);
        EXPECT_EQ(rowsSeen, 256);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_TRUE(q.LastError().empty()) << q.LastError();
        ODRowFile table;
        table.OpenReadOnly(ReportsPath(q.ctx, "Table.bin"));
        ASSERT_EQ(table.SizeInBytes(), TableRecordsFor(kZones) * kRecordBytes);
        std::vector<double> row(static_cast<std::size_t>(kZones) + 1);
        for (int i = 1; i <= kZones; ++i) {
            table.ReadRow(row, i, RecordsPerRowFor(kZones), kZones);
            for (int j : {1, kZones}) {
                ASSERT_FLOAT_EQ(row[static_cast<std::size_t>(j)], expected * (100 * i + j)) << "row " << i;
            }
        }
    }
}

}  // namespace
}  // namespace kez
