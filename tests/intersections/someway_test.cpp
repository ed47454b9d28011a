// Some-way stop, yield and roundabout methods on hand-built intersections.
#include "intersections/someway_methods.h"

#include <gtest/gtest.h>

#include "intersections/delay_fixture.h"
#include "intersections/delay_methods.h"
#include "intersections/gap_acceptance.h"
#include "intersections/roundabout.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

// A cross: EB (link 1) has NB (3) on its immediate right, NB has WB (2), WB has SB
// (4), SB has EB; EB opposes WB and NB opposes SB. Approach indexes follow the links.
constexpr int EB = 1, WB = 2, NB = 3, SB = 4;

void Cross(DelayScene& scene, int node, LaneGroupRecord eb, LaneGroupRecord wb, LaneGroupRecord nb,
           LaneGroupRecord sb) {
    eb.ImmRight = NB, nb.ImmRight = WB, wb.ImmRight = SB, sb.ImmRight = EB;
    eb.Opposing[0] = WB, wb.Opposing[0] = EB, nb.Opposing[0] = SB, sb.Opposing[0] = NB;
    // The avenue's through code differs from the street's.
    nb.ThroughCode = sb.ThroughCode = 2;
    // Left turns of an approach go to the approach on its left: EB turns into NB's road.
    eb.ALeft = SB, wb.ALeft = NB, nb.ALeft = EB, sb.ALeft = WB;
    scene.Add(node, {eb, wb, nb, sb});
}

// The 1994 example worked by hand: one-lane approaches, the street coded 'S'.
class SomeWay1994Cross : public ::testing::Test {
protected:
    void SetUp() override {
        ParameterStore& p = scene.ctx.params;
        p.MinorRightGap94 = 5.5, p.MinorThroughGap94 = 6.5, p.MajorLeftGap94 = 5.0, p.MinorLeftGap = 7.0;
        p.MinorRightFollow = 2.6, p.MinorThroughFollow = 3.3, p.MajorLeftFollow = 2.1, p.MinorLeftFollow = 3.4;
        p.StopPCE = 1.1, p.S5 = p.S6 = 1700, p.UnSigPeriod = 0.25, p.MinimumStopCapacity = 50;
        Cross(scene, 1, Approach(EB, 'S', 50, 400, 50), Approach(WB, 'S', 60, 300, 40), Approach(NB, '1', 40, 30, 60),
              Approach(SB, '1', 30, 20, 50));
    }
    DelayScene scene;
};

TEST_F(SomeWay1994Cross, CapacitiesAndDelayMatchTheHandComputation) {
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay1994(call, 7);
    EXPECT_NEAR(call.MinorRightCapacity[NB], 843.318, 1e-3);
    EXPECT_NEAR(call.MinorRightCapacity[SB], 953.219, 1e-3);
    EXPECT_NEAR(call.MajorLeftCapacity[EB], 1180.50, 1e-2);
    EXPECT_NEAR(call.MajorLeftCapacity[WB], 1046.29, 1e-2);
    // The minor through capacity is P times the potential capacity against 875 veh/h
    // (every major volume, half the right turns of EB, on NB's left).
    EXPECT_NEAR(call.MinorThroughCapacity[NB] / PotentialCapacity(875, 6.5, 3.3, 50), 0.862783, 1e-6);
    EXPECT_NEAR(call.MinorThroughCapacity[NB], 289.558, 1e-3);
    EXPECT_NEAR(call.MinorThroughCapacity[SB], 287.614, 1e-3);
    EXPECT_NEAR(call.MinorLeftCapacity[NB], 220.461, 1e-3);
    EXPECT_NEAR(call.MinorLeftCapacity[SB], 204.637, 1e-3);
    const double lane = SharedLaneCapacity(
        {{30, call.MinorThroughCapacity[NB]}, {40, call.MinorLeftCapacity[NB]}, {60, call.MinorRightCapacity[NB]}});
    EXPECT_NEAR(lane, 364.972, 1e-3);
    // No speed-change delay here: the approach delay is the control delay of 1.1 x 130 veh/h.
    EXPECT_NEAR(call.LaneGroupDelay[NB], 16.0772, 1e-4);
    EXPECT_NEAR(scene.Scratch(NB).Delay, 16.0772, 1e-4);
    // Majors: only the left turns' share is delayed; the minor-only arrays stay 0.
    EXPECT_EQ(call.MinorThroughCapacity[EB], 0);
    EXPECT_EQ(call.MajorLeftCapacity[NB], 0);
    EXPECT_GT(scene.Scratch(EB).Delay, 0);
}

