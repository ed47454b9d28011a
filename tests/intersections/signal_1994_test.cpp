// The 1994 signalized method on hand-built intersections.
#include <gtest/gtest.h>

#include <cmath>

#include "intersections/signals/signal_2000.h"
#include "model/context.h"
#include "signal_fixture.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

// Approach and lane-group indices 1 to 4, in the order the four approaches are handed to Cross;
// left groups split off later are numbered from 5.
constexpr int N = 1, S = 2, E = 3, Wst = 4;

// Four one-lane approaches of the two-phase cross, C 90, random arrivals (m 16),
// greens by splits; through only unless a test changes them.
IntersectionRecord& Cross(DelayScene& scene, std::array<LaneGroupRecord, 4> a, double cycle = 90) {
    fixture::SetSignalKeys(scene.ctx.params);
    // Set after SetSignalKeys, so the 'Y' letter is the value in force whatever the fixture's keys
    // hold.
    scene.ctx.params.Signalized94 = 'Y';
    return fixture::SignalCross(scene, 1, a, cycle);
}

IntersectionRecord& TwoPhases(DelayScene& scene, double cycle = 90) {
    return Cross(scene,
                 {Approach(1, 'S', 0, 600, 0), Approach(2, 'S', 0, 600, 0), Approach(3, 'S', 0, 300, 0),
                  Approach(4, 'S', 0, 300, 0)},
                 cycle);
}

// The method with a speed-change delay of 4 s on every approach.
DelayCall& Analyse(DelayScene& scene) {
    DelayCall& call = scene.InScratch(1);
    // The 4 s is part of every delay expected below; changing it shifts each approach delay.
    for (int k = 1; k <= 4; ++k) call.SpeedChangeDelay[static_cast<std::size_t>(k)] = 4;
    AnalyseSignalized1994(call, 7, false);
    return call;
}

// WorkBlock(1) holds node 1's lane-group work records, indexed by group number from 1; the
// reference lives only as long as the call.
const LaneGroupWorkRecord& Work(DelayCall& call, int g) { return call.WorkBlock(1)[static_cast<std::size_t>(g)]; }

TEST(Signal1994, TwoPhaseNodeDelaysMatchTheHandComputation) {
    DelayScene scene;
    TwoPhases(scene);
    DelayCall& call = Analyse(scene);
    ASSERT_FALSE(scene.ctx.Stopped());
    // Flow ratios 600/1800 and 300/1800 sum to 0.5; 90 s less 8 s of lost time leaves 82 s, split
    // 2:1 into 54.667 and 27.333.
    EXPECT_NEAR(Work(call, N).GreenTime, 54.6667, 1e-4);
    EXPECT_NEAR(Work(call, E).GreenTime, 27.3333, 1e-4);
    EXPECT_NEAR(Work(call, N).SaturationFlow, 1800, 1e-9);
    // North and south carry the same volume on the same green, so their delays are equal; east and
    // west likewise.
    EXPECT_NEAR(scene.Scratch(N).Delay, 13.3564, 1e-4);
    EXPECT_NEAR(scene.Scratch(S).Delay, 13.3564, 1e-4);
    EXPECT_NEAR(scene.Scratch(E).Delay, 30.7061, 1e-4);
    EXPECT_NEAR(scene.Scratch(Wst).Delay, 30.7061, 1e-4);
}

// Unlike the 1985 method, 2000 s is accepted: the cases hold a lower bound only.
TEST(Signal1994, CycleHasALowerLimitOnly) {
    const struct {
        double cycle;
        const char* message;  // empty: accepted
    } cases[] = {{6, "A cycle length is much too small!"},
                 {19.9, "Not enough cycle length at an intersection!"},
                 {20, ""},
                 {2000, ""}};
    for (const auto& c : cases) {
        DelayScene scene;
        TwoPhases(scene, c.cycle);
        Analyse(scene);
        // An empty message marks an accepted cycle, which must still give a finite, positive
        // delay.
        if (*c.message == '\0') {
            EXPECT_FALSE(scene.ctx.Stopped()) << c.cycle;
            EXPECT_TRUE(std::isfinite(scene.Scratch(N).Delay)) << c.cycle;
            EXPECT_GT(scene.Scratch(N).Delay, 0) << c.cycle;
        } else {
            ASSERT_TRUE(scene.ctx.Stopped()) << c.cycle;
            // rfind(text, 0) == 0 checks only that the message starts with the expected text.
            EXPECT_EQ(scene.project.host.messageBoxes.back().text.rfind(c.message, 0), 0u) << c.cycle;
        }
    }
}

