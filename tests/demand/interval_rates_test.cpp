// The rates of a time-interval run: interval rates and class factors read from
// their files, and interval rates interpolated from the hour rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demand/generation/interval_rates.h"
#include "demand/generation/rate_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

constexpr std::size_t kAtoP = kMaxIntervals;

// Hour rates of purpose 1 (PtoA and AtoP alike): `rates` by hour, 0 elsewhere.
HourRateTable Hours(const std::vector<std::pair<int, double>>& rates) {
    HourRateTable hours{};
    for (const auto& [hour, rate] : rates) {
        hours[static_cast<std::size_t>(hour)][1] = rate;
        hours[static_cast<std::size_t>(hour + 24)][1] = rate;
    }
    return hours;
}

TEST(IntervalRates, SixtyMinuteIntervalsReproduceTheHourRates) {
    HourRateTable hours{};
    for (std::size_t h = 0; h < 24; ++h) {
        for (std::size_t p = 1; p <= 8; ++p) {
            hours[h][p] = static_cast<double>(h + p);
            hours[h + 24][p] = static_cast<double>(2 * h + p);
        }
    }
    IntervalClock clock{60, 24, 0, 0, 1};
    IntervalRateTable rates;
    ASSERT_TRUE(InterpolateIntervalRates(hours, clock, rates));
    for (std::size_t n = 0; n < 24; ++n) {
        for (std::size_t p = 1; p <= 8; ++p) {
            EXPECT_NEAR(rates[n][p], hours[n][p], 1e-9) << n << " " << p;
            EXPECT_NEAR(rates[n + kAtoP][p], hours[n + 24][p], 1e-9) << n << " " << p;
        }
    }
}

TEST(IntervalRates, HalfHourIntervalsFollowTheLineBetweenHourCentres) {
    // Hour 8's intervals would add up to 16.25: its factor 16/13 brings them to 20.
    const HourRateTable hours = Hours({{7, 10}, {8, 20}});
    IntervalClock clock{30, 4, 7, 0, 1};
    IntervalRateTable rates;
    ASSERT_TRUE(InterpolateIntervalRates(hours, clock, rates));
    const double expected[] = {3.75, 6.826923, 10.480769, 9.230769};
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_NEAR(rates[n][1], expected[n], 1e-6) << n;
        EXPECT_NEAR(rates[n + kAtoP][1], expected[n], 1e-6) << n;
        EXPECT_EQ(rates[n][2], 0.0);
    }
}

TEST(IntervalRates, IntervalsThatDoNotDivideTheHourAreRefused) {
    IntervalRateTable rates{};
    rates[0][1] = 7;
    for (const int minutes : {45, 0, 120}) {
        EXPECT_FALSE(InterpolateIntervalRates(Hours({{7, 10}}), IntervalClock{minutes, 2, 7, 0, 1}, rates)) << minutes;
    }
    EXPECT_EQ(rates[0][1], 7.0);  // nothing computed
    for (const int minutes : {60, 30, 20, 15}) {
        EXPECT_TRUE(InterpolateIntervalRates(Hours({{7, 10}}), IntervalClock{minutes, 2, 7, 0, 1}, rates)) << minutes;
    }
}

TEST(IntervalRates, TheClockTimeOfAnInterval) {
    struct Case {
        const char* name;
        IntervalClock clock;
        int n, hour, minute;
    } cases[] = {
        {"the first interval at the clock start", {15, 4, 6, 45, 1}, 1, 6, 45},
        {"the next hour", {15, 4, 6, 45, 1}, 2, 7, 0},
        {"a warm-up interval before the report begins", {15, 4, 7, 0, 2}, 1, 6, 45},
        {"past midnight", {30, 4, 23, 0, 1}, 3, 0, 0},
        {"past midnight with minutes", {20, 6, 23, 20, 1}, 4, 0, 20},
    };
    for (const Case& c : cases) {
        int hour = -1, minute = -1;
        IntervalStart(c.clock, c.n, hour, minute);
        EXPECT_EQ(hour, c.hour) << c.name;
        EXPECT_EQ(minute, c.minute) << c.name;
    }
    // An interval past midnight takes the rate of the early hours.
    IntervalRateTable rates;
    ASSERT_TRUE(InterpolateIntervalRates(Hours({{0, 12}}), IntervalClock{60, 2, 23, 0, 1}, rates));
    EXPECT_NEAR(rates[0][1], 0.0, 1e-9);
    EXPECT_NEAR(rates[1][1], 12.0, 1e-9);
}

