// The shared capacity and delay formulas against values worked out by hand.
#include "intersections/gap_acceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "intersections/roundabout.h"
#include "intersections/someway_methods.h"

namespace kez {
namespace {

struct HandCase {
    std::string name;
    std::function<double()> value;
    double expected;
};

TEST(GapAcceptance, FormulasGiveTheHandComputedValues) {
    const HandCase cases[] = {
        {"potential capacity", [] { return PotentialCapacity(500, 6.5, 4.0, 50); }, 481.735},
        {"potential capacity floor F", [] { return PotentialCapacity(500, 6.5, 4.0, 600); }, 600},
        {"potential capacity beyond the exponent limit", [] { return PotentialCapacity(1e5, 6.5, 4.0, 50); }, 50},
        {"1985 potential capacity", [] { return PotentialCapacity1985(400, 5.5, 0); }, 704.805},
        {"1985 at no conflicting flow, F 0", [] { return PotentialCapacity1985(0, 5.5, 0); }, 1107.69},
        {"1985 at no conflicting flow ignores F", [] { return PotentialCapacity1985(0, 5.5, 1200); }, 1107.69},
        {"1985 beyond the exponent limit", [] { return PotentialCapacity1985(1e5, 5.5, 75); }, 75},
        {"1985 impedance at X 0.5", [] { return Impedance1985(250, 500); }, 0.579498},
        {"1985 impedance at capacity", [] { return Impedance1985(500, 500); }, 0},
        {"1985 impedance without flow", [] { return Impedance1985(0, 500); }, 1},
        {"1985 delay at 90 %, upper branch", [] { return StopDelay1985(450, 500); }, 72},
        {"1985 delay just below 90 %", [] { return StopDelay1985(449.9999999, 500); }, 72},
        {"1985 delay at capacity 1", [] { return StopDelay1985(0, 1); }, 3600},
        {"control delay", [] { return ControlDelay(300, 500, 0.25); }, 17.4198},
        {"control delay without flow", [] { return ControlDelay(0, 500, 0.25); }, 7.2},
        {"rank-4 impedance", [] { return AdjustRank4Impedance(0.8); }, 0.846130},
        {"roundabout entry", [] { return RoundaboutEntryCapacity(600, 4.5, 3.5, 1.2, 50); }, 579.729},
        {"roundabout entry at 4800 veh/h", [] { return RoundaboutEntryCapacity(4800, 4.5, 3.5, 1.2, 50); }, 50},
    };
    for (const HandCase& c : cases) EXPECT_NEAR(c.value(), c.expected, 5e-4 * std::max(1.0, c.expected)) << c.name;
}

TEST(GapAcceptance, LaneCountsRoundHalvesToEvenAndKeepOneLane) {
    EXPECT_EQ(LaneCount(2700, 1800), 2);  // 1.5
    EXPECT_EQ(LaneCount(4500, 1800), 2);  // 2.5
    EXPECT_EQ(LaneCount(6300, 1800), 4);  // 3.5
    EXPECT_EQ(LaneCount(400, 1800), 1);   // 0.22 -> at least one
}

TEST(GapAcceptance, SharedLanesAndWeightedDelays) {
    // Volume over the sum of volume / capacity; without volume, by the weights.
    EXPECT_NEAR(SharedLaneCapacity({{30, 300}, {40, 200}, {60, 800}}), 130 / (0.1 + 0.2 + 0.075), 1e-9);
    EXPECT_NEAR(SharedLaneCapacity({{0, 300, 0.5}, {0, 800}}), 1.5 / (0.5 / 300 + 1.0 / 800), 1e-9);
    // A movement without volume does not enter the loaded sum, whatever its capacity.
    EXPECT_NEAR(SharedLaneCapacity({{100, 400}, {0, 0}}), 400, 1e-9);
    EXPECT_NEAR(WeightedDelay({{10, 100}, {20, 300, 2}}), 17.5, 1e-12);
    EXPECT_NEAR(WeightedDelay({{10, 0}, {20, 0, 2}}), 50.0 / 3, 1e-12);
}

TEST(GapAcceptance, ThroughShareOfTheRightHandLane) {
    // cT (L / cT + T / cT - R / cR) / (2 T), within 0..1.
    EXPECT_NEAR(RightLaneThroughShare(100, 50, 40, 400, 800, false), 400 * (0.125 + 0.25 - 0.05) / 200, 1e-12);
    EXPECT_NEAR(RightLaneThroughShare(100, 50, 40, 400, 800, true), 400 * (0.25 - 0.05) / 200, 1e-12);
    EXPECT_EQ(RightLaneThroughShare(0, 50, 40, 400, 800, false), 0);
    EXPECT_EQ(RightLaneThroughShare(10, 500, 0, 400, 800, false), 1);
    EXPECT_EQ(RightLaneThroughShare(10, 0, 900, 400, 800, false), 0);
}

TEST(GapAcceptance, SharedLaneLeftTurnQueueFreeProbability) {
    // 1 - (1 - p0) / (1 - (T / S5 + R / S6)).
    EXPECT_NEAR(SharedLaneLeftQueueFree(0.9, 340, 0, 1700, 1700), 1 - 0.1 / 0.8, 1e-12);
    // Through and right turns that fill the lane: no queue-free state with left turns...
    EXPECT_EQ(SharedLaneLeftQueueFree(0.9, 1700, 0, 1700, 1700), 0);
    EXPECT_EQ(SharedLaneLeftQueueFree(0.9, 1000, 800, 1700, 1700), 0);
    // ...and without left turns the lane stays queue-free for them.
    EXPECT_EQ(SharedLaneLeftQueueFree(1, 1000, 800, 1700, 1700), 1);
}

}  // namespace
}  // namespace kez
