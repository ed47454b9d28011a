// Platoons from an upstream signal blocking a some-way intersection.
#include "intersections/platoon_blocking.h"

#include <gtest/gtest.h>

#include "intersections/delay_fixture.h"
#include "intersections/gap_acceptance.h"
#include "intersections/someway_methods.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

constexpr int kSubject = 1, kSignal = 2, kLink = 10;

// Node 1's first approach (link 10) comes from the signal at node 2, 30 s away
// (0.25 mi at 30 mph); the signal's approach on link 20 sends the through platoon.
class Blocking : public ::testing::Test {
protected:
    void SetUp() override {
        ParameterStore& p = scene.ctx.params;
        p.ArrivalTypeRow2 = {0, 0.333, 0.667, 1.0, 4.0 / 3, 1.667, 2.0};
        p.DispersionFactors[0][1] = 0.35;
        LaneGroupRecord subject = Approach(kLink, 'S', 0, 600, 0);
        subject.UpStreamNode = kSignal;
        subject.LLength = 0.25;
        scene.Add(kSubject, {subject, Approach(11, '1', 0, 100, 0)});
        Signal(600, 40);
    }
    // The signal: its approach on link 20 with `through` veh/h at arrival type 4,
    // green g at 1800 veh/h of green; the approach on the link itself.
    void Signal(double through, double green) {
        LaneGroupRecord platoon = Approach(20, 'S', 0, through, 0);
        platoon.Progression = '4';
        scene.Add(kSignal, {platoon, Approach(kLink, 'S', 0, 0, 0)}, 90).NumberLaneGroups = 2;
        call = &scene.InScratch(kSubject);
        call->WorkBlock(kSignal).assign(5, LaneGroupWorkRecord{});
        call->WorkBlock(kSignal)[1].GreenTime = green;
        call->WorkBlock(kSignal)[1].SaturationFlow = 1800;
    }
    DelayScene scene;
    DelayCall* call = nullptr;
};

TEST_F(Blocking, ThePlatoonBlocksTheHandComputedTime) {
    EXPECT_NEAR(UpstreamSignalBlocking(*call, 1, 700, 7) * 90, 20.5476, 1e-4);
    const BlockedFlow b = OneStreamBlocking(*call, 1, 700, 7);
    EXPECT_NEAR(b.px, 0.771694, 1e-6);
    EXPECT_NEAR(b.vc, 374.564, 1e-3);
}

TEST_F(Blocking, ADispersedPlatoonUnderThePerLaneThresholdBlocksNothing) {
    Signal(900, 50);
    EXPECT_EQ(UpstreamSignalBlocking(*call, 1, 1000, 7), 0);
}

TEST_F(Blocking, NoSignalUpstreamNoBlocking) {
    scene.Scratch(1).UpStreamNode = 0;
    EXPECT_EQ(UpstreamSignalBlocking(*call, 1, 700, 7), 0);
    scene.Scratch(1).UpStreamNode = kSignal;
    scene.Record(kSignal).CycleLength = 0;
    EXPECT_EQ(UpstreamSignalBlocking(*call, 1, 700, 7), 0);
    const BlockedFlow b = OneStreamBlocking(*call, 1, 700, 7);
    EXPECT_EQ(b.px, 1);
    EXPECT_EQ(b.vc, 700);
}

TEST_F(Blocking, AQueueThatDoesNotClearInTheGreenHoldsTheGreenNotTheCycle) {
    // Arrival type 5 with a 54 s green puts every arrival in the green (P = 1) and
    // 1800 veh/h x 54 s equals Q C P: the green-arrival clearance would divide 0 by 0.
    scene.ctx.params.ArrivalTypeRow2[5] = 90.0 / 54;
    scene.Record(kSignal).App[1].Progression = '5';
    scene.Record(kSignal).App[1].Through = 1080;
    call->WorkBlock(kSignal)[1].GreenTime = 54;
    EXPECT_EQ(UpstreamSignalBlocking(*call, 1, 1080, 7), 0);
}

TEST_F(Blocking, SmallConflictingFlowKeepsPxInOneStreamResetsItInTwo) {
    const BlockedFlow one = OneStreamBlocking(*call, 1, 100, 7);
    EXPECT_LT(one.px, 1);
    EXPECT_EQ(one.vc, 100);
    const BlockedFlow two = TwoStreamBlocking(*call, {BlockingStream{1, 700}, {}, {}}, 100, 7);
    EXPECT_EQ(two.px, 1);
    EXPECT_EQ(two.vc, 100);
}

TEST_F(Blocking, TwoStreamsCountTheStrongerAndHalfTheWeaker) {
    const double p = UpstreamSignalBlocking(*call, 1, 700, 7);
    // The same platoon in streams 1 and 3: d = p + p / 2, over both approaches' saturation.
    const BlockedFlow b = TwoStreamBlocking(*call, {BlockingStream{1, 700}, {}, BlockingStream{1, 700}}, 3000, 7);
    const double px = 1 - 1.5 * p;
    EXPECT_NEAR(b.px, px, 1e-12);
    EXPECT_NEAR(b.vc, (3000 - 3600 * (1 - px)) / px, 1e-9);
}

TEST_F(Blocking, EachMajorApproachJoinsOnlyTheFirstStreamWhoseRuleItMeets) {
    // A cross at node 3 whose EB approach comes from the signal: EB has NB on its
    // immediate right (stream 1 of NB) and another through code (the rule of stream 3).
    LaneGroupRecord eb = Approach(kLink, 'E', 5, 400, 50), wb = Approach(2, 'E', 6, 1500, 40);
    LaneGroupRecord nb = Approach(3, '1', 40, 30, 60), sb = Approach(4, '1', 30, 20, 50);
    eb.UpStreamNode = kSignal, eb.LLength = 0.25;
    eb.ImmRight = 3, nb.ImmRight = 2, wb.ImmRight = 4, sb.ImmRight = kLink;
    eb.Opposing[0] = 2, wb.Opposing[0] = kLink, nb.Opposing[0] = 4, sb.Opposing[0] = 3;
    wb.ALeft = 3, sb.ALeft = 2, nb.ALeft = kLink;
    nb.ThroughCode = sb.ThroughCode = 2;
    scene.Add(3, {eb, wb, nb, sb});
    std::vector<LaneGroupWorkRecord> work = call->WorkBlock(kSignal);
    DelayCall& c = scene.InScratch(3);
    c.WorkBlock(kSignal) = work;
    AnalyseSomeWay2000(c, 7, false, false);

    const double P = (1 - 5 / c.MajorLeftCapacity[1]) * (1 - 6 / c.MajorLeftCapacity[2]);
    const double p = UpstreamSignalBlocking(c, 1, 400 + 10 + 25, 7);
    const double vc = 400 + 10 + 25 + 1500 + 12 + 40;
    // Conflicting flow beyond the blocked time even if EB counted twice (d = 1.5 p).
    ASSERT_GT(p, 0.05);
    ASSERT_GT(vc, 3600 * 1.5 * p);
    const double px = 1 - p;  // streams 1 (EB) and 2 (WB, unblocked)
    ASSERT_GT(c.MinorThroughCapacity[3], 50);  // above the floor
    const double unblocked = (vc - 3600 * p) / px;
    EXPECT_NEAR(c.MinorThroughCapacity[3], P * PotentialCapacity(unblocked, 6.5, 4.0, 50) * px, 1e-9);
}

}  // namespace
}  // namespace kez
