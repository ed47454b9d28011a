// Hand-built intersections for the delay tests: a scratch project whose context
// holds intersection records by node (slot 0 the scratch record, as the records
// builder leaves it), the hour fractions of a one-hour period, and usable values
// of every key the methods divide by.
#pragma once

#include <memory>
#include <vector>

#include "intersections/delay_call.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// An approach: link, control code and the period's left, through and right volumes;
// one lane of 1800 veh/h at 30 mph, through code 1.
inline LaneGroupRecord Approach(int link, char code, double left, double through, double right) {
    LaneGroupRecord g;
    g.Approach = link;
    g.UpStreamLink = link;
    g.Exclusive = code;
    g.Left = left;
    g.Through = through;
    g.Right = right;
    g.Saturation = 1800;
    g.Speed = 30;
    g.ThroughCode = 1;
    g.Progression = '3';
    return g;
}

// Usable values of the keys the methods divide by (none of them the point of a test).
inline void SetUsableDelayKeys(ParameterStore& p) {
    p.ActualSpeedMultiplier = 1;
    p.AccelRate = 6;
    p.DecelRate = 10;
    p.HVAccelRate = 3;
    p.HVDecelRate = 5;
    p.MinimumStopCapacity = 50;
    p.OneLaneOfVolume = 1800;
    p.BaseSaturation = 1800;
    p.BaseSaturation94 = 1800;
    p.IdealSat97 = 1900;
    p.MaxPCE = 4;
    p.MaxOppose = 1800;
    p.IntersectionIterations = 3;
    p.ActuateCycleIter = 6;
    p.OverFlowPeriod = 0.25;
    p.StoppedFactor = 1;
    p.MaxStopsX = 1;
    p.LostTimeThrough = 4;
    p.LostTimeLeft = 3;
    p.LeftSatAdjust = 0.95;
    p.GreenYMax = 1;
    p.UnSigPeriod = 0.25;
    p.S5 = 1700;
    p.S6 = 1700;
    p.StopPCE = 1;
    p.MinorRightGap = 5.5;
    p.MajorLeftGap = 5.0;
    p.MinorThroughGap = 6.0;
    p.MinorRightGap94 = 5.5;
    p.MajorLeftGap94 = 5.0;
    p.MinorThroughGap94 = 6.5;
    p.MinorLeftGap = 7.0;
    p.MinorRightFollow = 2.6;
    p.MajorLeftFollow = 2.1;
    p.MinorThroughFollow = 3.3;
    p.MinorLeftFollow = 3.4;
    p.MinorR2Gap97 = 6.2;
    p.MajorL2Gap97 = 4.1;
    p.MinorT2Gap97 = 6.5;
    p.MinorL2Gap97 = 7.1;
    p.MinorR4Gap97 = 6.9;
    p.MajorL4Gap97 = 4.1;
    p.MinorT4Gap97 = 6.5;
    p.MinorL4Gap97 = 7.5;
    p.MinorR6Gap97 = 7.1;
    p.MajorL6Gap97 = 5.3;
    p.MinorT6Gap97 = 6.5;
    p.MinorL6Gap97 = 6.4;
    p.MinorRFollow97 = 3.3;
    p.MajorLFollow97 = 2.2;
    p.MinorTFollow97 = 4.0;
    p.MinorLFollow97 = 3.5;
    p.RightGapY = 3.5;
    p.ThroughGapY = 4.5;
    p.ThroughGapY4 = 5.0;
    p.LeftGapY = 5.0;
    p.LeftGapY4 = 5.5;
    p.RightFollowY = 2.5;
    p.ThroughFollowY = 3.0;
    p.LeftFollowY = 3.0;
    p.LaneGap1RA = 4.5;
    p.LaneFollow1RA = 3.5;
    p.RLaneGapRA = 3.5;
    p.RLaneFollowRA = 3.0;
    p.LLaneGapRA = 4.5;
    p.LLaneFollowRA = 3.5;
    p.IntraBunchHeadway = 1.2;
    p.CirculatingSplit = 0.8;
    p.AllWayIterations = 3;
    p.AllWayDelayF = 'M';
    p.UnitWait = 3;
    p.MoveUpBaseH = 0.5;
    p.MoveUpLaneH = 0.3;
    p.Someway94 = 'Y';
    p.Signalized94 = 'Y';
    p.DelayInfo = 'N';
    p.LeftTurnPenalties = 'N';
}

class DelayScene {
public:
    explicit DelayScene(int nodes = 10) {
        auto& records = ctx.model.Intersections;
        records.resize(static_cast<std::size_t>(nodes) + 1);
        records[0] = std::make_unique<IntersectionRecord>();
        records[0]->App.resize(25);
        ctx.model.network.NodeCount = nodes;
        ctx.model.network.LinkCount = 100;
        ctx.model.network.SystemSpeed = 25;
        ctx.model.HourFractions[7] = 1;
        SetUsableDelayKeys(ctx.params);
    }

    // A node's record with the approaches (room for twice as many lane groups).
    IntersectionRecord& Add(int node, const std::vector<LaneGroupRecord>& approaches, double cycle = 0) {
        auto record = std::make_unique<IntersectionRecord>();
        record->NumberApproaches = static_cast<int>(approaches.size());
        record->CycleLength = cycle;
        record->App.resize(2 * approaches.size() + 1);
        std::copy(approaches.begin(), approaches.end(), record->App.begin() + 1);
        auto& slot = ctx.model.Intersections[static_cast<std::size_t>(node)];
        slot = std::move(record);
        return *slot;
    }
    IntersectionRecord& Record(int node) { return *ctx.model.Intersections[static_cast<std::size_t>(node)]; }

    // The node copied into the scratch record, with a call whose arrays fit it and
    // hold no speed-change delay: what a method sees from the driver.
    DelayCall& InScratch(int node) {
        IntersectionRecord& s = *ctx.model.Intersections[0];
        const IntersectionRecord& r = Record(node);
        s = r;
        call = std::make_unique<DelayCall>(ctx, 1, false, 0);
        call->CurrentNode = node;
        call->SizeScratchArrays(static_cast<int>(r.App.size()));
        return *call;
    }
    LaneGroupRecord& Scratch(int k) { return ctx.model.Intersections[0]->App[static_cast<std::size_t>(k)]; }

    ScratchProject project;
    Context& ctx = project.ctx;
    std::unique_ptr<DelayCall> call;
};

}  // namespace kez::fixture
