// Metered-ramp delay against values worked out by hand.
#include "intersections/ramp_delay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "intersections/intersections_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// A one-lane meter of 900 veh/h on a 30 mph ramp, metered half the 1-hour period.
class Ramp : public ::testing::Test {
protected:
    void SetUp() override {
        ParameterStore& p = project.ctx.params;
        p.TotalRampPeriod = 1, p.MeteredPeriodFraction = 0.5, p.MeteredVolumeFraction = 0.6;
        p.QueueVCLimit = 0.7, p.StorageVCLimit = 1.2, p.MeterGreen = 2, p.JamDensity = 200;
        p.AccelRate = 6, p.DecelRate = 10, p.HVAccelRate = 3, p.HVDecelRate = 5;
        p.BaseMultiplier = 1, p.RampOneLaneCapacity = 900, p.RampTwoLaneCapacity = 1600;
        project.ctx.model.network.SystemSpeed = 25;
    }
    double Hour(double x, bool oneLane = true) const {
        return RampDelayForHour(project.ctx, RampMeter{900, 30, oneLane, 0}, x);
    }
    fixture::ScratchProject project;
};

TEST_F(Ramp, HourDelaysAcrossTheQueueRegimes) {
    struct Case {
        double volume, minutes;
    };
    // 375: stochastic only; 650: between the limits; 900 (rho = SL): deterministic
    // only; 1200: deterministic with the unmetered period's red wait.
    for (const Case c : {Case{375, 0.109167}, Case{650, 0.975074}, Case{900, 2.63333}, Case{1200, 5.478}}) {
        EXPECT_NEAR(Hour(c.volume), c.minutes, 5e-6) << c.volume;
    }
}

TEST_F(Ramp, AverageOverTheHourFractionsWithTheBaseVolume) {
    auto& fractions = project.ctx.model.HourFractions;
    fractions[7] = 0.3;
    fractions[8] = 0.7;
    EXPECT_NEAR(AverageRampDelay(project.ctx, 1000, 900, 30, 250, 0, 2, true, 1, 0), 1.76055, 5e-6);
}

TEST_F(Ramp, NoHourWithTrafficGivesNoDelay) {
    project.ctx.params.JamDensity = 0;  // not needed when no hour is analysed
    EXPECT_EQ(AverageRampDelay(project.ctx, 1000, 900, 30, 250, 0, 2, true, 1, 0), 0);
    EXPECT_FALSE(project.ctx.Stopped());
}

TEST_F(Ramp, RhoOfOneIsNotOversaturatedForTheRedWait) {
    // x fv / (fp P) / c = 1 at x = 750: the red wait of the metered period only.
    // Between the limits: w = 0.6, the queue of 0.4 x stochastic + 0.6 x deterministic.
    const double ds = 0.7 * 60 / (2 * 900 * 0.3), qs = (1.4 - 0.49) / 0.6;
    const double dd = 30 * 90 / 900.0, qd = 45;
    const double queue = 0.4 * qs + 0.6 * qd;
    const double expected = 0.4 * ds + 0.6 * dd - queue / 200 * 60 / 30 + 2 * 0.5 / 60 + 30 * (1 / 6.0 + 0.1) / 120;
    EXPECT_NEAR(Hour(750), expected, 1e-12);
}

TEST_F(Ramp, TwoLaneMeterHalvesItsQueueAndShortensItsRed) {
    // At 375 veh/h: the stochastic queue 0.75 over two lanes, a 8 s cycle with a 2 s
    // green against 4 s for one lane.
    const double ds = 0.5 * 60 / (2 * 900 * 0.5);
    const double expected = ds - 0.75 / 200 / 2 * 60 / 30 + (8 - 2) * 0.5 / 60 + 30 * (1 / 6.0 + 0.1) / 120;
    EXPECT_NEAR(Hour(375, false), expected, 1e-12);
    // A green longer than the meter's cycle leaves no red wait.
    project.ctx.params.MeterGreen = 10;
    EXPECT_NEAR(Hour(375), ds - 0.75 / 200 * 60 / 30 + 30 * (1 / 6.0 + 0.1) / 120, 1e-12);
}

