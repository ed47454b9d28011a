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
    EXPECT_EQ(p.KMinUnitExtensions[3], 3.0);  // 99 was passed over with the rest of its line, and named
    EXPECT_EQ(p.KMinValues[8], 0.0);
    EXPECT_EQ(p.DispersionFactors[1][3], 0.6);
    EXPECT_EQ(p.DispersionFactors[2][1], 0.0);
    // The first row each file left short is named, for the History of the runs.
    EXPECT_EQ(ctx.run.TableFileFindings,
              (std::vector<std::string>{
                  "HCM9-14.txt line 5: the file ends before row 4 is complete; its missing numbers were read as 0",
                  "HCM9-14.txt line 3: 3 values for 2 columns; 99 not read",
                  "HCM10-4.txt line 3: the file ends before row 3 is complete; its missing numbers were read as 0"}));
}

// An empty cell reads 0 in its place, the numbers after it keeping theirs, and
// an empty line among the rows is passed over: the tables read as the sample's
// with that one number 0, and the findings name the cell and the line.
TEST_F(IntersectionTablesTest, AnEmptyCellReadsZeroInItsPlaceAndAnEmptyLineIsNoRow) {
    const ParameterStore sample = [&] {
        Context plain{host};
        plain.run.ProjectFolder = folder.Folder();
        EXPECT_TRUE(ReadIntersectionTables(plain));
        return plain.params;
    }();
    folder.Write("HCM9-13.txt",
                 "1.00\t\t1.00\t1.15\t1.00\t1.00\r\n\r\n0.333\t0.667\t1.000\t1.333\t1.667\t2.000\r\n"
                 "8\t12\t16\t12\t8\t4\r\n0.333\t0.667\t1.000\t1.000\t1.000\t1.000\r\n");
    ASSERT_TRUE(ReadIntersectionTables(ctx));
    const ParameterStore& p = ctx.params;
    EXPECT_EQ(p.ArrivalTypeRow1[2], 0.0);
    for (std::size_t k = 1; k <= 6; ++k) {
        if (k != 2) {
            EXPECT_EQ(p.ArrivalTypeRow1[k], sample.ArrivalTypeRow1[k]) << k;
        }
        EXPECT_EQ(p.ArrivalTypeRow2[k], sample.ArrivalTypeRow2[k]) << k;
        EXPECT_EQ(p.ArrivalTypeRow3[k], sample.ArrivalTypeRow3[k]) << k;
        EXPECT_EQ(p.ArrivalTypeRow4[k], sample.ArrivalTypeRow4[k]) << k;
    }
    EXPECT_EQ(ctx.run.TableFileFindings,
              (std::vector<std::string>{
                  "HCM9-13.txt line 1 field 2: a field without a number was read as 0: 1.00<TAB><TAB>1.00<TAB>1.15<TAB>1.00<TAB>1.00",
                  "HCM9-13.txt line 2: an empty line inside the table was passed over, not read as a row"}));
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
