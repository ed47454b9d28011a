// Mode hours and the period vehicle factors of a zone pair.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "demand/vehicle_factors.h"
#include "run/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Auto only for purpose 1, highway hours `start`..`end`, occupancy set 1.
struct FactorProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    DemandState& d = ctx.model.demand;
    VehicleFactors factors;

    FactorProject(double start, double end) {
        SetParameterDefaults(ctx.params);
        ctx.params.Full24 = 'N';
        ctx.run.pass.ModeWords = {"automobile", "transit"};
        ctx.model.PurposeModes[0][0] = true;
        ctx.model.network.HighwayStartHour = start;
        ctx.model.network.HighwayEndHour = end;
        d.TripOccupancy[1][1] = 1.0;
    }
    void Rates(int hour, double percent, double reversePercent = 0) {
        d.HourRates[1][static_cast<std::size_t>(hour)][1] = percent;
        d.HourRates[1][static_cast<std::size_t>(24 + hour)][1] = reversePercent;
    }
};

TEST(VehicleFactors, HourRatesOfThePeriodOverTheOccupancy) {
    FactorProject f(7, 9);
    f.Rates(7, 10, 1);
    f.Rates(8, 12, 2);
    f.Rates(9, 8, 3);
    f.Rates(10, 50, 50);  // outside the period
    ASSERT_TRUE(CheckModeHours(f.ctx));
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_NEAR(f.factors.Direct[1], 0.30, 1e-12);
    EXPECT_NEAR(f.factors.Reverse[1], 0.06, 1e-12);
    EXPECT_EQ(f.ctx.run.pass.PeriodHours, 3);

    // An occupancy expression's value (here 2) takes the table's place.
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 1, 1, 1, 2.0, f.factors));
    EXPECT_NEAR(f.factors.Direct[1], 0.15, 1e-12);
}

TEST(VehicleFactors, TwentyFourHourRunsHalveTheDailyTrips) {
    FactorProject f(7, 9);
    f.ctx.params.Full24 = 'Y';
    f.d.TripOccupancy[1][1] = 1.25;
    f.ctx.model.PurposeModes[1][0] = true;
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_DOUBLE_EQ(f.factors.Direct[1], 0.4);
    EXPECT_DOUBLE_EQ(f.factors.Reverse[1], 0.4);
    EXPECT_DOUBLE_EQ(f.factors.Direct[2], 0.5);
    EXPECT_DOUBLE_EQ(f.factors.Reverse[2], 0.5);
}

TEST(VehicleFactors, APeriodPastMidnightHasTwoRanges) {
    FactorProject f(22, 2);
    for (int h = 0; h < 24; ++h) f.Rates(h, 1);
    ASSERT_TRUE(CheckModeHours(f.ctx));
    EXPECT_EQ(f.d.ModeHourRanges[1], 2);
    EXPECT_EQ(f.d.ModeStartHour[1][0], 22);
    EXPECT_EQ(f.d.ModeEndHour[1][0], 23);
    EXPECT_EQ(f.d.ModeStartHour[1][1], 0);
    EXPECT_EQ(f.d.ModeEndHour[1][1], 2);
    ASSERT_TRUE(PeriodVehicleFactors(f.ctx, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    EXPECT_EQ(f.ctx.run.pass.PeriodHours, 5);
    EXPECT_NEAR(f.factors.Direct[1], 0.05, 1e-12);
}

TEST(VehicleFactors, AnOccupancyNotPositiveInAnHourStopsTheRunWithThatHour) {
    FactorProject f(7, 9);
    f.d.HourAdjustments[1][8][1] = -1;
    ASSERT_TRUE(CheckModeHours(f.ctx));
    EXPECT_FALSE(PeriodVehicleFactors(f.ctx, 1, 1, 1, kNoExpressionOccupancy, f.factors));
    const std::string error = f.p.LastError();
    EXPECT_NE(error.find("Net vehicle occupancy not positive!"), std::string::npos) << error;
    EXPECT_NE(error.find("Hour is 8"), std::string::npos) << error;

    // A 24-hour run divides the daily trips by the occupancy itself.
    FactorProject daily(7, 9);
    daily.ctx.params.Full24 = 'Y';
    daily.d.TripOccupancy[1][1] = 0;
    EXPECT_FALSE(PeriodVehicleFactors(daily.ctx, 1, 1, 1, kNoExpressionOccupancy, daily.factors));
    EXPECT_NE(daily.p.LastError().find("Net vehicle occupancy not positive!"), std::string::npos);
}

TEST(ModeHours, HoursOutsideTheDayAreRefusedNamingTheMode) {
    struct Case {
        double start, end;
        const char* text;
    };
    for (const Case& c : {Case{-1, 9, "Illegal automobile starting hour!"}, Case{7, 24, "Illegal automobile ending hour!"}}) {
        FactorProject f(c.start, c.end);
        EXPECT_FALSE(CheckModeHours(f.ctx));
        EXPECT_TRUE(f.ctx.Stopped());
        EXPECT_NE(f.p.LastError().find(c.text), std::string::npos) << f.p.LastError();
    }
}

}  // namespace
}  // namespace kez
