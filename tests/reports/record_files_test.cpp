// The per-interval split of path records and the labelled distance tables.
#include <gtest/gtest.h>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// This fixture sets up a time-interval run with the given number of intervals and parameter
// defaults.
struct Records {
    ScratchProject p;
    Context& ctx = p.ctx;
    explicit Records(int intervals) {
        SetParameterDefaults(ctx.params);
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = intervals;
    }
};

// These are the three head lines of Ground1.tmp. After a split, every interval's file starts with
// them.
std::string Head() { return ScratchProject::Lines({"12", "34", "32001000"}); }

TEST(RecordSplit, RecordsMoveToTheIntervalOfTheirSlice) {
    Records t(5);
    // In each record, the seventh field names the interval the record moves to, and 0 keeps it
    // where it is. On writing, the sixth field takes exponent form and the seventh is cleared to
    // 0.
    t.p.Write(t.p.temp(), "Ground1.tmp", "12\n34\n32001000\n12 0 1 2 1 5.5 0 1 1\n");
    // File 3's own head is replaced by file 1's; one record belongs to interval 5.
    t.p.Write(t.p.temp(), "Ground3.tmp", "99\n32001000\n34 1 2 3 0 2 5 3 1\n34 1 2 3 0 1.25 0 3 1\n");
    // A record of an older run without its last integers.
    t.p.Write(t.p.temp(), "Ground4.tmp", "99\n32001000\n12 0 1 2 1 3\n");
    t.p.Write(t.p.temp(), "Ground5.tmp", "32001000\n");
    // Interval 2 has no file: it holds no records.
    SplitRecordsByInterval(t.ctx, false);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground1.tmp"), Head() + ScratchProject::Lines({"12 0 1 2 1  5.50000000000000E+0000 0 1 1"}));
    // The missing file for interval 2 is created holding only the head.
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground2.tmp"), Head());
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground3.tmp"), Head() + ScratchProject::Lines({"34 1 2 3 0  1.25000000000000E+0000 0 3 1"}));
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground4.tmp"), Head() + ScratchProject::Lines({"12 0 1 2 1  3.00000000000000E+0000 0 0 0"}));
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground5.tmp"), Head() + ScratchProject::Lines({"34 1 2 3 0  2.00000000000000E+0000 0 3 1"}));
    // The per-interval work files are all removed after a successful split.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(t.p.Exists(t.p.temp(), "workselect" + std::to_string(i) + ".tmp"));
}

TEST(RecordSplit, SelectLinkFilesOfOneInterval) {
    Records t(1);
    // With true, the select-link files in the reports folder are split. The seventh field, 1,
    // moves the record to interval 1 and is then cleared to 0. A negative value is written without
    // a leading blank.
    t.p.Write(t.p.reports(), "Select1.txt", "7\n32001000\n7 1 4 5 1 -2.5 1 1 2\n");
    SplitRecordsByInterval(t.ctx, true);
    EXPECT_EQ(t.p.Read(t.p.reports(), "Select1.txt"),
              ScratchProject::Lines({"7", "32001000", "7 1 4 5 1 -2.50000000000000E+0000 0 1 2"}));
}

TEST(RecordSplit, ASliceWithoutAFileLeavesEveryFileAsItWas) {
    Records t(2);
    const std::string one = "12\n32001000\n12 0 1 2 1 5.5 0 1 1\n";
    // This record points at interval 3 of a two-interval run. The split stops, names the source
    // file and rewrites neither file.
    const std::string two = "12\n32001000\n12 0 1 2 1 5.5 3 2 1\n";
    t.p.Write(t.p.temp(), "Ground1.tmp", one);
    t.p.Write(t.p.temp(), "Ground2.tmp", two);
    SplitRecordsByInterval(t.ctx, false);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("Ground2.tmp"), std::string::npos);
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground1.tmp"), one);
    EXPECT_EQ(t.p.Read(t.p.temp(), "Ground2.tmp"), two);
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "workselect1.tmp"));
    EXPECT_FALSE(t.p.Exists(t.p.temp(), "workselect2.tmp"));
}

TEST(RecordSplit, AMissingFirstFileIsAFileError) {
    Records t(2);
    // With no first file there is no head to copy, so the run stops and names Select1.txt.
    SplitRecordsByInterval(t.ctx, true);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("Select1.txt"), std::string::npos);
}

struct Distances {
    ScratchProject p;
    Context& ctx = p.ctx;
    // There are two zones, so only the first two label lines are used. Trailing blanks are kept,
    // which is why "Downtown  " keeps its two spaces.
    Distances() {
        SetParameterDefaults(ctx.params);
        ctx.model.network.NetworkZoneCount = 2;
        // The node kind takes two characters; the rest of the line, blanks kept, is the label.
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"1 Downtown  ", "2 Gate", "0 Node Three"}));
    }
};

TEST(AddDistance, ClassTableWithValuesThatTouch) {
    Distances t;
    // The source has fixed 10-character fields, so "     1.500123456.000" reads as 1.500 and
    // 123456.000 even with no blank between them. The output widens each field to 11 characters.
    t.p.Write(t.p.reports(), "DistanceB.txt", ScratchProject::Lines({"     1.500123456.000", "     2.000     0.000"}));
    // Class 'B' reads DistanceB.txt and writes AddDistanceB.txt. The call returns true when the
    // table was written.
    ASSERT_TRUE(WriteAddDistance(t.ctx, 'B'));
    EXPECT_EQ(t.p.Read(t.p.reports(), "AddDistanceB.txt"),
              ScratchProject::Lines({"Downtown  ", "Gate", "END OF ROWS", "Downtown  ", "Gate", "END OF COLUMNS",
                                     "      1.500 123456.000", "      2.000      0.000", "END OF TABLES"}));
}

TEST(AddDistance, WithoutTheSourceNothingIsWritten) {
    Distances t;
    // The class '-' uses the names Distance.txt and AddDistance.txt. With no source file, the call
    // returns false and does not stop the run.
    EXPECT_FALSE(WriteAddDistance(t.ctx, '-'));
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "AddDistance.txt"));
    EXPECT_FALSE(t.ctx.Stopped());
}

TEST(AddDistance, AShortSourceLineIsAFileError) {
    Distances t;
    // The second row has one value where two zones need two, so the run stops and nothing is
    // written.
    t.p.Write(t.p.reports(), "Distance.txt", ScratchProject::Lines({"     1.500     2.000", "     2.000"}));
    EXPECT_FALSE(WriteAddDistance(t.ctx, '-'));
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "AddDistance.txt"));
}

}  // namespace
}  // namespace kez