struct RateFiles {
    ScratchProject p;
    RateFiles() {
        p.ctx.params.Flip = 'N';
        p.ctx.params.ClassList.fill('-');
        p.ctx.run.IntervalCount = 2;
    }
};

TEST(IntervalRateFiles, PairsByIntervalAndTheirEnd) {
    RateFiles f;
    f.p.Write(f.p.project(), "TRATES2.TXT", ScratchProject::Lines({"4 6 1 2", "3 5"}));
    IntervalRateTable rates;
    ASSERT_TRUE(ReadIntervalRates(f.p.ctx, 2, rates)) << f.p.LastError();
    EXPECT_EQ(rates[0][1], 4.0);
    EXPECT_EQ(rates[kAtoP][1], 6.0);
    EXPECT_EQ(rates[0][2], 1.0);
    EXPECT_EQ(rates[kAtoP + 1][1], 5.0);
    EXPECT_EQ(rates[1][2], 0.0);  // a line that stops early leaves the other purposes 0

    f.p.ctx.params.Flip = 'Y';
    ASSERT_TRUE(ReadIntervalRates(f.p.ctx, 2, rates));
    EXPECT_EQ(rates[0][1], 6.0);
    EXPECT_EQ(rates[kAtoP][1], 4.0);

    RateFiles shorter;
    shorter.p.ctx.run.IntervalCount = 3;
    shorter.p.Write(shorter.p.project(), "TRATES1.TXT", ScratchProject::Lines({"4 6", "3 5"}));
    EXPECT_FALSE(ReadIntervalRates(shorter.p.ctx, 1, rates));
    EXPECT_EQ(shorter.p.LastError().substr(0, 38), "Unexpected end of interval rates file!");

    RateFiles missing;
    EXPECT_FALSE(ReadIntervalRates(missing.p.ctx, 10, rates));
    EXPECT_EQ(missing.p.LastError().substr(0, 33), "Unable to read file: TRATESA.TXT!");
}

// An empty cell between two TABs reads 0 in its place and is named; the cells
// after it keep theirs.
TEST(IntervalRateFiles, AnEmptyCellReadsZeroInItsPlace) {
    RateFiles f;
    f.p.Write(f.p.project(), "TRATES2.TXT", ScratchProject::Lines({"4\t\t1\t2", "3 5"}));
    IntervalRateTable rates;
    ASSERT_TRUE(ReadIntervalRates(f.p.ctx, 2, rates)) << f.p.LastError();
    EXPECT_EQ((std::vector<double>{rates[0][1], rates[kAtoP][1], rates[0][2], rates[kAtoP][2]}),
              (std::vector<double>{4, 0, 1, 2}));
    EXPECT_EQ(f.p.host.readingWarnings,
              std::vector<std::string>{
                  "TRATES2.TXT line 1 field 2: a field without a number was read as 0: 4<TAB><TAB>1<TAB>2"});
}

