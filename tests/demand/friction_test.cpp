// Friction factors by function and from the friction files of the sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demand/distribution/friction.h"
#include "params/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

struct FrictionProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    FrictionFactorTable table;
    FrictionProject() {
        SetParameterDefaults(ctx.params);
        ctx.params.Mask = p.reports();
        ctx.params.IntermediateMask = p.temp();
    }
};

struct FunctionCase {
    char model;
    int t;
    double beta, alpha, expected;
};

TEST(FrictionFunction, TermsUpToButNotReachingEightyCount) {
    const FunctionCase cases[] = {
        {'E', 7, 0.0, 0.0, 1.0},                         // b = 0: every minute 1
        {'E', 9, 8.0, 0.0, std::exp(-72.0)},             // a term of 72 still counts
        {'E', 10, 8.0, 0.0, 0.0},                        // exactly 80
        {'E', 10, -8.0, 0.0, 0.0},                       // exactly -80
        {'P', 4, 0.0, 2.0, 1.0 / 16},                    // t^-a
        {'C', 4, 0.1, 2.0, std::exp(-0.4) / 16},         // both terms
        {'C', 2, 40.0, 1.0, 0.0},                        // the time term reaches 80
        {'X', 4, 0.1, 2.0, 0.0},                         // no such function
    };
    for (const FunctionCase& c : cases) {
        EXPECT_DOUBLE_EQ(FrictionFunction(c.model, c.t, c.beta, c.alpha), c.expected) << c.model << " t=" << c.t;
    }
}

TEST(FrictionTables, TimeZeroIsOneForTheExponentialAndMinuteOneOtherwise) {
    FrictionProject f;
    f.ctx.params.Beta[1][1] = 0.1;
    f.ctx.params.Alpha[1][1] = 2;
    for (const char model : {'E', 'P', 'C'}) {
        f.ctx.params.Model = model;
        ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 1, 5, f.table));
        EXPECT_DOUBLE_EQ(f.table(0, 1), model == 'E' ? 1.0 : f.table(1, 1)) << model;
        EXPECT_DOUBLE_EQ(f.table(5, 1), FrictionFunction(model, 5, 0.1, 2)) << model;
    }
    // With a longest time of 0 the single row still takes what minute 1 would hold.
    f.ctx.params.Model = 'P';
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 1, 0, f.table));
    EXPECT_DOUBLE_EQ(f.table(0, 1), 1.0);  // 1^-2
    f.ctx.params.Beta[1][1] = 0.5;
    f.ctx.params.Model = 'C';
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 1, 0, f.table));
    EXPECT_DOUBLE_EQ(f.table(0, 1), std::exp(-0.5));
}

TEST(FrictionFiles, LinesFillPurposesInOrderAndShortFilesLeaveZeros) {
    FrictionProject f;
    f.ctx.params.Model = 'F';
    // Row 0 has 3 numbers, row 1 nine (the ninth not read), row 2 is an empty
    // line: a minute of zeros in its place; the file ends after row 3, and the
    // empty line after it changes nothing.
    f.p.Write(f.p.project(), "Frictn2.txt",
              ScratchProject::Lines({"1 2 3", "11 12 13 14 15 16 17 18 19", "", "31.5 32", ""}));
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 2, 5, f.table));
    EXPECT_EQ(f.table(0, 1), 1);
    EXPECT_EQ(f.table(0, 3), 3);
    EXPECT_EQ(f.table(0, 4), 0);
    EXPECT_EQ(f.table(1, 8), 18);
    EXPECT_EQ(f.table(3, 1), 31.5);
    EXPECT_EQ(f.table(3, 2), 32);
    for (const int t : {2, 4, 5}) {
        for (int p = 1; p <= 8; ++p) EXPECT_EQ(f.table(t, p), 0) << t << " " << p;
    }
    EXPECT_TRUE(f.p.LastError().empty());
    EXPECT_EQ(f.p.host.readingWarnings,
              (std::vector<std::string>{"Frictn2.txt line 3: a row of empty cells (an empty line) read as 0",
                                        "Frictn2.txt line 2: 9 values for 8 columns; 19 not read"}));
}

TEST(FrictionFiles, SetTenReadsTheLetteredFileAndOnlySetOneFallsBack) {
    FrictionProject f;
    f.ctx.params.Model = 'F';
    f.p.Write(f.p.project(), "FrictnA.txt", ScratchProject::Lines({"7"}));
    f.p.Write(f.p.project(), "Friction.txt", ScratchProject::Lines({"5"}));
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 10, 2, f.table));
    EXPECT_EQ(f.table(0, 1), 7);
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 1, 2, f.table));
    EXPECT_EQ(f.table(0, 1), 5);  // "Frictn1.txt" is missing: "Friction.txt" stands in

    EXPECT_FALSE(ComputeFrictionFactors(f.ctx, 3, 2, f.table));
    EXPECT_TRUE(f.ctx.Stopped());
    EXPECT_NE(f.p.LastError().find("Unable to read friction factor table!"), std::string::npos);
}

// The stop names the file, the line, the field and why the cell is no number.
TEST(FrictionFiles, ANumberThatCannotBeReadStopsTheRun) {
    for (const char* cell : {"x4", "1e999"}) {
        FrictionProject f;
        f.ctx.params.Model = 'F';
        f.p.Write(f.p.project(), "Frictn1.txt", ScratchProject::Lines({"1 2", std::string("3 ") + cell}));
        EXPECT_FALSE(ComputeFrictionFactors(f.ctx, 1, 5, f.table));
        EXPECT_EQ(f.p.LastError(), "Unable to read friction factor table!\n\r" + f.p.project() +
                                       "Frictn1.txt line 2 field 2: \"" + cell +
                                       (cell[0] == 'x' ? "\" is not a number" : "\" is out of range"));
    }
}

// A cell left empty between two TABs reads 0 for its purpose, the purposes after
// it keeping theirs, and the History names the first of the file.
TEST(FrictionFiles, AnEmptyCellReadsZeroForItsPurpose) {
    FrictionProject f;
    f.ctx.params.Model = 'F';
    f.p.Write(f.p.project(), "Frictn1.txt", ScratchProject::Lines({"1 2 3", "4\t\t6\t7", "8\t\t\t9"}));
    ASSERT_TRUE(ComputeFrictionFactors(f.ctx, 1, 5, f.table)) << f.p.LastError();
    EXPECT_EQ((std::vector<double>{f.table(1, 1), f.table(1, 2), f.table(1, 3), f.table(1, 4)}),
              (std::vector<double>{4, 0, 6, 7}));
    EXPECT_EQ((std::vector<double>{f.table(2, 1), f.table(2, 2), f.table(2, 3), f.table(2, 4)}),
              (std::vector<double>{8, 0, 0, 9}));
    EXPECT_EQ(f.p.host.readingWarnings,
              std::vector<std::string>{
                  "Frictn1.txt line 2 field 2: a field without a number was read as 0: 4<TAB><TAB>6<TAB>7"});
}

}  // namespace
}  // namespace kez
