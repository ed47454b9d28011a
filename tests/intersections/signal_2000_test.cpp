// The 2000-10 signalized method and its network pass on hand-built intersections.
#include "intersections/signals/signal_2000.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/context.h"
#include "signal_fixture.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

constexpr int N = 1, S = 2, E = 3, Wst = 4;

// Two phases, four one-lane 'S' approaches, through only (N-S 600, E-W 300), s 1800,
// C 90, lost 4 per phase, random arrivals, greens by splits, pretimed.
class TwoPhaseNode : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::SetSignalKeys(scene.ctx.params);
        fixture::SignalCross(scene, 1,
                             {Approach(1, 'S', 0, 600, 0), Approach(2, 'S', 0, 600, 0), Approach(3, 'S', 0, 300, 0),
                              Approach(4, 'S', 0, 300, 0)},
                             90);
    }
    // The method with a speed-change delay of 4 s on every approach.
    DelayCall& Analyse(int hour = 7) {
        DelayCall& call = scene.InScratch(1);
        for (int k = 1; k <= 4; ++k) call.SpeedChangeDelay[static_cast<std::size_t>(k)] = 4;
        AnalyseSignalized2000(call, hour, false);
        return call;
    }
    const LaneGroupWorkRecord& Work(DelayCall& call, int g) { return call.WorkBlock(1)[static_cast<std::size_t>(g)]; }
    DelayScene scene;
};

TEST_F(TwoPhaseNode, SplitGreensUniformAndIncrementalDelays) {
    DelayCall& call = Analyse();
    ASSERT_FALSE(scene.ctx.Stopped());
    EXPECT_NEAR(Work(call, N).GreenTime, 54.6667, 1e-4);
    EXPECT_NEAR(Work(call, E).GreenTime, 27.3333, 1e-4);
    EXPECT_NEAR(Work(call, N).SaturationFlow, 1800, 1e-9);
    EXPECT_NEAR(scene.Scratch(N).Delay, 12.7593, 1e-4);
    EXPECT_NEAR(scene.Scratch(S).Delay, 12.7593, 1e-4);
    EXPECT_NEAR(scene.Scratch(E).Delay, 29.5230, 1e-4);
    SignalNetworkPass2000(call, 7, false);
    EXPECT_NEAR(scene.Scratch(N).Delay, 12.7593 + 1.98294, 1e-4);
    EXPECT_NEAR(scene.Scratch(Wst).Delay, 29.5230 + 3.92860, 1e-4);
    for (int g = 1; g <= 4; ++g) EXPECT_TRUE(std::isfinite(scene.Scratch(g).Delay));
}

TEST_F(TwoPhaseNode, FlowRatiosPointThreeAndPointTwoSplitEightyTwoSeconds) {
    for (int k = 1; k <= 2; ++k) scene.Record(1).App[static_cast<std::size_t>(k)].Through = 540;
    for (int k = 3; k <= 4; ++k) scene.Record(1).App[static_cast<std::size_t>(k)].Through = 360;
    DelayCall& call = Analyse();
    EXPECT_NEAR(Work(call, N).GreenTime, 49.2, 1e-9);
    EXPECT_NEAR(Work(call, E).GreenTime, 32.8, 1e-9);
}

TEST_F(TwoPhaseNode, FreeFlowPassAddsNoIncrementalDelay) {
    DelayCall& call = Analyse();
    const double uniform = scene.Scratch(N).Delay;
    SignalNetworkPass2000(call, 7, true);
    EXPECT_EQ(scene.Scratch(N).Delay, uniform);
}

TEST_F(TwoPhaseNode, UpstreamSignalFiltersTheRandomDelay) {
    // Node 2 is the upstream signal of N's approach: its approach on link 1 runs in
    // slot 1, whose other movement (link 5) carries X = 0.8.
    IntersectionRecord& up = fixture::SignalCross(
        scene, 2,
        {Approach(1, 'S', 0, 0, 0), Approach(5, 'S', 0, 0, 0), Approach(6, 'S', 0, 0, 0), Approach(7, 'S', 0, 0, 0)},
        90);
    (void)up;
    scene.Record(1).App[N].UpStreamNode = 2;
    DelayCall& call = Analyse();
    auto& block = call.WorkBlock(2);
    block.assign(9, LaneGroupWorkRecord{});
    block[2].VolumeToCapacity = 0.8;
    const double before = scene.Scratch(N).Delay;
    SignalNetworkPass2000(call, 7, false);
    // I = 0.499594 inside the random term: 225 (X - 1 + sqrt((X - 1)^2 + 4 I X / (0.25 c))).
    EXPECT_NEAR(scene.Scratch(N).Delay - before, 0.99546, 1e-5);
    EXPECT_NEAR(scene.Scratch(S).Delay - before, 1.98294, 1e-4);
}