// The file ends before the last interval's line is closed by its line end.
TEST(IntervalRateFiles, EveryIntervalLineNeedsItsLineEnd) {
    struct Case {
        const char* name;
        std::string text;  // two intervals
        bool read;
    };
    const Case cases[] = {
        {"both lines ended", "4 6\r\n3 5\r\n", true},
        {"LF line ends", "4 6\n3 5\n", true},
        {"the last line without its line end", "4 6\r\n3 5", false},
        {"one line", "4 6\r\n", false},
        {"more lines than intervals", "4 6\r\n3 5\r\n1 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateFiles f;
        f.p.Write(f.p.project(), "TRATES1.TXT", c.text);
        IntervalRateTable rates;
        EXPECT_EQ(ReadIntervalRates(f.p.ctx, 1, rates), c.read);
        // Interval 2's line is the one missing or unended.
        EXPECT_EQ(f.p.LastError(), c.read ? "" : "Unexpected end of interval rates file!\n\r" + f.p.project() +
                                                     "TRATES1.TXT line 2: missing or without its line end");
    }
}

TEST(IntervalRateFiles, ClassFactorsUpToTheHighestLetteredClass) {
    RateFiles f;
    f.p.ctx.params.ClassList[3] = 'T';  // classes 1..3 count, class 2 has no letter
    f.p.Write(f.p.project(), "CRATES.TXT", ScratchProject::Lines({"0.5 2 x 9", "0.25"}));
    ASSERT_TRUE(ReadClassFactors(f.p.ctx)) << f.p.LastError();
    const auto& factors = f.p.ctx.run.pass.IntervalClassFactors;
    EXPECT_EQ(factors[1][1], 0.5);
    EXPECT_EQ(factors[1][2], 2.0);
    EXPECT_EQ(factors[1][3], 1.0);  // unreadable
    EXPECT_EQ(factors[1][4], 0.0);  // past the class count
    EXPECT_EQ(factors[2][1], 0.25);
    EXPECT_EQ(factors[2][2], 1.0);  // missing
    // The cell without a factor is named with its line, field and cause, and
    // the value beyond the classes in use with what was not read.
    EXPECT_EQ(f.p.host.readingWarnings,
              (std::vector<std::string>{"CRATES.TXT line 1 field 3: \"x\" is not a number, the class's factor 1 kept",
                                        "CRATES.TXT line 1: 4 values for 3 columns; 9 not read"}));

    RateFiles none;
    ASSERT_TRUE(ReadClassFactors(none.p.ctx));
    EXPECT_EQ(none.p.ctx.run.pass.IntervalClassFactors[2][1], 1.0);
    EXPECT_EQ(none.p.ctx.run.pass.IntervalClassFactors[2][2], 0.0);

    // An empty cell between two TABs keeps the factor 1 as well, and is named.
    RateFiles empty;
    empty.p.ctx.params.ClassList[3] = 'T';
    empty.p.Write(empty.p.project(), "CRATES.TXT", ScratchProject::Lines({"0.5\t\t3", "1e999 2 2"}));
    ASSERT_TRUE(ReadClassFactors(empty.p.ctx)) << empty.p.LastError();
    const auto& kept = empty.p.ctx.run.pass.IntervalClassFactors;
    EXPECT_EQ((std::vector<double>{kept[1][1], kept[1][2], kept[1][3], kept[2][1]}),
              (std::vector<double>{0.5, 1, 3, 1}));
    EXPECT_EQ(empty.p.host.readingWarnings,
              std::vector<std::string>{"CRATES.TXT line 1 field 2: empty, the class's factor 1 kept"});

    RateFiles shorter;
    shorter.p.Write(shorter.p.project(), "CRATES.TXT", ScratchProject::Lines({"0.5"}));
    EXPECT_FALSE(ReadClassFactors(shorter.p.ctx));
    EXPECT_EQ(shorter.p.LastError().substr(0, 32), "Unable to read file: CRATES.TXT!");
}

// The intervals' rows are the file's lines in order: a line that holds no value
// is its interval's row and keeps that interval's factors 1, named; a line
// after the last interval's is not read, and where a row of empty cells stood
// among the rows it is named with that row. A line missing its last factors
// keeps the factor 1 of those classes, named.
TEST(IntervalRateFiles, EachLineIsAnIntervalsRowWhatItHolds) {
    const std::string after = ", after the table's 3 rows, holds values and was not read as a row";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<double>> factors;  // classes 1 and 2 of intervals 1..3
        std::string finding;
    };
    const Case cases[] = {
        {"in place of interval 2's row", {"1.0\t1.0", "", "0.8\t1.2"}, {{1, 1}, {1, 1}, {0.8, 1.2}},
         "CRATES.TXT line 2: a row of empty cells (an empty line) read as the factor 1 of every class"},
        {"a row of TABs in place of interval 2's row", {"2\t2", "\t", "0.8\t1.2"}, {{2, 2}, {1, 1}, {0.8, 1.2}},
         "CRATES.TXT line 2: a row of empty cells (a line of TABs) read as the factor 1 of every class"},
        {"put in among the intervals' rows", {"1.0\t1.0", "", "1.5\t0.5", "0.8\t1.2"}, {{1, 1}, {1, 1}, {1.5, 0.5}},
         "CRATES.TXT line 2: a row of empty cells (an empty line) read as the factor 1 of every class; line 4" + after},
        {"a TAB in interval 2's place, a totals row after", {"1.0\t1.0", "\t", "1.5\t0.5", "0.5\t0.5"},
         {{1, 1}, {1, 1}, {1.5, 0.5}},
         "CRATES.TXT line 2: a row of empty cells (a line of TABs) read as the factor 1 of every class; line 4" + after},
        {"after the last interval's row", {"1.0\t1.0", "1.5\t0.5", "0.8\t1.2", "", "2\t2"},
         {{1, 1}, {1.5, 0.5}, {0.8, 1.2}}, ""},
        {"interval 2's last factor left out", {"1.0\t1.0", "1.5", "0.8\t1.2"}, {{1, 1}, {1.5, 1}, {0.8, 1.2}},
         "CRATES.TXT line 2 field 2: missing, the class's factor 1 kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateFiles f;
        f.p.ctx.run.IntervalCount = 3;
        f.p.ctx.params.ClassList[2] = 'T';
        f.p.Write(f.p.project(), "CRATES.TXT", ScratchProject::Lines(c.lines));
        ASSERT_TRUE(ReadClassFactors(f.p.ctx)) << f.p.LastError();
        const auto& factors = f.p.ctx.run.pass.IntervalClassFactors;
        for (std::size_t n = 1; n <= 3; ++n) {
            EXPECT_EQ((std::vector<double>{factors[n][1], factors[n][2]}), c.factors[n - 1]) << n;
        }
        EXPECT_EQ(f.p.host.readingWarnings,
                  c.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding});
    }
}

