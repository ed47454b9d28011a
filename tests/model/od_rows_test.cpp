// Binary OD-row files: layout of rows and records, round trips through every
// table kind, the averaging sources, and the fatal close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/tables/od_rows.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::ScratchFolder;

// A value of (row, column) that single precision does not hold exactly.
double CellValue(int row, int column) { return row * 1000.0 + column + 0.1; }

std::vector<double> RowOf(int row, int zones) {
    std::vector<double> values(kMaxZones + 1, -1.0);
    for (int d = 1; d <= zones; ++d) values[d] = CellValue(row, d);
    return values;
}

float StoredSingle(const std::string& bytes, std::int64_t record, int slot) {
    float f;
    std::memcpy(&f, bytes.data() + record * kRecordBytes + slot * 4, 4);
    return f;
}

TEST(ODRows, RecordsPerRowAndTableSize) {
    struct Case {
        int zones, records;
        std::int64_t tableRecords;
    } cases[] = {{1, 1, 1}, {60, 1, 60}, {61, 2, 122}, {120, 2, 240}, {121, 3, 363}, {6000, 100, 600000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zones);
        EXPECT_EQ(RecordsPerRowFor(c.zones), c.records);
        EXPECT_EQ(TableRecordsFor(c.zones), c.tableRecords);
    }
}

// Every kind of ReadODRow / WriteODRow and every source of ReadTableRow, for
// tables of one full record, one full and one nearly empty record, and two full
// records a row. Rows are written last to first and read back first to last.
TEST(ODRows, RowsRoundTripThroughEveryKind) {
    for (int zones : {60, 61, 120}) {
        SCOPED_TRACE(zones);
        ScratchFolder dir;
        RecordingHost host;
        Context ctx(host);
        ctx.run.TransitModelled = true;
        ctx.model.network.ZoneCount = zones;
        ODRowState& s = ctx.model.odRows;
        s.RecordsPerRow = RecordsPerRowFor(zones);
        for (int kind = 0; kind <= 7; ++kind) {
            SCOPED_TRACE(kind);
            const std::string path = dir.Path("kind" + std::to_string(kind) + ".bin");
            ODRowFile& f = kind == 0 ? s.ODFile : kind == 1 ? s.TransitODFile : s.ModeODFiles[kind];
            f.Create(ctx.outputs, path);
            for (int r = zones; r >= 1; --r) WriteODRow(ctx, RowOf(r, zones), r, kind);
            EXPECT_EQ(f.SizeInBytes(), TableRecordsFor(zones) * kRecordBytes);
            for (int r = 1; r <= zones; ++r) {
                std::vector<double> back(kMaxZones + 1, -7.0);
                ReadODRow(ctx, back, r, kind);
                for (int d = 1; d <= zones; ++d) {
                    ASSERT_EQ(back[d], static_cast<double>(static_cast<float>(CellValue(r, d)))) << r << "," << d;
                }
                EXPECT_EQ(back[0], -7.0);
                EXPECT_EQ(back[zones + 1], -7.0);  // beyond N: not changed by a read
            }
            // Value (r, d) sits in record (r - 1) * B + (d - 1) div 60, slot (d - 1) mod 60.
            const std::string bytes = ReadFile(path);
            const int r = zones, d = zones;
            EXPECT_EQ(StoredSingle(bytes, (r - 1) * s.RecordsPerRow + (d - 1) / 60, (d - 1) % 60),
                      static_cast<float>(CellValue(r, d)));
        }
        // The averaging sources read with AveragedZoneCount.
        s.AveragedZoneCount = zones;
        s.AverageODFileA.Open(ctx.outputs, dir.Path("kind2.bin"));
        s.AverageODFileB.Open(ctx.outputs, dir.Path("kind3.bin"));
        for (int source = 0; source <= 2; ++source) {
            SCOPED_TRACE(source);
            std::vector<double> back(kMaxZones + 1, 0.0);
            ReadTableRow(ctx, back, 2, source);
            EXPECT_EQ(back[zones], static_cast<double>(static_cast<float>(CellValue(2, zones))));
        }
    }
}

TEST(ODRows, KindsBeyondSevenReadAndWriteNothing) {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx(host);
    ctx.model.network.ZoneCount = 3;
    ctx.model.odRows.ODFile.Create(ctx.outputs, dir.Path("t.bin"));
    WriteODRow(ctx, RowOf(1, 3), 1, 8);
    EXPECT_EQ(ctx.model.odRows.ODFile.SizeInBytes(), 0);
    std::vector<double> values(kMaxZones + 1, 5.0);
    ReadODRow(ctx, values, 1, 8);
    ReadTableRow(ctx, values, 1, 3);
    EXPECT_EQ(values[1], 5.0);
}

TEST(ODRows, ReadingPastTheEndOrAnUnopenedTableRaisesAFileErrorNamingIt) {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx(host);
    ctx.model.network.ZoneCount = 2;
    ODRowFile& f = ctx.model.odRows.ODFile;
    f.Create(ctx.outputs, dir.Path("short.bin"));
    WriteODRow(ctx, RowOf(1, 2), 1, 0);
    std::vector<double> values(kMaxZones + 1, 0.0);
    try {
        ReadODRow(ctx, values, 2, 0);
        FAIL() << "row 2 does not exist";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), dir.Path("short.bin"));
    }
    f.Close();
    EXPECT_THROW(ReadODRow(ctx, values, 1, 0), FileError);
    EXPECT_THROW(ODRowFile().Open(ctx.outputs, dir.Path("missing.bin")), FileError);
}

