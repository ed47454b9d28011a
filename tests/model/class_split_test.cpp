// Class splits: the share of trips the logit moves between two classes, the
// positive and negative tables of "AddSTrips.txt", and the end-of-run deletion
// of the class work files.
#include <gtest/gtest.h>

#include <cmath>

#include "model/tables/class_split.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Each case has 100 trips: ToFraction's 10 always move, FromFraction's 20 never do. The remaining
// 70 move in proportion to the logistic of multiplier × (giving − receiving − bias). For example,
// 0.5 × (12 − 10) = 1 gives 70/(e^−1 + 1). With a zero or negative multiplier only the 10 move.
TEST(ClassSplit, MovedShareOfTheGivingClassTrips) {
    struct Case {
        const char* name;
        double givingTime, receivingTime, multiplier, bias, moved;
    } cases[] = {
        // 100 trips, ToFraction 0.1, FromFraction 0.2.
        {"no time-dependent part", 100, 10, 0, 0, 10},
        {"negative multiplier", 100, 10, -1, 0, 10},
        {"equal times", 25, 25, 1, 0, 10 + 70 / 2.0},
        {"bias makes the times equal", 30, 20, 0.5, 10, 45},
        {"receiving class far faster", 100, 10, 1, 0, 80},
        {"receiving class far slower", 10, 100, 1, 0, 10},
        {"at the edge of the logit", 90, 10, 1, 0, 10 + 70 / (std::exp(-80.0) + 1)},
        {"inside the logit", 12, 10, 0.5, 0, 10 + 70 / (std::exp(-1.0) + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(MovedTrips(100, c.givingTime, c.receivingTime, 0.1, 0.2, c.multiplier, c.bias), c.moved);
    }
}

// Vehicle trips are on, classes A, B and C are in use, there are three zones with labels, and
// HTimes0.tmp holds the times that the splits read.
class ClassSplitFile : public ::testing::Test {
protected:
    void SetUp() override {
        auto& prm = p.ctx.params;
        prm.GetVehicleTrips = 'Y';
        prm.ClassList[2] = 'A';
        prm.ClassList[3] = 'B';
        prm.ClassList[4] = 'C';
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 3;
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta", "E Gamma"}));
        p.Write(p.temp(), "HTimes0.tmp", ScratchProject::Lines({"1 1 5 9", "2 5 1 9", "3 9 9 1"}));
    }
    // Sets split k: the class that gives trips, the class that receives them, and the fixed share
    // that moves.
    void Split(int k, char from, char to, double toFraction) {
        p.ctx.params.FromClassList[k] = from;
        p.ctx.params.ToClassList[k] = to;
        p.ctx.params.ClassSplitToFraction[k] = toFraction;
    }
    ScratchProject p;
};

// Split 1 moves half of A's 10 Alpha→Beta trips: +5.00 in a B table and −5.00 in an A table. Split
// 2 moves all of C's 4.004 Gamma→Gamma trips, printed with two decimals as ±4.00.
TEST_F(ClassSplitFile, EachSplitWritesAPositiveAndANegativeTable) {
    Split(1, 'A', 'B', 0.5);
    Split(2, 'C', 'B', 1.0);
    p.Write(p.project(), "AddVTrips.txt",
            ScratchProject::Lines({"Alpha", "END OF ROWS A", "Beta", "END OF COLUMNS", "10", "END OF TABLES"}));
    // Class C's trips come from its own file, named with the class letter.
    p.Write(p.project(), "AddVTripsC.txt",
            ScratchProject::Lines({"Gamma", "END OF ROWS C", "Gamma", "END OF COLUMNS", "4.004", "END OF TABLES"}));
    WriteClassSplitTrips(p.ctx);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_TRUE(p.ctx.run.ClassSplitsWritten);
    EXPECT_EQ(p.Read(p.project(), "AddSTrips.txt"),
              ScratchProject::Lines({
                  "Alpha", "Beta", "END OF ROWS B", "Alpha", "Beta", "END OF COLUMNS",
                  "       0.00       5.00", "       0.00       0.00",
                  "Alpha", "Beta", "END OF ROWS A", "Alpha", "Beta", "END OF COLUMNS",
                  "       0.00      -5.00", "       0.00       0.00",
                  // The zones of the first split stay rows and columns of the second.
                  "Alpha", "Beta", "Gamma", "END OF ROWS B", "Alpha", "Beta", "Gamma", "END OF COLUMNS",
                  "       0.00       0.00       0.00", "       0.00       0.00       0.00",
                  "       0.00       0.00       4.00",
                  "Alpha", "Beta", "Gamma", "END OF ROWS C", "Alpha", "Beta", "Gamma", "END OF COLUMNS",
                  "       0.00       0.00       0.00", "       0.00       0.00       0.00",
                  "       0.00       0.00      -4.00",
                  "END OF TABLES",
              }));
}

// A split with no trip tables still counts as written, and its output holds only the end marker.
TEST_F(ClassSplitFile, SplitWithoutTripsWritesNoTables) {
    Split(1, 'A', 'B', 0.5);
    WriteClassSplitTrips(p.ctx);
    EXPECT_TRUE(p.ctx.run.ClassSplitsWritten);
    EXPECT_EQ(p.Read(p.project(), "AddSTrips.txt"), "END OF TABLES\r\n");
}

// A split asked for (neither side blank nor '-') whose letter names no class in
// use is skipped: the History and the error output name the letters with their
// lines of "Param.txt", as read otherwise than written (the command's status 5).
TEST_F(ClassSplitFile, LetterOfNoClassInUseMakesTheSplitInactiveAndIsNamed) {
    // Letters are case-sensitive, so 'a' is not class A. With both letters unknown the message
    // joins them and uses "name". A '-' or blank on one side means no split was asked for, so
    // nothing is said.
    const std::string inUse = " no class in use (letters in use: A, B, C); class split 1 from ";
    const struct Case {
        char from, to;
        const char* said;  // null: no word
    } cases[] = {
        {'A', 'Q', "ToClassList[1] = Q on Param.txt line 1464 names"},
        {'a', 'B', "FromClassList[1] = a on Param.txt line 1463 names"},
        {'Q', 'R', "FromClassList[1] = Q on Param.txt line 1463 and ToClassList[1] = R on Param.txt line 1464 name"},
        {'A', '-', nullptr},
        {' ', 'Q', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.from) + c.to);
        // Resets the fixture before each case, which runs in the same object.
        SetUp();
        Split(1, c.from, c.to, 0.5);
        // GivenElements supplies the Param.txt line and the value as read, which the message
        // quotes.
        p.ctx.run.GivenElements["FromClassList[1]"] = {1463, c.from};
        p.ctx.run.GivenElements["ToClassList[1]"] = {1464, c.to};
        WriteClassSplitTrips(p.ctx);
        // The message appears once across both passes; HistoryLinesOnce records it, and it is
        // cleared below so that the next case can speak.
        WriteClassSplitTrips(p.ctx);  // a later pass: said once
        EXPECT_FALSE(p.ctx.run.ClassSplitsWritten);
        EXPECT_FALSE(p.Exists(p.project(), "AddSTrips.txt"));
        const std::vector<std::string> said =
            c.said == nullptr ? std::vector<std::string>{}
                              : std::vector<std::string>{c.said + inUse + c.from + " to " + c.to + " was skipped"};
        EXPECT_EQ(p.host.readingWarnings, said);
        EXPECT_EQ(p.host.historyLines, said);
        // Each message adds one entry to ReadOtherwise.
        EXPECT_EQ(p.ctx.run.ReadOtherwise.size(), said.size());
        p.host.readingWarnings.clear();
        p.host.historyLines.clear();
        p.ctx.run.HistoryLinesOnce.clear();
        p.ctx.run.ReadOtherwise.clear();
    }

    // Split 1 stays inactive, but split 2 from C to A is active.
    Split(1, 'A', 'Q', 0.5);
    Split(2, 'C', 'A', 0.5);  // one active split is enough to write the file
    WriteClassSplitTrips(p.ctx);
    EXPECT_TRUE(p.ctx.run.ClassSplitsWritten);
    EXPECT_TRUE(p.Exists(p.project(), "AddSTrips.txt"));
}

TEST_F(ClassSplitFile, NothingWithoutVehicleTripTables) {
    Split(1, 'A', 'B', 0.5);
    p.ctx.params.GetVehicleTrips = 'N';
    WriteClassSplitTrips(p.ctx);
    EXPECT_FALSE(p.ctx.run.ClassSplitsWritten);
    EXPECT_FALSE(p.Exists(p.project(), "AddSTrips.txt"));
}

// With IntervalAddVTrips 'M' in interval 2, trips are read from AddVTripsB2.txt and written to
// AddSTrips2.txt. Its 3 class A trips move fully to B.
TEST_F(ClassSplitFile, PerIntervalTablesInAndOut) {
    Split(1, 'A', 'B', 1.0);
    p.ctx.params.IntervalAddVTrips = 'M';
    p.ctx.run.CurrentInterval = 2;
    p.Write(p.project(), "AddVTripsB2.txt",
            ScratchProject::Lines({"Beta", "END OF ROWS A", "Beta", "END OF COLUMNS", "3", "END OF TABLES"}));
    WriteClassSplitTrips(p.ctx);
    EXPECT_EQ(p.Read(p.project(), "AddSTrips2.txt"),
              ScratchProject::Lines({"Beta", "END OF ROWS B", "Beta", "END OF COLUMNS", "       3.00", "Beta",
                                     "END OF ROWS A", "Beta", "END OF COLUMNS", "      -3.00", "END OF TABLES"}));
}

// Work files numbered 1 or 2 are deleted for the run's two intervals. Interval 3 and the
// unnumbered AddVTrips.txt are kept.
TEST(ClassTempFiles, DeletesTheWorkFilesOfTheRunsIntervals) {
    ScratchProject p;
    p.ctx.run.IntervalCount = 2;
    const std::vector<std::pair<std::string, std::string>> gone = {
        {p.temp(), "TimeChange1.tmp"}, {p.temp(), "CapChange2.tmp"},   {p.temp(), "grdcount1.TMP"},
        {p.temp(), "LeftPenalty2.tmp"}, {p.project(), "AddATrips1.txt"}, {p.project(), "AddWTrips2.txt"}};
    const std::vector<std::pair<std::string, std::string>> kept = {{p.temp(), "TimeChange3.tmp"},
                                                                   {p.project(), "AddVTrips.txt"}};
    for (const auto& [folder, name] : gone) p.Write(folder, name, "x");
    for (const auto& [folder, name] : kept) p.Write(folder, name, "x");
    DeleteClassTempFiles(p.ctx);
    for (const auto& [folder, name] : gone) EXPECT_FALSE(p.Exists(folder, name)) << name;
    for (const auto& [folder, name] : kept) EXPECT_TRUE(p.Exists(folder, name)) << name;
}

}  // namespace
}  // namespace kez