// Given greens and no saturation flow on northbound: volume without capacity ends
// the call with 598 before any delay is added.
TEST_F(TwoPhaseNode, VolumeWithoutCapacityStopsWith598) {
    for (int k = 1; k <= 4; ++k) scene.Record(1).App[static_cast<std::size_t>(k)].GreenTR = k <= 2 ? 40 : 30;
    scene.Record(1).App[N].Saturation = 0;
    Analyse();
    ASSERT_TRUE(scene.ctx.Stopped());
    EXPECT_EQ(scene.project.host.messageBoxes.back().text.rfind("Nonzero g expected!", 0), 0u);
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(scene.Scratch(g).Delay, 0) << g;
}

TEST_F(TwoPhaseNode, CycleAndKeyErrorsStopTheRun) {
    const struct {
        const char* what;
        void (*change)(ParameterStore&, IntersectionRecord&);
        const char* text;
    } cases[] = {
        {"cycle 6", [](ParameterStore&, IntersectionRecord& r) { r.CycleLength = 6; },
         "A cycle length is much too small!"},
        {"cycle 13.9 for two phases", [](ParameterStore&, IntersectionRecord& r) { r.CycleLength = 13.9; },
         "Not enough cycle length at an intersection!"},
        {"MaxPCE 0", [](ParameterStore& p, IntersectionRecord&) { p.MaxPCE = 0; }, "Maximum left PCE not positive!"},
        {"MaxOppose small", [](ParameterStore& p, IntersectionRecord&) { p.MaxOppose = 400; },
         "Maximum left PCE too large!"},
        {"IntersectionIterations 0", [](ParameterStore& p, IntersectionRecord&) { p.IntersectionIterations = 0; },
         "Illegal values.\n\rIntersectionIterations = 0: the signal timing is worked out in 1 or more iterations"},
        {"ActuateCycleIter 0", [](ParameterStore& p, IntersectionRecord&) { p.ActuateCycleIter = 0; },
         "Illegal values.\n\rActuateCycleIter = 0: an actuated cycle is worked out in 1 or more iterations"},
        {"OverFlowPeriod 0", [](ParameterStore& p, IntersectionRecord&) { p.OverFlowPeriod = 0; },
         "Illegal values.\n\rOverFlowPeriod = 0: the signal delay divides by it; it must be above 0"},
        {"StoppedFactor 0", [](ParameterStore& p, IntersectionRecord&) { p.StoppedFactor = 0; },
         "Illegal values.\n\rStoppedFactor = 0: the signal delay divides by it; it must be above 0"},
        {"MaxStopsX 0", [](ParameterStore& p, IntersectionRecord&) { p.MaxStopsX = 0; },
         "Illegal values.\n\rMaxStopsX = 0: the signal delay divides by it; it must be above 0"},
        {"BaseSaturation94 0", [](ParameterStore& p, IntersectionRecord&) { p.BaseSaturation94 = 0; },
         "Illegal values.\n\rBaseSaturation94 = 0: the signal delay divides by it; it must be above 0"},
        {"IdealSat97 0", [](ParameterStore& p, IntersectionRecord&) { p.IdealSat97 = 0; },
         "Illegal values.\n\rIdealSat97 = 0: the signal delay divides by it; it must be above 0"},
        {"KPretimed -0.1", [](ParameterStore& p, IntersectionRecord&) { p.KPretimed = -0.1; },
         "Illegal values.\n\rKPretimed = -0.1: the incremental delay factor is 0 or more"},
        {"OverflowIMultiplier -1.5", [](ParameterStore& p, IntersectionRecord&) { p.OverflowIMultiplier = -1.5; },
         "Illegal values.\n\rOverflowIMultiplier = -1.5: the upstream filtering factor 1 + OverflowIMultiplier would "
         "fall below 0"},
    };
    for (const auto& c : cases) {
        DelayScene fresh;
        fixture::SetSignalKeys(fresh.ctx.params);
        IntersectionRecord& r = fixture::SignalCross(
            fresh, 1,
            {Approach(1, 'S', 0, 600, 0), Approach(2, 'S', 0, 600, 0), Approach(3, 'S', 0, 300, 0),
             Approach(4, 'S', 0, 300, 0)},
            90);
        c.change(fresh.ctx.params, r);
        DelayCall& call = fresh.InScratch(1);
        AnalyseSignalized2000(call, 7, false);
        EXPECT_TRUE(fresh.ctx.Stopped()) << c.what;
        ASSERT_FALSE(fresh.project.host.messageBoxes.empty()) << c.what;
        EXPECT_EQ(fresh.project.host.messageBoxes.back().text.rfind(c.text, 0), 0u) << c.what;
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// A node whose northbound approach has a double left ('D') and 600 lefts in hour 7
// (protected) but a tenth of its volumes in hour 8 (permitted).
IntersectionRecord& DoubleLeftNode(DelayScene& scene) {
    fixture::SetSignalKeys(scene.ctx.params);
    scene.ctx.model.HourFractions[8] = 0.1;
    return fixture::SignalCross(scene, 1,
                                {Approach(1, 'D', 300, 1000, 50), Approach(2, 'E', 500, 600, 50),
                                 Approach(3, 'S', 30, 300, 30), Approach(4, 'S', 30, 300, 30)},
                                90);
}

TEST(SignalHours, TheSecondHourOfATwoHourCallEqualsAOneHourCall) {
    DelayScene twoHours;
    const IntersectionRecord& node = DoubleLeftNode(twoHours);
    DelayCall& call = twoHours.InScratch(1);
    AnalyseSignalized2000(call, 7, false);
    ASSERT_FALSE(twoHours.ctx.Stopped());
    ASSERT_EQ(call.WorkBlock(1)[5].ProtectedLeft, 'Y');  // hour 7 protects the double left
    // What the driver does between hours: the node's approaches (and codes) again.
    IntersectionRecord& s = *twoHours.ctx.model.Intersections[0];
    for (int k = 1; k <= 4; ++k) {
        const double delay = s.App[static_cast<std::size_t>(k)].Delay;
        s.App[static_cast<std::size_t>(k)] = node.App[static_cast<std::size_t>(k)];
        s.App[static_cast<std::size_t>(k)].Delay = delay;
    }
    s.CycleLength = s.ComputedCycleLength = node.CycleLength;
    std::vector<double> before;
    for (int k = 1; k <= 4; ++k) before.push_back(s.App[static_cast<std::size_t>(k)].Delay);
    AnalyseSignalized2000(call, 8, false);

    DelayScene oneHour;
    DoubleLeftNode(oneHour);
    DelayCall& alone = oneHour.InScratch(1);
    AnalyseSignalized2000(alone, 8, false);
    ASSERT_FALSE(oneHour.ctx.Stopped());

    ASSERT_EQ(s.NumberLaneGroups, oneHour.ctx.model.Intersections[0]->NumberLaneGroups);
    for (int g = 1; g <= s.NumberLaneGroups; ++g) {
        const auto G = static_cast<std::size_t>(g);
        const LaneGroupWorkRecord& a = call.WorkBlock(1)[G];
        const LaneGroupWorkRecord& b = alone.WorkBlock(1)[G];
        EXPECT_EQ(a.ProtectedLeft, b.ProtectedLeft) << g;
        EXPECT_EQ(a.LaneCode, b.LaneCode) << g;
        EXPECT_EQ(a.LaneCount, b.LaneCount) << g;
        EXPECT_DOUBLE_EQ(a.GreenTime, b.GreenTime) << g;
        EXPECT_DOUBLE_EQ(a.SaturationFlow, b.SaturationFlow) << g;
        EXPECT_DOUBLE_EQ(a.VolumeToCapacity, b.VolumeToCapacity) << g;
        EXPECT_DOUBLE_EQ(a.PermittedLeftCapacity, b.PermittedLeftCapacity) << g;
        EXPECT_DOUBLE_EQ(call.LaneGroupDelay[G], alone.LaneGroupDelay[G]) << g;
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(s.App[static_cast<std::size_t>(k)].Delay - before[static_cast<std::size_t>(k - 1)],
                    oneHour.Scratch(k).Delay, 1e-12)
            << k;
    }
}

// Protected lefts and a double left give finite delays in every timing mode.
TEST(SignalModes, EveryModeGivesFiniteDelaysAndItsCycle) {
    const struct {
        const char* what;
        double greenTR, greenL, greenTRMax, greenLMax, unitExtension;
        char mode;
    } cases[] = {
        {"splits", 0, 0, 0, 0, 0, 'F'},
        {"given greens", 35, 10, 0, 0, 0, 'U'},
        {"actuated", 10, 5, 40, 15, 3, 'A'},
    };
    for (const auto& c : cases) {
        DelayScene scene;
        IntersectionRecord& r = DoubleLeftNode(scene);
        r.UnitExtension = r.UnitExtensionL = c.unitExtension;
        r.YellowTot = c.unitExtension > 0 ? 12 : 0;
        r.RedTot = 2;
        for (int k = 1; k <= 4; ++k) {
            LaneGroupRecord& a = r.App[static_cast<std::size_t>(k)];
            a.GreenTR = c.greenTR;
            a.GreenL = k <= 2 || c.mode == 'A' ? c.greenL : 0;
            a.GreenTRMax = c.greenTRMax;
            a.GreenLMax = c.greenLMax;
        }
        DelayCall& call = scene.InScratch(1);
        AnalyseSignalized2000(call, 7, false);
        ASSERT_FALSE(scene.ctx.Stopped()) << c.what;
        const IntersectionRecord& s = *scene.ctx.model.Intersections[0];
        if (c.mode == 'U') {
            EXPECT_EQ(s.CycleLength, 10 + 3 + 35 + 4 + 35 + 4) << c.what;  // the protected pair counts once
            EXPECT_EQ(s.ComputedCycleLength, 90) << c.what;
        } else if (c.mode == 'A') {
            EXPECT_GT(s.ComputedCycleLength, 12 + 2) << c.what;
            EXPECT_NE(s.ComputedCycleLength, 90) << c.what;
        } else {
            EXPECT_EQ(s.CycleLength, 90) << c.what;
        }
        SignalNetworkPass2000(call, 7, false);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_TRUE(std::isfinite(scene.Scratch(k).Delay)) << c.what << " " << k;
            EXPECT_GT(scene.Scratch(k).Delay, 0) << c.what << " " << k;
        }
        for (int g = 1; g <= s.NumberLaneGroups; ++g) {
            const LaneGroupWorkRecord& w = call.WorkBlock(1)[static_cast<std::size_t>(g)];
            for (const double x : {w.GreenTime, w.SaturationFlow, w.VolumeToCapacity, w.FlowRatio})
                EXPECT_TRUE(std::isfinite(x)) << c.what << " " << g;
        }
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// Given greens with a leading northbound left (through 36 s, left 15 s, an exclusive
// left lane) and no southbound left: the northbound through runs during its own left
// and during the southbound through, so a southbound green above 36 - 15 = 21 s cannot
// be timed as given and the node falls back to splits of its 90-s cycle. At 21 s the
// greens are kept, and the cycle is the greens plus lost times: the north-south pair
// counts the northbound green with a through and a left lost time (36 + 4 + 3), east-west
// its green with a through lost time (30 + 4).
TEST(SignalModes, ALeadingLeftMustFitBetweenTheOpposingThroughAndItsOwnThrough) {
    const struct {
        double southGreen;
        char mode;
        double cycle;
    } cases[] = {
        {30, 'F', 90},  // 30 + 15 > 36
        {21, 'U', 36 + 4 + 3 + 30 + 4},
        {20, 'U', 36 + 4 + 3 + 30 + 4},
    };
    for (const auto& c : cases) {
        DelayScene scene;
        fixture::SetSignalKeys(scene.ctx.params);
        IntersectionRecord& r = fixture::SignalCross(
            scene, 1,
            {Approach(1, 'E', 150, 500, 0), Approach(2, 'S', 0, 500, 0), Approach(3, 'S', 0, 300, 0),
             Approach(4, 'S', 0, 300, 0)},
            90);
        const double greenTR[4] = {36, c.southGreen, 30, 30};
        for (int k = 1; k <= 4; ++k) r.App[static_cast<std::size_t>(k)].GreenTR = greenTR[k - 1];
        r.App[N].GreenL = 15;
        DelayCall& call = scene.InScratch(1);
        AnalyseSignalized2000(call, 7, false);
        ASSERT_FALSE(scene.ctx.Stopped()) << c.southGreen;
        const IntersectionRecord& s = *scene.ctx.model.Intersections[0];
        EXPECT_EQ(s.CycleLength, c.cycle) << c.southGreen;
        EXPECT_EQ(s.ComputedCycleLength, 90) << c.southGreen;
        const double south = call.WorkBlock(1)[S].GreenTime;
        if (c.mode == 'U') {
            EXPECT_EQ(south, c.southGreen);
        } else {
            // Splits of the node's cycle by flow ratios, not the given greens.
            EXPECT_NE(south, c.southGreen);
            EXPECT_LT(call.WorkBlock(1)[S].VolumeToCapacity, 1);
        }
    }
}

}  // namespace
}  // namespace kez
