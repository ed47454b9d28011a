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
         "Illegal values."},
        {"ActuateCycleIter 0", [](ParameterStore& p, IntersectionRecord&) { p.ActuateCycleIter = 0; },
         "Illegal values."},
        {"OverFlowPeriod 0", [](ParameterStore& p, IntersectionRecord&) { p.OverFlowPeriod = 0; }, "Illegal values."},
        {"StoppedFactor 0", [](ParameterStore& p, IntersectionRecord&) { p.StoppedFactor = 0; }, "Illegal values."},
        {"MaxStopsX 0", [](ParameterStore& p, IntersectionRecord&) { p.MaxStopsX = 0; }, "Illegal values."},
        {"BaseSaturation94 0", [](ParameterStore& p, IntersectionRecord&) { p.BaseSaturation94 = 0; },
         "Illegal values."},
        {"IdealSat97 0", [](ParameterStore& p, IntersectionRecord&) { p.IdealSat97 = 0; }, "Illegal values."},
        {"KPretimed -0.1", [](ParameterStore& p, IntersectionRecord&) { p.KPretimed = -0.1; }, "Illegal values."},
        {"OverflowIMultiplier -1.5", [](ParameterStore& p, IntersectionRecord&) { p.OverflowIMultiplier = -1.5; },
         "Illegal values."},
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
