// Mode hours and the period and interval vehicle factors of a zone pair.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "demand/demand_state.h"
#include "demand/generation/interval_rates.h"
#include "demand/vehicle_factors.h"
#include "params/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Auto only for purpose 1, highway hours `start`..`end`, occupancy set 1.
struct FactorProject {
    // Declared before ctx and d, which bind to its members in declaration order; placed after
    // them, the references would be taken from a project not yet constructed.
    ScratchProject p;
    Context& ctx = p.ctx;
    DemandState& d = *ctx.demand;
    VehicleFactors factors;

    // Defaults come first so the lines below override them; each test then starts with the auto
    // mode on for purpose 1 and an occupancy of 1 in set 1.
    FactorProject(double start, double end) {
        SetParameterDefaults(ctx.params);
        // 'N' takes the period path, which sums hour rates; 'Y' takes the daily path, which halves
        // the daily trips instead.
        ctx.params.Full24 = 'N';
        // The first word is the name the stop texts give the auto mode, as in "Illegal automobile
        // starting hour!".
        ctx.run.pass.ModeWords = {"automobile", "transit"};
        // Mode 1 for purpose 1; the tests turn on modes 2 to 4 through rows 1 to 3 of the same
        // column.
        ctx.model.PurposeModes[0][0] = true;
        ctx.model.network.HighwayStartHour = start;
        ctx.model.network.HighwayEndHour = end;
        d.TripOccupancy[1][1] = 1.0;
    }
    // Hour rates of set 1, purpose 1: the direct share sits at `hour` and the reverse share 24
    // entries later, so each purpose column holds 48 entries.
    void Rates(int hour, double percent, double reversePercent = 0) {
        d.HourRates[1][static_cast<std::size_t>(hour)][1] = percent;
        d.HourRates[1][static_cast<std::size_t>(24 + hour)][1] = reversePercent;
    }
};

TEST(VehicleFactors, HourRatesOfThePeriodOverTheOccupancy) {
    // Hours 7 to 9 count both ends. Direct is (10 + 12 + 8) / 100 / 1 = 0.30 and reverse (1 + 2 +
    // 3) / 100 = 0.06, over 3 period hours; hour 10 adds nothing.
    FactorProject f(7, 9);
    f.Rates(7, 10, 1);
    f.Rates(8, 12, 2);
    f.Rates(9, 8, 3);
    f.Rates(10, 50, 50);  // outside the period
    // CheckModeHours fills the mode's hour ranges (ModeHourRanges, ModeStartHour, ModeEndHour,
    // checked in the midnight test) before any factors are taken.
    ASSERT_TRUE(CheckModeHours(f.ctx));
    // Zone 4 comes first. The fourth argument is the origin's occupancy set, where the stop-text
    // cases pass c.o, and kNoExpressionOccupancy leaves the occupancy to the table.
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 4, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_NEAR(f.factors.Direct[1], 0.30, 1e-12);
    EXPECT_NEAR(f.factors.Reverse[1], 0.06, 1e-12);
    EXPECT_EQ(f.ctx.run.pass.PeriodHours, 3);

    // An occupancy expression's value (here 2) takes the table's place.
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 4, 1, 1, 1, 2.0, f.factors));
    // 0.30 divided by an occupancy of 2 instead of 1.
    EXPECT_NEAR(f.factors.Direct[1], 0.15, 1e-12);
}

TEST(VehicleFactors, TwentyFourHourRunsHalveTheDailyTrips) {
    FactorProject f(7, 9);
    f.ctx.params.Full24 = 'Y';
    f.d.TripOccupancy[1][1] = 1.25;
    f.ctx.model.PurposeModes[1][0] = true;
    // Daily trips are halved and then divided by the occupancy: auto gets 1 / 2 / 1.25 = 0.4 both
    // ways. Transit (mode 2, turned on here) is not divided by it and gets 0.5.
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 4, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_DOUBLE_EQ(f.factors.Direct[1], 0.4);
    EXPECT_DOUBLE_EQ(f.factors.Reverse[1], 0.4);
    EXPECT_DOUBLE_EQ(f.factors.Direct[2], 0.5);
    EXPECT_DOUBLE_EQ(f.factors.Reverse[2], 0.5);
}

