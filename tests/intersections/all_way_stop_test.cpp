// All-way stop intersections on hand-built approaches.
#include "intersections/all_way_stop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "intersections/delay_fixture.h"

namespace kez {
namespace {

using fixture::Approach;
using fixture::DelayScene;

// Four one-lane approaches L50 T200 R50 in two phases (EB/WB code 1, NB/SB code 2),
// each opposing its twin; the waits of the worked example, in seconds.
class AllWay : public ::testing::Test {
protected:
    void SetUp() override {
        ParameterStore& p = scene.ctx.params;
        // One iteration, so the service times and delays are those of a single pass through the
        // worked example.
        p.StopPCE = 1, p.UnSigPeriod = 0.25, p.AllWayIterations = 1;
        // Waits are entered in seconds; Call turns them into hours.
        p.UnitWait = 3, p.SLaneWaitH = 0.5, p.OppLaneWait1H = 0.8, p.OppLaneWait2H = 1.2;
        p.SLeftWaitH = 0.4, p.OSLeftWaitH = 0.6, p.SRightWaitH = -0.3, p.OSRightWaitH = -0.4;
        p.CAddUnitSH = p.CAddUnit2H = p.CAddUnit3H = p.CAddUnitEH = 2.0;
        // HVAllWayFact 0 keeps heavy vehicles out of the service time except in the test that sets
        // it.
        p.MoveUpBaseH = 0.5, p.MoveUpLaneH = 0.3, p.HVAllWayFact = 0;
        Build('1');
    }
    // Approaches 1 and 2 get through code 1 and approaches 3 and 4 code 2. Each odd approach
    // opposes the next one and each even approach the one before, pairing 1 with 2 and 3 with 4.
    void Build(char code) {
        std::vector<LaneGroupRecord> a;
        for (int k = 1; k <= 4; ++k) {
            LaneGroupRecord g = Approach(k, code, 50, 200, 50);
            g.ThroughCode = k <= 2 ? 1 : 2;
            g.Opposing[0] = k % 2 == 1 ? k + 1 : k - 1;
            a.push_back(g);
        }
        scene.Add(1, a);
    }
    // The waits as the driver stores them, in hours.
    DelayCall& Call(int node = 1) {
        DelayCall& call = scene.InScratch(node);
        const ParameterStore& p = scene.ctx.params;
        // The initializer is positional, so its order follows AllWayWaitHours, not the order in
        // which SetUp sets the keys; dividing by 3600 turns seconds into hours.
        call.waits = AllWayWaitHours{p.UnitWait / 3600,      p.SRightWaitH / 3600, p.SLeftWaitH / 3600,
                                     p.SLaneWaitH / 3600,    p.OppLaneWait1H / 3600, p.OppLaneWait2H / 3600,
                                     p.CAddUnitSH / 3600,    p.CAddUnitEH / 3600, p.CAddUnit2H / 3600,
                                     p.CAddUnit3H / 3600,    p.OSRightWaitH / 3600, p.OSLeftWaitH / 3600,
                                     p.MoveUpBaseH / 3600,   p.MoveUpLaneH / 3600};
        return call;
    }
    DelayScene scene;
};

TEST_F(AllWay, OnePassGivesTheHandComputedServiceTimeAndDelays) {
    struct Case {
        char formula;
        double delay;
    };
    // Both formulas give the same service time of 6.34948 s; only the delay formula changes the
    // result.
    for (const Case c : {Case{'M', 10.7031}, Case{'7', 12.4591}}) {
        scene.ctx.params.AllWayDelayF = c.formula;
        DelayCall& call = Call();
        AnalyseAllWayStop(call, 7, false);
        for (int i = 1; i <= 4; ++i) {
            // Service time is held in hours, hence the × 3600.
            EXPECT_NEAR(call.AllWayServiceTime[static_cast<std::size_t>(i)] * 3600, 6.34948, 1e-5) << c.formula;
            EXPECT_NEAR(call.LaneGroupDelay[static_cast<std::size_t>(i)], c.delay, 1e-4) << c.formula;
            // The delay also reaches the lane group of the scratch record.
            EXPECT_NEAR(scene.Scratch(i).Delay, c.delay, 1e-4) << c.formula;
        }
    }
}

TEST_F(AllWay, FreeFlowServesAtTheBaseTime) {
    DelayCall& call = Call();
    AnalyseAllWayStop(call, 7, true);
    EXPECT_NEAR(call.AllWayServiceTime[1] * 3600, 3.8, 1e-12);
    // The M/G/1 delay of an empty queue is the service time.
    EXPECT_NEAR(call.LaneGroupDelay[1], 3.8, 1e-9);
}

TEST_F(AllWay, HeavyVehicleAdditionIsEnteredInSeconds) {
    scene.ctx.params.AllWayDelayF = '7';
    scene.ctx.params.HVAllWayFact = 2;
    for (int k = 1; k <= 4; ++k) scene.Record(1).App[static_cast<std::size_t>(k)].HVProportion = 0.1;
    DelayCall& call = Call();
    AnalyseAllWayStop(call, 7, true);
    // HVAllWayFact of 2 s times an HVProportion of 0.1 adds 0.2 s to the free-flow 3.8 s.
    EXPECT_NEAR(call.AllWayServiceTime[1] * 3600, 3.8 + 0.2, 1e-12);
}

TEST_F(AllWay, LanesSplitByTheirCode) {
    // Lane volumes show in the service time through the lanes' utilisation; checked
    // here through the delays of the 1994 formula, e^(coefficient x S q) per lane.
    struct Case {
        char code;
        double L, T, R;
        std::vector<double> lanes;
    };
    const Case cases[] = {
        {'2', 300, 100, 100, {300, 200}}, {'2', 100, 150, 150, {200, 200}}, {'Y', 50, 100, 350, {150, 350}},
        {'3', 50, 300, 100, {50, 200, 200}}, {'3', 50, 100, 300, {50, 100, 300}}, {'R', 50, 100, 80, {150, 80}},
    };
    scene.ctx.params.AllWayDelayF = '4';
    scene.ctx.params.DelayCoeff = 1;
    for (const Case& c : cases) {
        // Approach 2 carries nothing and only gives approach 1 an opposing approach.
        scene.Add(2, {Approach(1, c.code, c.L, c.T, c.R), Approach(2, '1', 0, 0, 0)});
        scene.Record(2).App[1].Opposing[0] = 2;
        DelayCall& call = Call(2);
        AnalyseAllWayStop(call, 7, false);
        const double S = call.AllWayServiceTime[1];
        double weighted = 0;
        // For code '2' with L 300, T 100 and R 100, the lefts fill one lane (300) and through plus
        // right the other (200), so the delay is (e^(S·300)·300 + e^(S·200)·200) / 500.
        for (const double q : c.lanes) weighted += std::exp(S * q) * q;
        EXPECT_NEAR(call.LaneGroupDelay[1], weighted / (c.L + c.T + c.R), 1e-9) << c.code;
    }
}

TEST_F(AllWay, OverloadedMGOneLaneIsServedAtNinetyPercent) {
    // One approach of 1200 veh/h at a 3.6 s base: S q = 1.2 after the pass.
    ParameterStore& p = scene.ctx.params;
    // With every conflict and move-up wait at 0, the service time is UnitWait alone: 3.6 s = 0.001
    // h, a capacity of 1/S = 1000 veh/h.
    p.SLaneWaitH = p.OppLaneWait1H = p.OppLaneWait2H = p.SLeftWaitH = p.OSLeftWaitH = 0;
    p.SRightWaitH = p.OSRightWaitH = p.MoveUpBaseH = p.MoveUpLaneH = 0;
    p.UnitWait = 3.6;
    scene.Add(2, {Approach(1, '1', 0, 1200, 0), Approach(2, '1', 0, 0, 0)});
    DelayCall& call = Call(2);
    AnalyseAllWayStop(call, 7, false);
    const double S = 0.001;  // hours
    const double E2 = S * S;  // no conflict: the service time is certain
    // 1200 - 900 = 300 veh/h above 90 % of that capacity.
    const double excess = 1200 - 0.9 / S;
    // 0.001 + 900·1e-6 / 0.2 + 50·300·1e-6 = 0.001 + 0.0045 + 0.015 = 0.0205 h, about 73.8 s.
    EXPECT_NEAR(call.LaneGroupDelay[1], 3600 * (S + 900 * E2 / (2 * 0.1) + 50 * excess * E2), 1e-9);
}

TEST_F(AllWay, ExponentialDelayIsCappedAndAnUnknownFormulaAddsNoLaneDelay) {
    scene.ctx.params.AllWayDelayF = '4';
    // A coefficient of 1000 drives S·q far past 20, where the exponent is capped; the 4 s of
    // speed-change delay adds on top.
    scene.ctx.params.DelayCoeff = 1000;
    DelayCall& call = Call();
    call.SpeedChangeDelay[1] = 4;
    AnalyseAllWayStop(call, 7, false);
    EXPECT_NEAR(call.LaneGroupDelay[1], 4 + std::exp(20.0), 1e-6);

    // A letter with no formula leaves only the speed-change delay.
    scene.ctx.params.AllWayDelayF = 'X';
    DelayCall& other = Call();
    other.SpeedChangeDelay[1] = 4;
    AnalyseAllWayStop(other, 7, false);
    EXPECT_EQ(other.LaneGroupDelay[1], 4);
}

TEST_F(AllWay, ApproachesSharingOneThroughCodeNeverConflict) {
    // With one through code on all four approaches, no approach conflicts with another.
    for (int k = 1; k <= 4; ++k) scene.Record(1).App[static_cast<std::size_t>(k)].ThroughCode = 1;
    DelayCall& call = Call();
    AnalyseAllWayStop(call, 7, false);
    // S = h: the worked example's base service time without its conflict term.
    EXPECT_NEAR(call.AllWayServiceTime[1] * 3600, 3.808333, 1e-6);
}

TEST_F(AllWay, LeftAndThroughRightDelaysWhereLeftsHaveTheirOwnLane) {
    scene.ctx.params.LeftTurnPenalties = 'Y';
    scene.ctx.params.AllWayDelayF = '4';
    scene.ctx.params.DelayCoeff = 1;
    // Approach 1 ('3') has a left lane of 50 and splits its 400 through-right into 200 and 200.
    // Approach 2 ('2') has a left lane of 300 and 200 through-right. Approach 3 ('2', 100/150/150)
    // has lanes of 200 each, so its lefts share a lane.
    scene.Add(2, {Approach(1, '3', 50, 300, 100), Approach(2, '2', 300, 100, 100), Approach(3, '2', 100, 150, 150)});
    DelayCall& call = Call(2);
    AnalyseAllWayStop(call, 7, false);
    const auto lane = [&](int i, double q) { return std::exp(call.AllWayServiceTime[static_cast<std::size_t>(i)] * q); };
    EXPECT_NEAR(scene.Scratch(1).DelayL, lane(1, 50), 1e-9);
    EXPECT_NEAR(scene.Scratch(1).DelayTR, lane(1, 200), 1e-9);
    EXPECT_NEAR(scene.Scratch(2).DelayL, lane(2, 300), 1e-9);  // the left lane carries the lefts only
    EXPECT_NEAR(scene.Scratch(2).DelayTR, lane(2, 200), 1e-9);
    // When lefts share a lane, neither split delay is set.
    EXPECT_EQ(scene.Scratch(3).DelayL, 0);  // lefts share a lane
    EXPECT_EQ(scene.Scratch(3).DelayTR, 0);
}

}  // namespace
}  // namespace kez