// A table created over an older, longer file reads, sizes and ends as a new one:
// nothing of the older file shows, past its rows or in rows skipped.
TEST(ODRows, TableCreatedOverALongerFileShowsNothingOfIt) {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx(host);
    ctx.model.network.ZoneCount = 70;  // two records a row
    ctx.model.odRows.RecordsPerRow = RecordsPerRowFor(70);
    const std::int64_t row = 2 * kRecordBytes;
    const std::string path = dir.Path("over.bin");
    ODRowFile& f = ctx.model.odRows.ODFile;
    std::vector<double> values(kMaxZones + 1, 0.0);
    // Rows 1 and 3 written, row 2 skipped.
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "row skipped" : "rows in order");
        fixture::WriteFile(path, std::string(static_cast<std::size_t>(10 * row), '\x7f'));
        f.Create(ctx.outputs, path);
        WriteODRow(ctx, RowOf(1, 70), 1, 0);
        if (skipped) WriteODRow(ctx, RowOf(3, 70), 3, 0);
        EXPECT_EQ(f.SizeInBytes(), (skipped ? 3 : 1) * row);
        EXPECT_THROW(ReadODRow(ctx, values, 4, 0), FileError);
        if (skipped) {
            ReadODRow(ctx, values, 2, 0);
            EXPECT_EQ(values[1], 0.0);
            EXPECT_EQ(values[70], 0.0);
        } else {
            EXPECT_THROW(ReadODRow(ctx, values, 2, 0), FileError);
        }
        f.Close();
        const std::string bytes = ReadFile(path);
        ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), (skipped ? 3 : 1) * row);
        EXPECT_EQ(StoredSingle(bytes, 0, 0), static_cast<float>(CellValue(1, 1)));
        if (skipped) {
            EXPECT_EQ(StoredSingle(bytes, 2, 0), 0.0f);
            EXPECT_EQ(StoredSingle(bytes, 4, 0), static_cast<float>(CellValue(3, 1)));
        }
    }
}

// A table stopped on the way (a killed run: no close, no cut) holds the rows it
// wrote and nothing of the longer file it replaces; a work table written over in
// place still holds the older file's bytes behind its rows until its close.
TEST(ODRows, TableStoppedOnTheWayHoldsNothingOfTheFileItReplaces) {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx(host);
    ctx.model.network.ZoneCount = 70;  // two records a row
    ctx.model.odRows.RecordsPerRow = RecordsPerRowFor(70);
    const std::size_t row = 2 * kRecordBytes;
    const std::string path = dir.Path("Table.bin");
    const std::string old(10 * row, '\x7f');
    for (const Overwrite how : {Overwrite::Afresh, Overwrite::InPlace}) {
        SCOPED_TRACE(how == Overwrite::Afresh ? "afresh" : "in place");
        fixture::WriteFile(path, old);
        ODRowFile& f = ctx.model.odRows.ODFile;
        if (how == Overwrite::Afresh) {
            f.Create(ctx.outputs, path);
        } else {
            f.Create(ctx.outputs, path, how);
        }
        WriteODRow(ctx, RowOf(1, 70), 1, 0);
        const std::string bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), how == Overwrite::Afresh ? row : old.size());
        EXPECT_EQ(StoredSingle(bytes, 0, 0), static_cast<float>(CellValue(1, 1)));
        f.Close();
        EXPECT_EQ(ReadFile(path).size(), row);
    }
}

TEST(ODRows, FatalCloseCutsTextsTo70AndClosesTheTables) {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx(host);
    ctx.run.TransitModelled = true;
    ctx.model.odRows.ODFile.Create(ctx.outputs, dir.Path("a.bin"));
    ctx.model.odRows.TransitODFile.Create(ctx.outputs, dir.Path("t.bin"));
    const std::string text(100, 'x');
    const std::string detail(80, 'y');
    CloseODFilesWithFatalError(ctx, text, detail, 7);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_FALSE(ctx.model.odRows.ODFile.IsOpen());
    EXPECT_FALSE(ctx.model.odRows.TransitODFile.IsOpen());
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].caption, "Terminating");
    EXPECT_EQ(host.messageBoxes[0].text, std::string(70, 'x') + "\n\r" + std::string(70, 'y') + " 7");
}

TEST(ODRows, SafePowerNeverOverflows) {
    struct Case {
        double a, b, expected;
    } cases[] = {
        {2, 10, 1024},           {0, 0, 0},   {-2, 2, 0}, {0, -1, 0},
        {10, 1000, std::exp(80.0)}, {4, 0.5, 2}, {1, 1e300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << "^" << c.b);
        EXPECT_NEAR(SafePower(c.a, c.b), c.expected, 1e-9 * std::abs(c.expected));
    }
}

}  // namespace
}  // namespace kez
