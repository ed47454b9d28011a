// The 1985 signalized method on hand-built intersections.
#include <gtest/gtest.h>

#include <string>

#include "intersections/signals/signal_2000.h"
#include "model/context.h"
#include "signal_fixture.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

// Two phases, four one-lane 'S' approaches, through only (N-S 600, E-W 300), s 1800,
// C 90, lost 4 per phase, random arrivals, speed change 4 s.
IntersectionRecord& TwoPhases(DelayScene& scene, double cycle = 90) {
    fixture::SetSignalKeys(scene.ctx.params);
    return fixture::SignalCross(scene, 1,
                                {Approach(1, 'S', 0, 600, 0), Approach(2, 'S', 0, 600, 0),
                                 Approach(3, 'S', 0, 300, 0), Approach(4, 'S', 0, 300, 0)},
                                cycle);
}

DelayCall& Analyse(DelayScene& scene) {
    DelayCall& call = scene.InScratch(1);
    for (int k = 1; k <= 4; ++k) call.SpeedChangeDelay[static_cast<std::size_t>(k)] = 4;
    AnalyseSignalized1985(call, 7, false);
    return call;
}

TEST(Signal1985, TwoPhaseNodeDelaysMatchTheHandComputation) {
    DelayScene scene;
    TwoPhases(scene);
    DelayCall& call = Analyse(scene);
    ASSERT_FALSE(scene.ctx.Stopped());
    EXPECT_NEAR(call.WorkBlock(1)[1].GreenTime, 54.6667, 1e-4);
    EXPECT_NEAR(call.WorkBlock(1)[3].GreenTime, 27.3333, 1e-4);
    EXPECT_NEAR(scene.Scratch(1).Delay, 13.9046, 1e-4);
    EXPECT_NEAR(scene.Scratch(4).Delay, 30.8157, 1e-4);
}

// Flow ratios held at 0.3 give both phases 41 s; E-W at 984 veh/h is X = 1.2: both
// delay terms take X' = 1 and the overflow adds 0.2 (g/2 + 3600 sqrt(T lambda / s) + 900 T).
// The stops term is the full speed-change delay at X above MaxStopsX.
TEST(Signal1985, OversaturatedGroupAddsTheOverflowTerm) {
    DelayScene scene;
    IntersectionRecord& r = TwoPhases(scene);
    scene.ctx.params.GreenYMin = scene.ctx.params.GreenYMax = 0.3;
    for (int k = 3; k <= 4; ++k) r.App[static_cast<std::size_t>(k)].Through = 984;
    DelayCall& call = Analyse(scene);
    ASSERT_FALSE(scene.ctx.Stopped());
    EXPECT_NEAR(call.WorkBlock(1)[3].GreenTime, 41, 1e-9);
    EXPECT_NEAR(call.WorkBlock(1)[3].VolumeToCapacity, 1.2, 1e-12);
    // 24.5 uniform + 31.42936 random + 54.82713 overflow + 4 speed change.
    EXPECT_NEAR(scene.Scratch(3).Delay, 114.75649, 1e-4);
}

TEST(Signal1985, CycleLimits) {
    const struct {
        double cycle;
        const char* message;  // empty: accepted
    } cases[] = {{6, "A cycle length is much too small!"}, {6.5, "Not enough cycle length at an intersection!"},
                 {19.9, "Not enough cycle length at an intersection!"}, {20, ""}, {1000, ""},
                 {1000.5, "A cycle length is much too big!"}};
    for (const auto& c : cases) {
        DelayScene scene;
        TwoPhases(scene, c.cycle);
        Analyse(scene);
        if (*c.message == '\0') {
            EXPECT_FALSE(scene.ctx.Stopped()) << c.cycle;
        } else {
            ASSERT_TRUE(scene.ctx.Stopped()) << c.cycle;
            EXPECT_EQ(scene.project.host.messageBoxes.back().text.rfind(c.message, 0), 0u) << c.cycle;
        }
    }
}

TEST(Signal1985, LaneCountsRoundHalvesToEven) {
    const struct {
        double saturation;
        int lanes;
    } cases[] = {{1.5 * 1800, 2}, {2.5 * 1800, 2}, {0.4 * 1800, 1}, {3 * 1800, 3}};
    for (const auto& c : cases) {
        DelayScene scene;
        IntersectionRecord& r = TwoPhases(scene);
        r.App[3].Saturation = c.saturation;
        DelayCall& call = Analyse(scene);
        EXPECT_EQ(call.WorkBlock(1)[3].LaneCount, c.lanes) << c.saturation;
    }
}

// The 1985 saturation flows have no row for a yield code ('y', 'Y') on an opposed
// approach: the node cannot be timed, and the stop names the approach link and its
// code, with one timing pass as with three. An approach without saturation flow
// stops at the first timing, naming its link and code too.
TEST(Signal1985, AnApproachWithoutSaturationFlowIsNamedWithItsCode) {
    const struct {
        int link;
        char code;
        double saturation;
        int iterations;
    } cases[] = {{3, 'y', 1800, 3}, {4, 'Y', 3600, 3}, {3, 'y', 1800, 1}, {2, 'S', 0, 3}};
    for (const auto& c : cases) {
        const std::string what = std::string("link ") + std::to_string(c.link) + " code " + c.code + " iterations " +
                                 std::to_string(c.iterations);
        DelayScene scene;
        IntersectionRecord& r = TwoPhases(scene);
        r.App[static_cast<std::size_t>(c.link)].Exclusive = c.code;
        r.App[static_cast<std::size_t>(c.link)].Saturation = c.saturation;
        scene.ctx.params.IntersectionIterations = c.iterations;
        Analyse(scene);
        ASSERT_TRUE(scene.ctx.Stopped()) << what;
        EXPECT_EQ(scene.project.host.messageBoxes.back().text,
                  std::string("A zero saturation flow rate!\n\rNode is 1, link ") + std::to_string(c.link) + " coded '" +
                      c.code + "'")
            << what;
    }
}

}  // namespace
}  // namespace kez