TEST(VehicleFactors, APeriodPastMidnightHasTwoRanges) {
    // The period 22 to 2 wraps into two ranges, 22–23 and 0–2, which make five hours: 22, 23, 0, 1
    // and 2. At 1 percent an hour the direct factor is 5 / 100 = 0.05.
    FactorProject f(22, 2);
    for (int h = 0; h < 24; ++h) f.Rates(h, 1);
    ASSERT_TRUE(CheckModeHours(f.ctx));
    EXPECT_EQ(f.d.ModeHourRanges[1], 2);
    EXPECT_EQ(f.d.ModeStartHour[1][0], 22);
    EXPECT_EQ(f.d.ModeEndHour[1][0], 23);
    EXPECT_EQ(f.d.ModeStartHour[1][1], 0);
    EXPECT_EQ(f.d.ModeEndHour[1][1], 2);
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 4, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_EQ(f.ctx.run.pass.PeriodHours, 5);
    EXPECT_NEAR(f.factors.Direct[1], 0.05, 1e-12);
}

TEST(VehicleFactors, AnOccupancyNotPositiveInAnHourStopsTheRunWithThatHour) {
    FactorProject f(7, 9);
    // The adjustment adds to the set's occupancy at hour 8, giving 1 + (-1) = 0; hour 7 passes, so
    // the stop names hour 8.
    f.d.HourAdjustments[1][8][1] = -1;
    ASSERT_TRUE(CheckModeHours(f.ctx));
    EXPECT_FALSE(PeriodVehicleFactors(f.ctx, 4, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    const std::string error = f.p.LastError();
    EXPECT_NE(error.find("Net vehicle occupancy not positive!"), std::string::npos) << error;
    EXPECT_NE(error.find("Hour is 8"), std::string::npos) << error;

    // A 24-hour run divides the daily trips by the occupancy itself.
    FactorProject daily(7, 9);
    daily.ctx.params.Full24 = 'Y';
    // On the daily path this table value of 0 is what stops the run.
    daily.d.TripOccupancy[1][1] = 0;
    EXPECT_FALSE(PeriodVehicleFactors(daily.ctx, 4, 1, 1, 1, kNoExpressionOccupancy, daily.factors));
    EXPECT_NE(daily.p.LastError().find("Net vehicle occupancy not positive!"), std::string::npos);
}

// The stop says when: the hour of a period ("Hour is", hour 0 too), the
// interval of a time-interval run, or the 24-hour run; then the zone, its set,
// the purpose and the mode, and what gave the occupancy (the key and its value,
// or the expression and what it gave, and the hour adjustment).
TEST(VehicleFactors, AnOccupancyNotPositiveStopsNamingWhatGaveItAndWhere) {
    // Tail shared by the cases whose zone uses set 3 at 0; the text quotes the key Occupancy with
    // its set and purpose.
    const std::string set3 = "; zone 4 (set 3, purpose 1, HBW, automobile): Occupancy[3,1] = 0";
    // One row per way of reaching an occupancy that is not positive, each with the full stop
    // detail expected for it.
    const struct {
        const char* name;
        double start, end;  // the auto period
        int interval;       // 0: a single period
        int o;              // the origin's occupancy set
        std::function<void(FactorProject&)> change;
        double expression;
        std::string detail;
    } cases[] = {
        {"the occupancy of the zone's set", 7, 9, 0, 3,
         [](FactorProject& f) { f.ctx.params.Occupancy[3][1] = f.d.TripOccupancy[3][1] = 0; }, kNoExpressionOccupancy,
         "Hour is 7" + set3},
        {"hour 0", 0, 2, 0, 3, [](FactorProject& f) { f.ctx.params.Occupancy[3][1] = f.d.TripOccupancy[3][1] = 0; },
         kNoExpressionOccupancy, "Hour is 0" + set3},
        {"an hour adjustment", 7, 9, 0, 1,
         [](FactorProject& f) {
             // Hour 8 gets 1 + (-1.5) = -0.5, while hour 7 has no adjustment and still passes.
             f.ctx.params.Occupancy[1][1] = 1;
             f.d.HourAdjustments[1][8][1] = -1.5;
         },
         kNoExpressionOccupancy,
         "Hour is 8; zone 4 (set 1, purpose 1, HBW, automobile): Occupancy[1,1] = 1, plus -1.5, the set's hour "
         "adjustment"},
        {"an expression", 7, 9, 0, 2, [](FactorProject& f) { f.ctx.params.OccupString[2][1] = "AUTOS - 2"; }, -0.5,
         "Hour is 7; zone 4 (set 2, purpose 1, HBW, automobile): OccupString[2,1] = AUTOS - 2, which gives -0.5"},
        {"a class-carried mode's own set", 7, 9, 0, 1,
         [](FactorProject& f) {
             // Mode 4 of purpose 1 is carried by a class, and its ModeOccupancy of 2 sends it to
             // occupancy row 2, set to 0 here. The auto (set 1 at 1) passes, mode 4 stops the run,
             // and its text names no set.
             f.ctx.model.PurposeModes[3][0] = true;
             f.ctx.run.pass.ModeClassAssigned[3] = true;
             f.ctx.params.ModeNames[4] = "Walk";
             f.ctx.params.ModeOccupancy[4] = 2;
             f.ctx.params.Occupancy[2][1] = 0;
         },
         kNoExpressionOccupancy, "Hour is 7; zone 4 (purpose 1, HBW, Walk): Occupancy[2,1] = 0 (ModeOccupancy[4] = 2)"},
        {"an interval", 7, 7, 3, 3, [](FactorProject& f) { f.ctx.params.Occupancy[3][1] = f.d.TripOccupancy[3][1] = 0; },
         kNoExpressionOccupancy, "Interval is 3" + set3},
        {"the daily trips", 7, 9, 0, 3,
         [](FactorProject& f) {
             // The daily path names "Full24 = Y" where the other cases name an hour or an
             // interval.
             f.ctx.params.Full24 = 'Y';
             f.ctx.params.Occupancy[3][1] = f.d.TripOccupancy[3][1] = 0;
         },
         kNoExpressionOccupancy, "Full24 = Y" + set3},
    };
    for (const auto& c : cases) {
        FactorProject f(c.start, c.end);
        f.ctx.params.PurpName[1] = "HBW";
        // All ten sets start at 1 in both tables, so only the case's change can make an occupancy
        // not positive.
        for (std::size_t s = 1; s <= 10; ++s) f.d.TripOccupancy[s][1] = f.ctx.params.Occupancy[s][1] = 1;
        // Interval cases need a time-interval run with its interval and hour, plus an
        // interval-rate table for each set, sized so that sets index from 1.
        if (c.interval > 0) {
            f.ctx.run.DynamicRun = true;
            f.ctx.run.CurrentInterval = c.interval;
            f.ctx.run.pass.CurrentHour = 8;
            f.d.IntervalRates.assign(kParameterSetCount + 1, IntervalRateTable{});
        }
        // Runs after the baseline above, so it overrides the value of 1 given there.
        c.change(f);
        ASSERT_TRUE(CheckModeHours(f.ctx)) << c.name;
        // Period cases pass c.o fourth; interval cases pass it fifth, after the interval-rate set.
        const bool factored =
            c.interval > 0 ? IntervalVehicleFactors(f.ctx, 4, 1, 1, c.o, 1, c.expression, f.factors)
                           : PeriodVehicleFactors(f.ctx, 4, 1, c.o, 1, c.expression, f.factors);
        EXPECT_FALSE(factored) << c.name;
        ASSERT_FALSE(f.p.host.stopTexts.empty()) << c.name;
        // The stop text is the header, then "\n\r", then the case's detail, compared whole.
        EXPECT_EQ(f.p.host.stopTexts.back(), "Net vehicle occupancy not positive!\n\r" + c.detail) << c.name;
    }
}

// A time-interval run at interval `n`, starting in hour `hour`: interval rates
// of set 2 (the origin's interval-rate set), hour rates of set 1.
struct IntervalFactorProject : FactorProject {
    // Auto runs for hour 7 alone, in a time-interval run at interval n whose hour is `hour`, with
    // transit modelled over its own hours.
    IntervalFactorProject(int n, int hour, double transitStart, double transitEnd) : FactorProject(7, 7) {
        ctx.run.DynamicRun = true;
        ctx.run.CurrentInterval = n;
        ctx.run.pass.CurrentHour = hour;
        ctx.run.TransitModelled = true;
        ctx.model.transit.TransitStartHour = transitStart;
        ctx.model.transit.TransitEndHour = transitEnd;
        ctx.model.PurposeModes[1][0] = true;  // transit
        d.IntervalRates.assign(kParameterSetCount + 1, IntervalRateTable{});
    }
    void IntervalRate(int n, double percent, double reversePercent) {
        // Interval n, counted from 1, is stored at n - 1, with its reverse share kMaxIntervals
        // entries later, under set 2 and purpose 1.
        d.IntervalRates[2][static_cast<std::size_t>(n - 1)][1] = percent;
        d.IntervalRates[2][static_cast<std::size_t>(kMaxIntervals + n - 1)][1] = reversePercent;
    }
};

TEST(IntervalVehicleFactors, AutoTakesTheIntervalRateAtTheOccupancyOfItsHour) {
    // Interval 3 in hour 8: a direct rate of 4 % over occupancy 1 plus hour 8's adjustment of 0.25
    // gives 0.04 / 1.25 = 4 / 125, and reverse gives 0.02 / 1.25 = 2 / 125. The hour rates at 7
    // and hour 7's adjustment of 9 do not enter.
    IntervalFactorProject f(3, 8, 7, 8);
    f.IntervalRate(2, 50, 50);  // another interval
    f.IntervalRate(3, 4, 2);
    f.Rates(7, 10, 1);
    f.d.TripOccupancy[1][1] = 1.0;
    f.d.HourAdjustments[1][8][1] = 0.25;  // the interval's hour
    f.d.HourAdjustments[1][7][1] = 9;     // not its hour
    ASSERT_TRUE(CheckModeHours(f.ctx));
    ASSERT_TRUE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_DOUBLE_EQ(f.factors.Direct[1], 4 / 125.0);
    EXPECT_DOUBLE_EQ(f.factors.Reverse[1], 2 / 125.0);

    // An occupancy expression's value (here 2) takes the table's place; the adjustment stays.
    ASSERT_TRUE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, 2.0, f.factors));
    // An expression of 2 plus the 0.25 adjustment gives 0.04 / 2.25 = 4 / 225.
    EXPECT_DOUBLE_EQ(f.factors.Direct[1], 4 / 225.0);

    // 1 + (-1) = 0 in the interval's hour stops the run, and the text names interval 3.
    f.d.HourAdjustments[1][8][1] = -1;
    EXPECT_FALSE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, kNoExpressionOccupancy, f.factors));
    const std::string error = f.p.LastError();
    EXPECT_NE(error.find("Net vehicle occupancy not positive!"), std::string::npos) << error;
    EXPECT_NE(error.find(" 3"), std::string::npos) << error;  // the interval
}