TEST_F(SomeWay1994Cross, HourShareWeightsTheDelayAndTheVolumes) {
    scene.ctx.model.HourFractions[7] = 0.5;
    for (int k = 1; k <= 4; ++k) {
        LaneGroupRecord& g = scene.Record(1).App[static_cast<std::size_t>(k)];
        g.Left *= 2, g.Through *= 2, g.Right *= 2;
    }
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay1994(call, 7);
    EXPECT_NEAR(call.LaneGroupDelay[NB], 16.0772, 1e-4);
    EXPECT_NEAR(scene.Scratch(NB).Delay, 16.0772 / 2, 1e-4);
}

TEST_F(SomeWay1994Cross, TwoLaneMajorStreetLengthensGapsAndDropsFarRightTurns) {
    scene.Record(1).App[EB].Saturation = 3600;  // M = 2
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay1994(call, 7);
    // The minor right gap stays; its conflicting flow is EB's through per lane.
    EXPECT_NEAR(call.MinorRightCapacity[NB], PotentialCapacity(200 + 25, 5.5, 2.6, 50), 1e-9);
    // The minor left of NB: WB's right turns (not on NB's left) no longer conflict,
    // the opposing SB's right turns neither; gap 7.5.
    const double P = call.MinorThroughCapacity[NB] / PotentialCapacity(875, 7.0, 3.3, 50);
    const double vc = 400 + 50 + 25 + 300 + 60 + 20 / 2.0;
    const double p0T = 1 - 20 * 1.1 / call.MinorThroughCapacity[SB];
    const double p0R = 1 - 50 * 1.1 / call.MinorRightCapacity[SB];
    EXPECT_NEAR(call.MinorLeftCapacity[NB],
                AdjustRank4Impedance(p0T * P) * p0R * PotentialCapacity(vc, 7.5, 3.4, 50), 1e-9);
}

TEST(SomeWay1985, GapsFollowTheMajorStreetSpeed) {
    // Minor right capacity of NB against EB's through and half its right turns,
    // through-gap bonus by the harmonic mean speed of the majors.
    struct Case {
        double speed, extraRightGap;
    };
    for (const Case c : {Case{30, 0}, Case{40, 0.4}, Case{55, 1.0}, Case{70, 1.0}}) {
        DelayScene scene;
        LaneGroupRecord eb = Approach(EB, 'S', 0, 400, 50), wb = Approach(WB, 'S', 0, 300, 40);
        eb.Speed = wb.Speed = c.speed;
        Cross(scene, 1, eb, wb, Approach(NB, '1', 40, 30, 60), Approach(SB, '1', 30, 20, 50));
        DelayCall& call = scene.InScratch(1);
        AnalyseSomeWay1985(call, 7);
        EXPECT_NEAR(call.MinorRightCapacity[NB], PotentialCapacity1985(400 + 25, 5.5 + c.extraRightGap, 50), 1e-9)
            << c.speed;
        EXPECT_EQ(call.MinorLeftCapacity[NB], 0) << "the 1985 method sets no minor-left capacity";
    }
}

TEST(SomeWay1985, SaturatedMajorLeftTurnsLeaveTheMinorThroughAtTheFloor) {
    DelayScene scene;
    scene.ctx.params.MinimumStopCapacity = 75;
    Cross(scene, 1, Approach(EB, 'S', 2000, 400, 50), Approach(WB, 'S', 60, 300, 40), Approach(NB, '1', 40, 30, 60),
          Approach(SB, '2', 30, 20, 50));
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay1985(call, 7);
    EXPECT_EQ(call.MinorThroughCapacity[NB], 75);
    EXPECT_EQ(call.MinorThroughCapacity[SB], 75);
    // The stopped delay of the shared lane follows the straight continuation above 90 %.
    const double c = SharedLaneCapacity({{70, 75, 2}, {60, call.MinorRightCapacity[NB]}});
    EXPECT_NEAR(call.LaneGroupDelay[NB], StopDelay1985(130, c), 1e-9);
}

// A cross for the 2000 method: the street 'E' (left-turn lanes, no shared-lane
// adjustment), the avenue's approaches by `nb` and `sb`.
void Cross2000(DelayScene& scene, char nb, char sb) {
    Cross(scene, 1, Approach(EB, 'E', 50, 400, 50), Approach(WB, 'E', 60, 300, 40), Approach(NB, nb, 40, 30, 60),
          Approach(SB, sb, 30, 20, 50));
}

