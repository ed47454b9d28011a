// The four intersection table files read with the parameters: the sample
// project's files, short and empty files, bad numbers and missing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording_host.h"
#include "run/project/intersection_tables.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchFolder;

// The four intersection table files of the sample project.
const std::vector<std::string> kTableFiles = {"HCM9-14.txt", "HCM9-13.txt", "HCM9-7.txt", "HCM10-4.txt"};

class IntersectionTablesTest : public ::testing::Test {
protected:
    RecordingHost host;
    Context ctx{host};
    ScratchFolder folder;

    void SetUp() override {
        ctx.run.ProjectFolder = folder.Folder();
        folder.CopySampleFiles(kTableFiles);
    }
};

TEST_F(IntersectionTablesTest, SampleFilesFillEveryTable) {
    ASSERT_TRUE(ReadIntersectionTables(ctx));
    EXPECT_TRUE(ctx.run.TableFileFindings.empty());
    const ParameterStore& p = ctx.params;
    EXPECT_EQ(p.KMinUnitExtensions[3], 2.5);
    EXPECT_EQ(p.KMinValues[3], 0.08);
    EXPECT_EQ(p.KMinValues[8], 0.23);
    EXPECT_EQ(p.ArrivalTypeRow2[1], 0.333);
    EXPECT_EQ(p.ArrivalTypeRow2[6], 2.0);
    EXPECT_EQ(p.ArrivalTypeRow1[2], 0.93);
    EXPECT_EQ(p.ArrivalTypeRow3[3], 16.0);
    EXPECT_EQ(p.ArrivalTypeRow4[2], 0.667);
    EXPECT_EQ(p.LeftTurnEquivalents[0][1][2][6], 4.0);  // exclusive lanes on lines 5-7
    EXPECT_EQ(p.OpposingFlowPoints[0], 0.0);
    EXPECT_EQ(p.OpposingFlowPoints[6], 1200.0);
    EXPECT_EQ(p.LeftTurnEquivalents[0][0][1][0], 1.4);
    EXPECT_EQ(p.LeftTurnEquivalents[1][1][3][6], 4.0);
    EXPECT_EQ(p.DispersionFactors[0][1], 0.5);
    EXPECT_EQ(p.DispersionFactors[2][3], 0.25);
}

TEST_F(IntersectionTablesTest, ShortRowsContinueExtraNumbersAreIgnoredMissingNumbersReadZero) {
    // A row split over two lines, a third number on a line, and a file that ends early.
    folder.Write("HCM9-14.txt", "1\n0.5\n2 0.6 99\n3\t0.7\r\n");
    folder.Write("HCM10-4.txt", "0.1 0.2 0.3\n0.4 0.5 0.6\n");
    ctx.params.DispersionFactors[2][1] = 7.0;
    ctx.params.KMinValues[8] = 7.0;
    ASSERT_TRUE(ReadIntersectionTables(ctx));
    const ParameterStore& p = ctx.params;
    EXPECT_EQ(p.KMinUnitExtensions[1], 1.0);
    EXPECT_EQ(p.KMinValues[1], 0.5);
    EXPECT_EQ(p.KMinUnitExtensions[2], 2.0);
    EXPECT_EQ(p.KMinValues[2], 0.6);
    EXPECT_EQ(p.KMinUnitExtensions[3], 3.0);  // 99 was passed over with the rest of its line
    EXPECT_EQ(p.KMinValues[8], 0.0);
    EXPECT_EQ(p.DispersionFactors[1][3], 0.6);
    EXPECT_EQ(p.DispersionFactors[2][1], 0.0);
    // The first row each file left short is named, for the History of the runs.
    EXPECT_EQ(ctx.run.TableFileFindings,
              (std::vector<std::string>{
                  "HCM9-14.txt line 5: the file ends before row 4 is complete; its missing numbers were read as 0",
                  "HCM10-4.txt line 3: the file ends before row 3 is complete; its missing numbers were read as 0"}));
}