TEST(IntervalVehicleFactors, TransitTakesTheHourRatesOfItsWholePeriod) {
    struct Case {
        double start, end;  // transit hours
        int hours;
        double direct, reverse;
    };
    // Hour rates 1 PtoA and 2 AtoP in every hour but 12 at hour 7.
    const Case cases[] = {
        {7, 9, 3, (12 + 1 + 1) / 100.0, (2 + 2 + 2) / 100.0},
        {22, 1, 4, 4 / 100.0, 8 / 100.0},  // past midnight: 22, 23, 0 and 1
    };
    // Transit sums hour rates over its own period whatever the interval. Hours 7 to 9 give (12 + 1
    // + 1) / 100 direct and 3 × 2 / 100 reverse; hours 22 to 1 give four hours at 1 and 2 percent.
    // PeriodHours follows the transit period, while auto keeps the interval's 3 % over occupancy
    // 1.
    for (const Case& c : cases) {
        // Intervals 1 and 4 must give the same transit factors.
        for (int n : {1, 4}) {
            IntervalFactorProject f(n, 7, c.start, c.end);
            for (int h = 0; h < 24; ++h) f.Rates(h, h == 7 ? 12 : 1, 2);
            f.IntervalRate(n, 3, 3);
            ASSERT_TRUE(CheckModeHours(f.ctx));
            ASSERT_TRUE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, kNoExpressionOccupancy, f.factors));
            EXPECT_NEAR(f.factors.Direct[2], c.direct, 1e-12) << c.start << " interval " << n;
            EXPECT_NEAR(f.factors.Reverse[2], c.reverse, 1e-12) << c.start << " interval " << n;
            EXPECT_EQ(f.ctx.run.pass.PeriodHours, c.hours);
            EXPECT_DOUBLE_EQ(f.factors.Direct[1], 0.03);  // auto: the interval
        }
    }
}