TEST(SomeWay2000, MajorLeftTurnsCountTwiceAndStopPceIsNotUsed) {
    DelayScene scene;
    Cross2000(scene, '1', '1');
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay2000(call, 7, false, false);
    const double cEB = call.MajorLeftCapacity[EB];
    const double cWB = call.MajorLeftCapacity[WB];
    EXPECT_NEAR(cEB, PotentialCapacity(340, 4.1, 2.2, 50), 1e-9);
    const double P = (1 - 50 / cEB) * (1 - 60 / cWB);
    // NB's through: EB 400 + 2 x 50 + 25 (half its right turns, on NB's left), WB 300 + 2 x 60 + 40.
    EXPECT_NEAR(call.MinorThroughCapacity[NB], P * PotentialCapacity(985, 6.5, 4.0, 50), 1e-9);
    const double before = scene.Scratch(NB).Delay;

    scene.ctx.params.StopPCE = 2;
    DelayCall& again = scene.InScratch(1);
    AnalyseSomeWay2000(again, 7, false, false);
    EXPECT_EQ(scene.Scratch(NB).Delay, before);
}

TEST(SomeWay2000, Edition2010CountsASixLaneStreetAsTwoLanesForMinorLefts) {
    // WB with three lanes, not on the left of NB: its through flow per lane differs.
    DelayScene scene;
    Cross2000(scene, '1', '1');
    scene.Record(1).App[WB].Saturation = 3 * 1800;
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay2000(call, 7, false, false);
    const double left2000 = call.MinorLeftCapacity[NB];
    const double right2000 = call.MinorRightCapacity[SB];
    AnalyseSomeWay2000(scene.InScratch(1), 7, false, true);
    EXPECT_LT(scene.call->MinorLeftCapacity[NB], left2000);
    EXPECT_EQ(scene.call->MinorRightCapacity[SB], right2000);

    // With two lanes at most the editions agree.
    DelayScene two;
    Cross2000(two, '1', '1');
    two.Record(1).App[WB].Saturation = 2 * 1800;
    AnalyseSomeWay2000(two.InScratch(1), 7, false, false);
    const double twoLanes2000 = two.call->MinorLeftCapacity[NB];
    AnalyseSomeWay2000(two.InScratch(1), 7, false, true);
    EXPECT_EQ(two.call->MinorLeftCapacity[NB], twoLanes2000);
}

TEST(SomeWay2000, OneMinorApproachShortensEveryMinorLeftGap) {
    DelayScene scene;
    Cross2000(scene, '1', 'S');  // a T for the method: one signed approach
    scene.ctx.params.OneSignLeftAdjust = 0.7;
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay2000(call, 7, false, false);
    const double shorter = call.MinorLeftCapacity[NB];
    scene.ctx.params.OneSignLeftAdjust = 0;
    AnalyseSomeWay2000(scene.InScratch(1), 7, false, false);
    EXPECT_GT(shorter, scene.call->MinorLeftCapacity[NB]);
}

TEST(SomeWay2000, RoundaboutEntriesKeepUnflooredThroughAndLeftCapacities) {
    DelayScene scene;
    scene.ctx.params.MinimumStopCapacity = 5000;  // above every computed capacity
    Cross2000(scene, 'o', 'O');
    DelayCall& call = scene.InScratch(1);
    AnalyseSomeWay2000(call, 7, false, false);
    EXPECT_EQ(call.MinorThroughCapacity[NB], 0);
    EXPECT_EQ(call.MinorLeftCapacity[NB], 0);
    EXPECT_EQ(call.MinorLeftCapacity[SB], 0);
    // 'O' takes its through lane from the entry formula, which has its own floor.
    EXPECT_EQ(call.MinorThroughCapacity[SB], 5000);
    EXPECT_EQ(call.MinorRightCapacity[NB], 5000);

    // The one-lane entry against EB's whole through flow.
    DelayScene plain;
    Cross2000(plain, 'o', 'O');
    DelayCall& c2 = plain.InScratch(1);
    AnalyseSomeWay2000(c2, 7, false, false);
    const double cR = RoundaboutEntryCapacity(400, 4.5, 3.5, 1.2, 50);
    EXPECT_NEAR(c2.MinorRightCapacity[NB], cR, 1e-9);
    // Entry flow is the right volume: control delay of 60 veh/h, speed change 0 here.
    EXPECT_NEAR(c2.LaneGroupDelay[NB], ControlDelay(60, cR, 0.25), 1e-9);
}

