// The number and record forms of the path files, byte for byte, and what an
// output file's buffer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "paths/search/path_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(PathFiles, ThreeByteRecordsAreLittleEndian) {
    std::string out;
    AppendRecord3(out, kNoPredecessor);
    AppendRecord3(out, 70000);  // 0x011170
    EXPECT_EQ(out, std::string("\x00\x24\xF4\x70\x11\x01", 6));
    std::string put(6, '?');
    EXPECT_EQ(PutRecord3(PutRecord3(put.data(), kNoPredecessor), 70000), put.data() + 6);
    EXPECT_EQ(put, out);
}

// An output file holds exactly what was written to it, whatever stood there
// before: longer, shorter or no file; closed, or destroyed open (what was
// flushed stays, the pending bytes go).
TEST(PathFiles, OutputFileHoldsExactlyWhatWasWritten) {
    struct Case {
        const char* name;
        bool before;     // a file is there already
        std::string old;
        bool close;      // closed, else destroyed open
    } cases[] = {
        {"longer file", true, std::string(5000, 'x'), true},
        {"shorter file", true, "ab", true},
        {"no file", false, "", true},
        {"longer file, destroyed open", true, std::string(5000, 'x'), false},
    };
    fixture::ScratchFolder scratch;
    FileSystem files;
    OutputFiles outputs(files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("out.tmp");
        std::remove(path.c_str());
        if (c.before) fixture::WriteFile(path, c.old);
        {
            PathOutput file;
            file.Open(outputs, path);
            file.Buffer() = "first block\r\n";
            file.Flush();
            file.Buffer() += "pending";
            if (c.close) file.Close();
        }
        EXPECT_EQ(fixture::ReadFile(path), c.close ? "first block\r\npending" : "first block\r\n");
    }
}

// A file stopped on the way (a killed run: no close, no cut) holds the blocks it
// wrote and nothing of the longer file it replaces ("Result.dta"); a worker's
// file written over in place still holds the end of the earlier one behind them.
TEST(PathFiles, OutputStoppedOnTheWayHoldsNothingOfTheFileItReplaces) {
    fixture::ScratchFolder scratch;
    FileSystem files;
    OutputFiles outputs(files);
    const std::string path = scratch.Path("Result.dta");
    const std::string old(5000, 'x');
    for (const Overwrite how : {Overwrite::Afresh, Overwrite::InPlace}) {
        SCOPED_TRACE(how == Overwrite::Afresh ? "afresh" : "in place");
        fixture::WriteFile(path, old);
        PathOutput file;
        if (how == Overwrite::Afresh) {
            file.Open(outputs, path);
        } else {
            file.Open(outputs, path, how);
        }
        file.Buffer() = "first block\r\n";
        file.Flush();
        file.Buffer() += "pending";
        const std::string written = "first block\r\n";
        EXPECT_EQ(fixture::ReadFile(path), how == Overwrite::Afresh ? written : written + old.substr(written.size()));
        file.Close();
        EXPECT_EQ(fixture::ReadFile(path), written + "pending");
    }
}

// A file's buffer holds what is pending and not much more: a small file's stays
// small, and one written record by record, committed after each, never holds
// much more than a block (nine workers write up to eleven files each at once,
// and their buffers stand in the path building's peak). The file holds every
// byte all the same.
TEST(PathFiles, OutputBufferHoldsAboutWhatIsPending) {
    fixture::ScratchFolder scratch;
    FileSystem files;
    OutputFiles outputs(files);
    PathOutput file;
    file.Open(outputs, scratch.Path("small.tmp"));
    file.Buffer() += "12 34\r\n";
    file.Commit();
    EXPECT_LT(file.Buffer().capacity(), std::size_t{4096}) << "a small file's buffer";
    file.Close();
    EXPECT_EQ(fixture::ReadFile(scratch.Path("small.tmp")), "12 34\r\n");

    const std::string record(1000, 'r');
    const int records = 2000;
    file.Open(outputs, scratch.Path("large.tmp"));
    std::size_t most = 0;
    for (int i = 0; i < records; ++i) {
        file.Buffer() += record;
        file.Commit();
        most = std::max(most, file.Buffer().capacity());
    }
    file.Close();
    EXPECT_LE(most, std::size_t{128} << 10) << "a large file's buffer";
    EXPECT_EQ(fixture::ReadFile(scratch.Path("large.tmp")).size(), record.size() * records);
}

TEST(PathFiles, SkimMinutesRoundHalvesToEvenAndCapAt7200) {
    struct Case {
        double t;
        bool centroidMode;
        std::int64_t minutes;
    } cases[] = {
        {12.5, true, 13},   // the added 0.000000001 lifts the half
        {12.5, false, 12},  // to the even neighbour
        {13.5, false, 14},
        {999999, true, 7200},
        {7199.6, false, 7200},
        {-0.6, true, -1},
        {0, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SkimMinutes(c.t, c.centroidMode), c.minutes) << c.t << " " << c.centroidMode;
}

TEST(PathFiles, DistanceFieldsAreTenWideWithThreeOrTwoDecimals) {
    std::string out;
    AppendDistanceField(out, 1.25, true);
    AppendDistanceField(out, 1.25, false);
    AppendDistanceField(out, 12345.678, true);  // capped at 9999.99
    AppendDistanceField(out, 7200, false);
    EXPECT_EQ(out, "     1.250      1.25  9999.990   7200.00");
}

TEST(PathFiles, HundredthsKeepTwoDigits) {
    EXPECT_EQ(FormatHundredths(3.5), "3.50");
    EXPECT_EQ(FormatHundredths(0.04), "0.04");
    EXPECT_EQ(FormatHundredths(7200), "7200.00");
    EXPECT_EQ(FormatHundredths(1.999), "2.00");
}

TEST(PathFiles, DisutilityRowsFillWhole240ByteRecords) {
    struct Case {
        int zones;
        std::size_t bytes;
    } cases[] = {{60, 240}, {61, 480}, {1, 240}};
    for (const Case& c : cases) {
        std::vector<double> times(static_cast<std::size_t>(c.zones + 1));
        for (int j = 1; j <= c.zones; ++j) times[static_cast<std::size_t>(j)] = j + 0.5;
        times[1] = 999999;  // not reached: capped
        std::string out;
        AppendDisutilityRow(out, times, c.zones);
        ASSERT_EQ(out.size(), c.bytes) << c.zones;
        float first = 0;
        float last = 0;
        float pad = -1;
        std::memcpy(&first, out.data(), 4);
        std::memcpy(&last, out.data() + (c.zones - 1) * 4, 4);
        EXPECT_EQ(first, 7200.0f);
        if (c.zones > 1) {
            EXPECT_EQ(last, static_cast<float>(c.zones) + 0.5f);
        }
        if (out.size() > static_cast<std::size_t>(c.zones) * 4) {
            std::memcpy(&pad, out.data() + out.size() - 4, 4);
            EXPECT_EQ(pad, 0.0f);
        }
    }
}

}  // namespace
}  // namespace kez