// Northbound has an exclusive left lane and more lefts than its permitted capacity;
// southbound is one shared lane. Only northbound is tested and protected; southbound
// follows it and gets a lane-less left group that carries none of its lefts.
TEST(Signal1994, ASingleSharedLaneIsProtectedOnlyThroughItsOpposingGroup) {
    DelayScene scene;
    Cross(scene, {Approach(1, 'E', 900, 300, 0), Approach(2, 'S', 300, 300, 0), Approach(3, 'S', 0, 900, 0),
                  Approach(4, 'S', 0, 900, 0)});
    DelayCall& call = Analyse(scene);
    ASSERT_FALSE(scene.ctx.Stopped());
    const IntersectionRecord& r = *scene.ctx.model.Intersections[0];
    // Four approach groups plus one left group for each north-south approach: 5 for northbound, 6
    // for southbound.
    ASSERT_EQ(r.NumberLaneGroups, 6);
    const int nl = Work(call, N).LeftGroup, sl = Work(call, S).LeftGroup;
    ASSERT_EQ(nl, 5);
    ASSERT_EQ(sl, 6);
    EXPECT_EQ(Work(call, nl).ProtectedLeft, 'Y');
    EXPECT_EQ(Work(call, nl).LaneCount, 1);
    EXPECT_GT(Work(call, nl).LeftVolume, 0);
    EXPECT_EQ(Work(call, nl).ParentGroup, N);
    // The split-off left group takes its own through code, checked as it stands.
    EXPECT_EQ(scene.Scratch(nl).ThroughCode, 11);
    EXPECT_EQ(Work(call, sl).ProtectedLeft, 'Y');
    EXPECT_EQ(Work(call, sl).LaneCount, 0);
    EXPECT_EQ(Work(call, sl).LeftVolume, 0);
    EXPECT_EQ(Work(call, S).LeftVolume, 300);
    // The lane-less southbound left group gets zero delay; its 300 lefts stay in group S.
    EXPECT_EQ(call.LaneGroupDelay[static_cast<std::size_t>(sl)], 0);
    EXPECT_GT(call.LaneGroupDelay[static_cast<std::size_t>(nl)], 0);
    for (int g = 1; g <= 4; ++g) {
        EXPECT_TRUE(std::isfinite(scene.Scratch(g).Delay)) << g;
        EXPECT_GT(scene.Scratch(g).Delay, 0) << g;
    }
}

// A single shared lane with 600 lefts stays permitted; its lefts raise northbound's delay above
// southbound's, whose volume is through only.
TEST(Signal1994, OneSharedLaneIsNeverProtectedByItsOwnLefts) {
    DelayScene scene;
    Cross(scene, {Approach(1, 'S', 600, 300, 0), Approach(2, 'S', 0, 300, 0), Approach(3, 'S', 0, 300, 0),
                  Approach(4, 'S', 0, 300, 0)});
    DelayCall& call = Analyse(scene);
    ASSERT_FALSE(scene.ctx.Stopped());
    EXPECT_EQ(scene.ctx.model.Intersections[0]->NumberLaneGroups, 4);
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(Work(call, g).ProtectedLeft, 'N') << g;
    EXPECT_TRUE(std::isfinite(scene.Scratch(N).Delay));
    EXPECT_GT(scene.Scratch(N).Delay, scene.Scratch(S).Delay);
}

}  // namespace
}  // namespace kez