// The tables are read number by number, blanks, TABs and line ends alike
// between them: the sample's "HCM9-13.txt" written with a row going on to the
// next line, a TAB first in a line, two TABs together or empty lines reads as
// the sample's. Where a spreadsheet may have meant an empty cell (a TAB first,
// two TABs together) the first such line of the table is named; the reading
// stays.
TEST_F(IntersectionTablesTest, RowsAreReadNumberByNumberWhateverStandsBetween) {
    const ParameterStore sample = [&] {
        Context plain{host};
        plain.run.ProjectFolder = folder.Folder();
        EXPECT_TRUE(ReadIntersectionTables(plain));
        return plain.params;
    }();
    const std::string rows234 =
        "0.333\t0.667\t1.000\t1.333\t1.667\t2.000\r\n8\t12\t16\t12\t8\t4\r\n"
        "0.333\t0.667\t1.000\t1.000\t1.000\t1.000\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {"a row going on to the next line after a TAB", "1.00\t0.93\t1.00\t\r\n1.15\t1.00\t1.00\r\n" + rows234, {}},
        {"a row going on over an empty line", "1.00 0.93 1.00\r\n\r\n1.15 1.00 1.00\r\n" + rows234, {}},
        {"a TAB first in the line", "\t1.00\t0.93\t1.00\t1.15\t1.00\t1.00\r\n" + rows234,
         {"HCM9-13.txt line 1: a TAB first in the line read as a separator, not as an empty cell: the numbers of "
          "this table are read one after another"}},
        {"two TABs together", "1.00\t\t0.93\t1.00\t1.15\t1.00\t1.00\r\n" + rows234,
         {"HCM9-13.txt line 1: two TABs together read as a separator, not as an empty cell: the numbers of this "
          "table are read one after another"}},
        // A line after the table's last row is not read: what it holds is not named.
        {"a TAB first in a line after the last row", "1.00\t0.93\t1.00\t1.15\t1.00\t1.00\r\n" + rows234 + "\ttotal\t4\r\n",
         {}},
        {"blanks between two TABs, on a later line",
         "1.00\t0.93\t1.00\t1.15\t1.00\t1.00\r\n0.333\t0.667\t1.000\t1.333\t1.667\t2.000\r\n8\t12\t \t16\t12\t8\t4\r\n"
         "0.333\t0.667\t1.000\t1.000\t1.000\t1.000\r\n",
         {"HCM9-13.txt line 3: two TABs together read as a separator, not as an empty cell: the numbers of this "
          "table are read one after another"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Context ctx2{host};
        ctx2.run.ProjectFolder = folder.Folder();
        folder.Write("HCM9-13.txt", c.text);
        ASSERT_TRUE(ReadIntersectionTables(ctx2)) << ctx2.run.ParametersProblem;
        for (std::size_t k = 1; k <= 6; ++k) {
            EXPECT_EQ(ctx2.params.ArrivalTypeRow1[k], sample.ArrivalTypeRow1[k]) << k;
            EXPECT_EQ(ctx2.params.ArrivalTypeRow2[k], sample.ArrivalTypeRow2[k]) << k;
            EXPECT_EQ(ctx2.params.ArrivalTypeRow3[k], sample.ArrivalTypeRow3[k]) << k;
            EXPECT_EQ(ctx2.params.ArrivalTypeRow4[k], sample.ArrivalTypeRow4[k]) << k;
        }
        EXPECT_EQ(ctx2.run.TableFileFindings, c.findings);
    }
}

TEST_F(IntersectionTablesTest, EmptyFileReadsZeros) {
    folder.Write("HCM9-13.txt", "");
    ctx.params.ArrivalTypeRow3[4] = 7.0;
    ASSERT_TRUE(ReadIntersectionTables(ctx));
    EXPECT_EQ(ctx.params.ArrivalTypeRow3[4], 0.0);
    EXPECT_EQ(ctx.run.TableFileFindings,
              std::vector<std::string>{
                  "HCM9-13.txt line 1: the file ends before row 1 is complete; its missing numbers were read as 0"});
    EXPECT_EQ(ctx.params.OpposingFlowPoints[6], 1200.0);
}

TEST_F(IntersectionTablesTest, FailureStopsTheLoadBeforeTheLaterFiles) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;  // nullptr: the file is missing
    };
    const Case cases[] = {
        {"comma decimal", "HCM9-14.txt", "1,5 0.04\n"},
        {"letters", "HCM9-13.txt", "0.1 0.2 x\n"},
        {"missing file", "HCM9-7.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder own;
        ctx.run.ProjectFolder = own.Folder();
        own.CopySampleFiles(kTableFiles);
        if (c.text) {
            own.Write(c.file, c.text);
        } else {
            std::filesystem::remove(own.Path(c.file));
        }
        ctx.params.DispersionFactors[1][1] = -1.0;
        EXPECT_FALSE(ReadIntersectionTables(ctx));
        // "HCM10-4.txt", the last file, was not read.
        EXPECT_EQ(ctx.params.DispersionFactors[1][1], -1.0);
    }
}

TEST_F(IntersectionTablesTest, ValuesReadBeforeABadNumberStay) {
    folder.Write("HCM9-13.txt", "1 2 3 4 5 6\n7 8 bad\n");
    ctx.params.ArrivalTypeRow2[3] = -1.0;
    EXPECT_FALSE(ReadIntersectionTables(ctx));
    EXPECT_EQ(ctx.params.ArrivalTypeRow1[6], 6.0);
    EXPECT_EQ(ctx.params.ArrivalTypeRow2[2], 8.0);
    EXPECT_EQ(ctx.params.ArrivalTypeRow2[3], -1.0);
}

}  // namespace
}  // namespace kez