// The interval rates read their lines as the hour files do: a line that holds
// no value is an interval of zeros in its place, and no line after the last
// interval's is read.
TEST(IntervalRateFiles, ALineWithoutRatesIsAnIntervalOfZeros) {
    struct Case {
        const char* name;
        std::string text;  // two intervals
        std::vector<double> first;  // purpose 1's PtoA rate of intervals 1 and 2
        std::string finding;
    };
    const Case cases[] = {
        {"in place of interval 1's row", "\t\t\t\r\n3 5\r\n", {0, 3},
         "TRATES1.TXT line 1: a row of empty cells (a line of TABs) read as 0"},
        {"put in among full rows", "4 6\r\n\r\n3 5\r\n", {4, 0},
         "TRATES1.TXT line 2: a row of empty cells (an empty line) read as 0; line 3, after the table's 2 rows, "
         "holds values and was not read as a row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateFiles f;
        f.p.Write(f.p.project(), "TRATES1.TXT", c.text);
        IntervalRateTable rates;
        ASSERT_TRUE(ReadIntervalRates(f.p.ctx, 1, rates)) << f.p.LastError();
        EXPECT_EQ((std::vector<double>{rates[0][1], rates[1][1]}), c.first);
        EXPECT_EQ(f.p.host.readingWarnings, std::vector<std::string>{c.finding});
    }
}

}  // namespace
}  // namespace kez