TEST_F(Ramp, MeterRunningAllPeriodHasNoUnmeteredRed) {
    project.ctx.params.MeteredPeriodFraction = 1;
    // rho = 1200 x 0.6 / 900 = 0.8 < 1: the ordinary red of 2 s.
    // At 3000: rho 2, oversaturated; the unmetered flow does not exist.
    const double at3000 = Hour(3000);
    EXPECT_TRUE(std::isfinite(at3000));
    const double dd = 30 * (1800 - 900) / 3000.0, qd = 450;
    EXPECT_NEAR(at3000, dd - qd / 200 * 60 / 30 + 0.6 * 2 * 0.5 / 60 + 30 * (1 / 6.0 + 0.1) / 120, 1e-12);
}

TEST_F(Ramp, KeysTheFormulasDivideByStopTheRunNamingThem) {
    const std::string divides = ": the ramp meter's delay divides by it; it must be above 0";
    const std::string speedChange = ": the speed-change delay divides by it; it must be above 0";
    struct Case {
        std::string detail;
        void (*set)(ParameterStore&);
        bool oneLane;
    };
    // The meter's capacity is its key's, as the loaded network hands it over.
    const Case cases[] = {
        {"RampOneLaneCapacity = 0" + divides, [](ParameterStore& p) { p.RampOneLaneCapacity = 0; }, true},
        {"RampTwoLaneCapacity = -5" + divides, [](ParameterStore& p) { p.RampTwoLaneCapacity = -5; }, false},
        {"TotalRampPeriod = 0" + divides, [](ParameterStore& p) { p.TotalRampPeriod = 0; }, true},
        {"JamDensity = 0" + divides, [](ParameterStore& p) { p.JamDensity = 0; }, true},
        {"AccelRate = 0" + speedChange, [](ParameterStore& p) { p.AccelRate = 0; }, true},
        {"HVDecelRate = 0" + speedChange, [](ParameterStore& p) { p.HVDecelRate = 0; }, true},
        {"MeteredPeriodFraction = 0: the metered share of the ramp period is above 0 and at most 1",
         [](ParameterStore& p) { p.MeteredPeriodFraction = 0; }, true},
        {"MeteredPeriodFraction = 1.5: the metered share of the ramp period is above 0 and at most 1",
         [](ParameterStore& p) { p.MeteredPeriodFraction = 1.5; }, true},
        {"QueueVCLimit = 1: the ramp queue's limit lies between 0 and 1", [](ParameterStore& p) { p.QueueVCLimit = 1; },
         true},
        {"QueueVCLimit = 0: the ramp queue's limit lies between 0 and 1", [](ParameterStore& p) { p.QueueVCLimit = 0; },
         true},
        {"StorageVCLimit = 0.7: the ramp storage's limit lies above the queue's (QueueVCLimit = 0.7)",
         [](ParameterStore& p) { p.StorageVCLimit = 0.7; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        fixture::ScratchProject fresh;
        fresh.ctx.params = project.ctx.params;
        fresh.ctx.model.HourFractions[7] = 1;
        c.set(fresh.ctx.params);
        const double capacity = c.oneLane ? fresh.ctx.params.RampOneLaneCapacity : fresh.ctx.params.RampTwoLaneCapacity;
        EXPECT_EQ(AverageRampDelay(fresh.ctx, 500, capacity, 30, 0, 0, 2, c.oneLane, 1, 0), 0);
        EXPECT_TRUE(fresh.ctx.Stopped());
        ASSERT_FALSE(fresh.host.stopTexts.empty());
        EXPECT_EQ(fresh.host.stopTexts.back(), "Illegal values.\n\r" + c.detail);
    }
}

}  // namespace
}  // namespace kez
