// Progress arithmetic in 64 bits, the convergence value of a time-interval pass,
// and the clock of the History time stamps.
#include <gtest/gtest.h>

#include <regex>

#include "model/context.h"
#include "model/messages/history_time_lines.h"
#include "model/progress.h"
#include "platform/recording_host.h"
#include "run/passes/convergence.h"

namespace kez {
namespace {

// Class 1 always counts, plus each capital letter in ClassList[2..10], and the passes are
// EquilibriumIter + 1. For example, "-ABC------" gives 4 classes, 2 intervals, 100 zones and 5
// passes: 2 × 4 × 2 × 100 × 5 = 8000.
TEST(Progress, TotalCountsCapitalClassesIntervalsZonesAndPasses) {
    RecordingHost host;
    Context ctx(host);
    struct Case {
        const char* classes;  // ClassList[1..10]
        int intervals, zones, iterations;
        std::int64_t total;
    };
    // Two units per origin of a class, interval and pass: its trees, its loading.
    const Case cases[] = {
        {"-ABC------", 2, 100, 4, 2 * 4 * 2 * 100 * 5},
        {"----------", 1, 30, 0, 2 * 30},
        {"-Xa1------", 1, 10, 0, 2 * 20},  // only capital letters count
        // A letter of class 1 is no class of its own (ClassList[1] is ignored).
        {"A---------", 1, 10, 0, 2 * 10},
        // 32 bits overflow here: 2 x 10 x 255 x 6000 x 1000.
        {"-BCDEFGHIJ", 255, 6000, 999, std::int64_t{2} * 10 * 255 * 6000 * 1000},
        {"ABCDEFGHIJ", 255, 6000, 999, std::int64_t{2} * 10 * 255 * 6000 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        // The letters fill ClassList[1..10] in order. Slot 0 is never written, so each case
        // replaces all ten slots left by the case before it.
        for (int i = 1; i <= 10; ++i) ctx.params.ClassList[static_cast<std::size_t>(i)] = c.classes[i - 1];
        ctx.run.IntervalCount = c.intervals;
        ctx.model.network.NetworkZoneCount = c.zones;
        ctx.params.EquilibriumIter = c.iterations;
        EXPECT_EQ(ComputeProgressTotal(ctx), c.total);
    }
}

// The integer quotient done × 100 / total is capped at 100, and a zero total gives 0. For example,
// 1999 × 100 / 4000 = 49.975, which truncates to 49.
TEST(Progress, PositionIsDoneTimes100DivTotal) {
    const std::int64_t big = std::int64_t{11} * 255 * 6000 * 1000;
    EXPECT_EQ(ProgressPosition(0, 4000), 0);
    EXPECT_EQ(ProgressPosition(1999, 4000), 49);
    EXPECT_EQ(ProgressPosition(4000, 4000), 100);
    EXPECT_EQ(ProgressPosition(big / 2, big), 50);  // done x 100 passes 32 bits
    EXPECT_EQ(ProgressPosition(5, 0), 0);
    EXPECT_EQ(ProgressPosition(5000, 4000), 100);
}

TEST(Convergence, IntervalValueOverTheReportIntervals) {
    RecordingHost host;
    Context ctx(host);
    ctx.model.IntervalRMSChange[1] = 7;
    ctx.model.IntervalRMSChange[2] = 40;
    ctx.model.IntervalRMSChange[3] = 90;
    struct Case {
        int pass, begin, end;
        double value;
    };
    const Case cases[] = {{1, 1, 3, 10001}, {2, 1, 3, 10001}, {3, 1, 3, 90}, {3, 1, 2, 40},
                          {4, 2, 2, 40},    {3, 3, 2, 0},     {3, 0, 400, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pass << " " << c.begin << ".." << c.end);
        ctx.params.ReportIntervalBegin = c.begin;
        ctx.params.ReportIntervalEnd = c.end;
        EXPECT_EQ(IntervalConvergenceValue(ctx, c.pass), c.value);
    }
}

// The pass count drops to 0 only when the criterion is strictly above the value. An equal value
// keeps all 3 passes, and so does criterion 0.
TEST(Convergence, CriterionAboveTheValueMakesTheLastPass) {
    RecordingHost host;
    Context ctx(host);
    const struct {
        int criterion;
        double value;
        int remaining;
    } cases[] = {{0, 0.0, 3}, {50, 40.0, 0}, {40, 40.0, 3}, {10001, 10001.0, 3}, {10002, 10001.0, 0}};
    for (const auto& c : cases) {
        ctx.run.RemainingPasses = 3;
        ctx.params.RMSChangeCriterion = c.criterion;
        TestConvergence(ctx, c.value);
        EXPECT_EQ(ctx.run.RemainingPasses, c.remaining) << c.criterion;
    }
}

// mktime reads the fields as local time, with tm_isdst −1 leaving daylight saving to the library.
// So the stamp shows these clock fields whatever the zone, with month tm_mon + 1 = 3.
TEST(RunClock, MonthDayWithoutZerosThenFourFields) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(42);
    EXPECT_EQ(FormatRunClock(when), "3/7 04:05:09:042");
    EXPECT_EQ(TimeLine(when), "Time  3/7 04:05:09:042");
    // The number passed sets the blanks after the word, so 3 gives three blanks and 2 gives two.
    EXPECT_EQ(DoneLine(3, when), "Done   3/7 04:05:09:042");
    EXPECT_EQ(DoneLine(2, when), "Done  3/7 04:05:09:042");
    EXPECT_EQ(TerminatedLine(when), "Terminated   3/7 04:05:09:042");
}

// Missing numbers are padded with ".0" up to four, four numbers stay as given, and an empty
// version stays empty.
TEST(RunVersion, FourNumbersJoinedByPoints) {
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {{"2.0.0", "2.0.0.0"}, {"2.1", "2.1.0.0"}, {"1.2.3.4", "1.2.3.4"}, {"7", "7.0.0.0"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(FourPartVersion(c.version), c.shown) << c.version;
    // The program's own version has the four numbers the History line shows.
    EXPECT_TRUE(std::regex_match(GetProgramVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << GetProgramVersion();
}

}  // namespace
}  // namespace kez
