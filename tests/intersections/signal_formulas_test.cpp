// The closed formulas of the signalized methods against values worked by hand.
#include "intersections/signals/signal_formulas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "intersections/signals/signal_2000.h"
#include "signal_fixture.h"

namespace kez {
namespace {

class SignalFormulas : public ::testing::Test {
protected:
    SignalFormulas() { fixture::SetSignalKeys(p); }
    ParameterStore p;
};

TEST_F(SignalFormulas, TabulatedLeftEquivalentInterpolatesAndTakesTheLastColumnFrom1200) {
    EXPECT_NEAR(LeftTurnEquivalent(p, 700, 0, 0, 1), 2.8, 1e-12);
    EXPECT_NEAR(LeftTurnEquivalent(p, 1250, 0, 0, 1), 4.5, 1e-12);
    EXPECT_NEAR(LeftTurnEquivalent(p, 1200, 0, 1, 5), 4.0, 1e-12);  // more than three lanes: the three-lane row
    EXPECT_NEAR(LeftTurnEquivalent(p, 0, 1, 1, 2), 1.3, 1e-12);
}

TEST_F(SignalFormulas, GapAcceptanceLeftEquivalentFollowsTheTableRows) {
    // Gap 4.5 s, follow-ups 4.5 (shared) and 2.5 (exclusive), 1900, one opposing lane.
    const double shared[7] = {1.4, 1.7, 2.1, 2.5, 3.1, 3.7, 4.5};
    const double exclusive[7] = {1.3, 1.6, 1.9, 2.3, 2.8, 3.3, 4.0};
    for (int i = 0; i < 7; ++i) {
        const double v = 200.0 * i;
        EXPECT_NEAR(std::round(10 * LeftTurnEquivalent2000(p, v, false, 1)) / 10, shared[i], 1e-9) << v;
        EXPECT_NEAR(std::round(10 * LeftTurnEquivalent2000(p, v, true, 1)) / 10, exclusive[i], 1e-9) << v;
    }
    p.FollowUpE = 0;
    EXPECT_EQ(LeftTurnEquivalent2000(p, 500, true, 1), 1900);
}

TEST_F(SignalFormulas, HeavyVehicleAndProgressionFactors) {
    // HV 0.1 on 900 plus base 100 at 0.03, PCE 2.
    EXPECT_NEAR(HeavyVehicleFactor((0.1 * 900 + 0.03 * 100) / 1000, 2), 0.914913, 1e-6);
    const struct {
        char type;
        double lambda, PF;
    } cases[] = {{'1', 0.5, 1.667}, {'2', 0.5, 1.23969}, {'4', 0.5, 0.76705}, {'3', 0.5, 1.0},
                 {'1', 1.0, 1.0},  // a green filling the cycle
                 {'6', 0.6, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(ProgressionFactor(p, c.type, c.lambda), c.PF, 1e-5) << c.type;
    EXPECT_EQ(UniformDelay(90, 1, 1), 0);  // 1 - lambda X' = 0
    EXPECT_NEAR(UniformDelay(90, 0.5, 0.5), 45 * 0.25 / 0.75, 1e-12);
}

TEST_F(SignalFormulas, CalibrationFilteringAndIncrementalDelay) {
    const struct {
        double UE, X, k;
    } ks[] = {{3, 0.8, 0.344}, {3.25, 0.4, 0.12}, {0, 0.9, 0.5}, {6, 1.3, 0.5}, {0.5, 0.5, 0.04}};
    for (const auto& c : ks) EXPECT_NEAR(IncrementalDelayCalibration(p, c.X, c.UE), c.k, 1e-9) << c.UE;
    EXPECT_NEAR(UpstreamFilteringFromX(p, 0.8), 0.499594, 1e-6);
    EXPECT_NEAR(UpstreamFilteringFromX(p, 1.2), 0.09, 1e-12);
    EXPECT_NEAR(UpstreamFilteringFromX(p, -1), 1, 1e-12);  // no upstream signal
    EXPECT_NEAR(IncrementalDelay(0.25, 0.8, 0.5, 1, 1000, 1), 6.70106, 1e-5);
    EXPECT_EQ(IncrementalDelay(0.25, 0, 0.5, 1, 1000, 1), 0);  // free flow
    EXPECT_EQ(IncrementalDelay(0.25, 0.8, 0.5, 1, 0, 1), 0);   // no capacity
}

TEST_F(SignalFormulas, GivenGreensCycleCountsAPairOfProtectedLeftsOnce) {
    // Through 40 N-S, 30 E-W, a protected N-S pair of 10.
    EXPECT_NEAR(GivenGreensCycle({40, 40, 30, 30}, {10, 10, 0, 0}, {1, 0, 3, 2}, 4, 3), 91, 1e-12);
    EXPECT_NEAR(GivenGreensCycle({40, 40, 30, 30}, {0, 0, 0, 0}, {1, 0, 3, 2}, 4, 3), 78, 1e-12);
    EXPECT_EQ(GivenGreensCycle({0, 0}, {0, 0}, {1, 0}, 4, 3), 0);
}

TEST_F(SignalFormulas, SplitOfTheCycleByCriticalFlowRatios) {
    // y 0.3 / 0.2, C 90, L 8.
    auto g = SplitCycle({{1, 0.3, false}, {2, 0.2, false}}, 90, 8, 2);
    EXPECT_NEAR(g[0], 49.2, 1e-9);
    EXPECT_NEAR(g[1], 32.8, 1e-9);
    // Plus a protected left of y 0.1 (extension 2): min(0.1 x 90 + 2, 0.1 / 0.6 x 82) = 11 first.
    g = SplitCycle({{1, 0.3, false}, {2, 0.2, false}, {11, 0.1, true}}, 90, 8, 2);
    EXPECT_NEAR(g[2], 11, 1e-9);
    EXPECT_NEAR(g[0], 42.6, 1e-9);
    EXPECT_NEAR(g[1], 28.4, 1e-9);
    // Groups of one slot share the critical group's green; no flow at all splits C - L equally.
    g = SplitCycle({{1, 0.1, false}, {1, 0.3, false}, {2, 0.2, false}}, 90, 8, 2);
    EXPECT_NEAR(g[0], 49.2, 1e-9);
    EXPECT_NEAR(g[1], 49.2, 1e-9);
    g = SplitCycle({{1, 0, false}, {2, 0, false}}, 90, 8, 2);
    EXPECT_NEAR(g[0], 41, 1e-9);
    EXPECT_NEAR(g[1], 41, 1e-9);
}

TEST_F(SignalFormulas, QueuePolygonOfAProtectedPlusPermittedLeft) {
    // Arrivals 0.25 veh/s; protected flow 0.5 over a green of 20 s; permitted green
    // of 4 s blocked and 8 s unsaturated; stopped factor 1; the cycle is the sum of
    // the greens and the red.
    struct Case {
        const char* name;
        double v, su, r, delay;
    } cases[] = {
        // x1 0.75, x2 0.75: 0.5 (25 + 25 + 4 + 4) / (0.25 x 42).
        {"the queue clears in both greens", 0.25, 0.5, 10, 29 / 10.5},
        // x2 = 0.25 x 40 / (0.5 x 20) = 1 exactly: the second shape, Q1 0 and Q2 1,
        // 0.5 (100 + 20 x 5 + 4 x 1 + 1 / 0.25) / 13 (the first shape meets it there).
        {"x2 = 1 exactly", 0.25, 0.5, 20, 8},
        // x2 1.5: Q1 = 10 - 20 x 0.25 = 5, Q2 6; 0.5 (400 + 300 + 44 + 144) / 18.
        {"the queue clears in the permitted green only", 0.25, 0.5, 40, 444.0 / 18},
        // x1 1.875: Q3 = 1 + 8 x 0.05 = 1.4, Q4 6.4; 0.5 (4 + 19.2 + 156 + 163.84) / 13.
        {"the permitted queue never clears", 0.25, 0.2, 20, 171.52 / 13},
        // su = v: the third shape, Q3 1, Q4 6; 0.5 (4 + 16 + 140 + 144) / 13.
        {"su equal to the arrivals", 0.25, 0.25, 20, 152.0 / 13},
        {"no arrivals", 0, 0.5, 20, 0},
    };
    for (const Case& c : cases) {
        const double cycle = 20 + 4 + 8 + c.r;
        EXPECT_NEAR(QueuePolygonDelay(c.v, 0.5, c.su, 20, 4, 8, c.r, cycle, 1), c.delay, 1e-9) << c.name;
    }
}

TEST_F(SignalFormulas, ActuatedArrivalsHeadwayAndExtension) {
    // Unopposed, q 0.1/s, headway 1.5, bunching 0.6, UE 3, detector 6, jam 33, 1.47, 30 mph.
    const ActuatedArrivals a = ActuatedArrivalValues(0.1, 1.5, 0.6);
    EXPECT_NEAR(a.lambda, 0.107521, 1e-6);
    const double MAH = MaximumAllowableHeadway(3, 6, 33, 1.47, 30);
    EXPECT_NEAR(MAH, 3.88435, 1e-5);
    EXPECT_NEAR(ExtensionProbability(a.phi, a.lambda, MAH, 1.5), 0.292748, 1e-6);
    EXPECT_EQ(ActuatedArrivalValues(1, 1.5, 0.6).lambda, 0);  // 1 - Delta q below 0
}

}  // namespace
}  // namespace kez