TEST(IntervalVehicleFactors, ExtraModesTakeTheIntervalRateOverTheirOccupancy) {
    // Interval 1 in hour 7, with a rate of 6 % both ways.
    IntervalFactorProject f(1, 7, 7, 7);
    f.IntervalRate(1, 6, 6);
    f.ctx.model.PurposeModes[2][0] = true;  // mode 3, not carried by a class: 100
    f.ctx.model.PurposeModes[3][0] = true;  // mode 4, carried by a class with occupancy row 2
    f.ctx.run.pass.ModeClassAssigned[3] = true;
    f.ctx.params.ModeOccupancy[4] = 2;
    f.ctx.params.Occupancy[2][1] = 3;
    ASSERT_TRUE(CheckModeHours(f.ctx));
    ASSERT_TRUE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, kNoExpressionOccupancy, f.factors));
    // Mode 3 gets the 6 % unchanged; mode 4 divides it by Occupancy[2][1] = 3, giving 0.02.
    EXPECT_DOUBLE_EQ(f.factors.Direct[3], 0.06);
    EXPECT_DOUBLE_EQ(f.factors.Direct[4], 0.02);
    EXPECT_EQ(f.factors.Direct[5], 0.0);  // not used by the purpose

    // A class-carried mode without a positive occupancy stops, as the auto does.
    f.ctx.params.Occupancy[2][1] = 0;
    EXPECT_FALSE(IntervalVehicleFactors(f.ctx, 4, 1, 2, 1, 1, kNoExpressionOccupancy, f.factors));
}

TEST(ModeHours, HoursOutsideTheDayAreRefusedNamingTheMode) {
    struct Case {
        double start, end;
        const char* text;
    };
    // -1 lies before the day and 24 past its last hour, 23; each stops the run with the mode's
    // word in the text.
    for (const Case& c : {Case{-1, 9, "Illegal automobile starting hour!"}, Case{7, 24, "Illegal automobile ending hour!"}}) {
        FactorProject f(c.start, c.end);
        EXPECT_FALSE(CheckModeHours(f.ctx));
        EXPECT_TRUE(f.ctx.Stopped());
        EXPECT_NE(f.p.LastError().find(c.text), std::string::npos) << f.p.LastError();
    }
}

}  // namespace
}  // namespace kez
