// The count-range error report and the direction splits of counted links.
#include <gtest/gtest.h>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

struct Counts {
    ScratchProject p;
    Context& ctx = p.ctx;
    Counts() {
        SetParameterDefaults(ctx.params);
        // Five links match the five label lines that WriteLabels writes; the `ctx` reference binds
        // after `p` is built, because members are set up in the order they are declared.
        ctx.model.network.LinkCount = 5;
    }
};

TEST(LinkRMSE, RangesWithAndWithoutObservations) {
    Counts t;
    // With every bound zeroed except ranges 1 and 2, all later ranges print as zero rows.
    t.ctx.params.CountRange.fill(0);
    t.ctx.params.CountRange[1] = 400000;
    t.ctx.params.CountRange[2] = 1234567;  // cut to six characters
    CountRangeStatistics& s = t.ctx.model.countRanges;
    s.RangeObservations[1] = 2;
    s.RangeSquaredError[1] = 200;  // RMSE 10
    s.RangeCountTotal[1] = 2000;   // mean count 1000
    s.RangeVolumeTotal[1] = 2100;  // mean volume 1050
    s.RangeLinkCount[1] = 2;
    s.RangeRMSE[2] = 99;  // recomputed: no observations gives 0
    // The interval number 3 becomes the suffix of the report's name, "LinkRMSE3.txt".
    WriteLinkRMSE(t.ctx, 3);
    // Range 1: RMSE is sqrt(200 / 2) = 10, %RMSE is 10 / 1000 × 100 = 1.00, and %Volume is 2100 /
    // 2000 × 100 = 105.00.
    std::vector<std::string> lines = {"RMS Errors for Link Count Ranges", "",
                                      "<Range   RMSE      %RMSE    %Volume  Number",
                                      "400000        10      1.00    105.00       2",
                                      "123456         0      0.00      0.00       0"};
    // Ranges 3 through 24 have no bound and no observations, so each prints a row of zeros, giving
    // 24 ranges in all.
    for (int r = 3; r <= 24; ++r) lines.push_back("     0         0      0.00      0.00       0");
    EXPECT_EQ(t.p.Read(t.p.reports(), "LinkRMSE3.txt"), ScratchProject::Lines(lines));
    // The RMSE is stored back into the statistics as well as printed, so range 2's stale 99
    // becomes 0.
    EXPECT_DOUBLE_EQ(s.RangeRMSE[1], 10);
    EXPECT_DOUBLE_EQ(s.RangeRMSE[2], 0);
}

// Labelled links 1, 2, 3 and 5; link 4 has no label.
void WriteLabels(Counts& t) {
    t.p.Write(t.p.reports(), "LinkLabl.txt",
              ScratchProject::Lines({LinkLabelLine("Main St", 1), LinkLabelLine("Oak Ave", 2),
                                     LinkLabelLine("Elm St", 3), LinkLabelLine("", 4), LinkLabelLine("Gate", 5)}));
}

// Builds one expected table: the label row, a single column "A==>B k" where k is the interval, and
// the share on its line.
std::string Table(const std::string& label, int k, const std::string& share) {
    return ScratchProject::Lines({label, "END OF ROWS", "A==>B " + std::to_string(k), "END OF COLUMNS", share});
}

// Each volume line reads link, direction, volume, flag. The share is direction 0 over both
// directions: 300 / (300 + 100) = 0.75. Labels are padded to 30 characters, so "Main St" takes 23
// blanks.
TEST(AddSplits, SharesOfLinksWithBothDirectionsFlagged) {
    Counts t;
    WriteLabels(t);
    t.p.Write(t.p.temp(), "bidirectvol1.tmp",
              ScratchProject::Lines({"1 0 300 1", "1 1 100 1",   // share 0.75
                                     "2 0 0 1", "2 1 0 1",       // no volume: 0.5
                                     "3 0 50 1", "3 1 20 0",     // one direction flagged: none
                                     "4 0 10 1", "4 1 10 1",     // no label: none
                                     "5 0 500 0", "5 1 70 1"}));  // must not take link 3's flagged 50
    WriteAddSplits(t.ctx);
    EXPECT_EQ(t.p.Read(t.p.reports(), "AddSplits.txt"),
              Table(std::string("Main St") + std::string(23, ' '), 1, " 7.50000000000000E-0001") +
                  Table(std::string("Oak Ave") + std::string(23, ' '), 1, " 5.00000000000000E-0001") +
                  ScratchProject::Lines({"END OF TABLES"}));
    EXPECT_FALSE(t.ctx.Stopped());
}

// Interval 1 lies before ReportIntervalBegin, so link 1's file is never read. Gate's shares are
// 100 / 400 = 0.25 in interval 2 and 300 / 400 = 0.75 in interval 3.
TEST(AddSplits, ReportIntervalsOfATimeIntervalRun) {
    Counts t;
    WriteLabels(t);
    t.ctx.run.DynamicRun = true;
    t.ctx.run.IntervalCount = 3;
    t.ctx.params.ReportIntervalBegin = 2;
    t.ctx.params.ReportIntervalEnd = 3;
    t.p.Write(t.p.temp(), "bidirectvol1.tmp", ScratchProject::Lines({"1 0 1 1", "1 1 1 1"}));
    t.p.Write(t.p.temp(), "bidirectvol2.tmp", ScratchProject::Lines({"5 0 100 1", "5 1 300 1"}));
    t.p.Write(t.p.temp(), "bidirectvol3.tmp", ScratchProject::Lines({"5 0 300 1", "5 1 100 1"}));
    WriteAddSplits(t.ctx);
    const std::string gate = std::string("Gate") + std::string(26, ' ');
    EXPECT_EQ(t.p.Read(t.p.reports(), "AddSplits.txt"), Table(gate, 2, " 2.50000000000000E-0001") +
                                                            Table(gate, 3, " 7.50000000000000E-0001") +
                                                            ScratchProject::Lines({"END OF TABLES"}));
}

// With no volume file and no time-interval run, the report is skipped without stopping the run.
TEST(AddSplits, WithoutLoadedNetworksNothingIsWritten) {
    Counts t;
    WriteLabels(t);
    WriteAddSplits(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped());
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "AddSplits.txt"));
}

// Interval 2's file exists but interval 1's does not: the run stops, the error names the missing
// file, and no partial table is left behind.
TEST(AddSplits, AMissingVolumeFileIsAFileErrorAndLeavesNoTable) {
    Counts t;
    WriteLabels(t);
    t.ctx.run.DynamicRun = true;
    t.ctx.params.ReportIntervalBegin = 1;
    t.ctx.params.ReportIntervalEnd = 2;
    t.p.Write(t.p.temp(), "bidirectvol2.tmp", ScratchProject::Lines({"1 0 1 1", "1 1 1 1"}));
    WriteAddSplits(t.ctx);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("bidirectvol1.tmp"), std::string::npos);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "AddSplits.txt"));
}

}  // namespace
}  // namespace kez