TEST(SomeWay2000, LeftTurnDelaysAreKeptOnlyWhereLeftsHaveALane) {
    struct Case {
        char code;
        double through;  // of NB
        bool kept;
    };
    const Case cases[] = {{'3', 30, true}, {'R', 0, true}, {'R', 30, false}, {'2', 0, true},
                          {'2', 30, false}, {'1', 0, false}, {'y', 0, false}};
    for (const Case& c : cases) {
        DelayScene scene;
        scene.ctx.params.LeftTurnPenalties = 'Y';
        Cross(scene, 1, Approach(EB, 'E', 50, 400, 50), Approach(WB, 'E', 60, 300, 40),
              Approach(NB, c.code, 40, c.through, 60), Approach(SB, '1', 30, 20, 50));
        AnalyseSomeWay2000(scene.InScratch(1), 7, false, false);
        const LaneGroupRecord& nb = scene.Scratch(NB);
        EXPECT_EQ(nb.DelayL > 0, c.kept) << c.code << " T " << c.through;
        EXPECT_EQ(nb.DelayTR > 0, c.kept) << c.code << " T " << c.through;
    }
    // Without penalties nothing is kept.
    DelayScene off;
    Cross2000(off, '3', '1');
    AnalyseSomeWay2000(off.InScratch(1), 7, false, false);
    EXPECT_EQ(off.Scratch(NB).DelayL, 0);
    EXPECT_EQ(off.Scratch(NB).DelayTR, 0);
}

TEST(SomeWay2000, FreeFlowSeesNoTrafficAndYieldWithoutTrafficNoSpeedChange) {
    DelayScene scene;
    Cross2000(scene, 'y', '1');
    DelayCall& call = scene.InScratch(1);
    call.SpeedChangeDelay[NB] = call.SpeedChangeDelay[SB] = 4;
    AnalyseSomeWay2000(call, 7, true, false);
    // Every capacity at no conflicting flow (stop right: 3600 / 3.3).
    EXPECT_NEAR(call.MinorRightCapacity[SB], 3600 / 3.3, 1e-9);
    EXPECT_NEAR(call.MajorLeftCapacity[EB], 3600 / 2.2, 1e-9);
    // The stop approach keeps its whole speed-change delay, the yield approach none.
    const double cSB = 3 / (1 / call.MinorThroughCapacity[SB] + 1 / call.MinorLeftCapacity[SB] +
                            1 / call.MinorRightCapacity[SB]);
    EXPECT_NEAR(call.LaneGroupDelay[SB], 4 + ControlDelay(0, cSB, 0.25), 1e-9);
    const double cNB = 3 / (1 / call.MinorThroughCapacity[NB] + 1 / call.MinorLeftCapacity[NB] +
                            1 / call.MinorRightCapacity[NB]);
    EXPECT_NEAR(call.LaneGroupDelay[NB], ControlDelay(0, cNB, 0.25), 1e-9);
    EXPECT_EQ(scene.Scratch(EB).Delay, 0);
}

TEST(SomeWayMethods, TheProgramsTableReachesEachEdition) {
    const IntersectionMethods methods;
    struct Case {
        char letter;
        void (*direct)(DelayCall&, int);
    };
    const Case cases[] = {
        {'N', AnalyseSomeWay1985},
        {'Y', AnalyseSomeWay1994},
        {'7', [](DelayCall& c, int h) { AnalyseSomeWay2000(c, h, false, false); }},
        {'0', [](DelayCall& c, int h) { AnalyseSomeWay2000(c, h, false, true); }},
    };
    for (const Case& c : cases) {
        DelayScene scene;
        Cross(scene, 1, Approach(EB, 'S', 50, 400, 50), Approach(WB, 'S', 60, 1800, 40),
              Approach(NB, '2', 40, 30, 60), Approach(SB, '1', 30, 20, 50));
        scene.Record(1).App[WB].Saturation = 5400;
        c.direct(scene.InScratch(1), 7);
        const double direct = scene.Scratch(NB).Delay;
        methods.SomeWay.at(c.letter)(scene.InScratch(1), 7, false);
        EXPECT_EQ(scene.Scratch(NB).Delay, direct) << c.letter;
    }
    EXPECT_EQ(methods.SomeWay.count('X'), 0u);
}

}  // namespace
}  // namespace kez
