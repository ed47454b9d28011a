// The volume-delay function of one link direction, by hand: t0 10, capacity 1000,
// multiplier 0.15, exponent 4 unless a case says otherwise; the passenger-car
// equivalents by ClassHVAction; the first pass's approach delay; capacity changes;
// the stop of message 200; and the time-ratio bins.
#include "assign/volume_delay.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

// Sets the defaults the cases below count on: with multiplier 0.15, exponent 4 and step size 1, a
// link at volume equal to capacity takes 10 + 0.15 x 10 x 1^4 = 11.5, and each case changes only
// what it names.
struct Fixture {
    Fixture() {
        ParameterStore& p = ctx.params;
        p.VCMultiplier.fill(0.15);
        p.VCExponent.fill(4);
        p.StepSize = 1;
        p.FreeSpeedMultiplier = 1;
        p.BaseMultiplier = 1;
        // 'F' is the equivalent rule; with no heavy vehicles it leaves volume as it is, so the
        // plain cases are not scaled.
        p.ClassHVAction = 'F';
        ctx.run.pass.IntervalHourFactors.fill(1.0);
        ctx.run.pass.VolHourClassFactors.fill(1.0);
        // The equivalent that ClassHVAction 'A' and 'E' use when the link gives 0, as the second
        // and fourth cases of the equivalent test show.
        ctx.model.network.HeaderCoefficientB = 2;
    }
    RecordingHost host;
    Context ctx{host};
};

// One link direction (link 5, ending at node 6) with t0 10, capacity 1000 and a previous time of
// 10. Node 6 is the node whose lane groups the first-pass test fills in, and link 5 is the number
// the stop message shows.
DirectionLoad Load(double volume) {
    DirectionLoad l;
    l.link = 5;
    l.endNode = 6;
    l.previousTime = 10;
    l.volume = volume;
    l.capacity = 1000;
    l.freeFlowTime = 10;
    return l;
}

TEST(VolumeDelay, LinkTravelTimeByHand) {
    struct Case {
        const char* name;
        std::function<void(Context&, DirectionLoad&, TimingCall&)> set;
        double time;
    };
    // Each expected time is worked by hand from the defaults. For example, StepSize 0.5 blends the
    // new time with the previous one: 0.5 x 10 + 0.5 x 11.5 = 10.75.
    const Case cases[] = {
        {"Q/C 1: 10 + 0.15 x 10", [](Context&, DirectionLoad&, TimingCall&) {}, 11.5},
        {"StepSize 0.5 with previous 10", [](Context& c, DirectionLoad&, TimingCall&) { c.params.StepSize = 0.5; }, 10.75},
        {"previous 0 is FreeSpeedMultiplier x t0",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             // With previous time 0, the blend takes FreeSpeedMultiplier x t0 = 20 in its place:
             // 0.5 x 20 + 0.5 x 11.5.
             c.params.StepSize = 0.5;
             c.params.FreeSpeedMultiplier = 2;
             l.previousTime = 0;
         },
         0.5 * 20 + 0.5 * 11.5},
        {"no flow: t0 unsmoothed",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             c.params.StepSize = 0.5;
             l.volume = 0;
             l.previousTime = 30;
         },
         10},
        {"free-flow call has no flow", [](Context&, DirectionLoad&, TimingCall& t) { t.freeFlow = true; }, 10},
        {"base volume adds to the flow",
         [](Context&, DirectionLoad& l, TimingCall&) {
             // 500 + 500 with BaseMultiplier 1 gives a volume equal to capacity, the same 11.5.
             l.volume = 500;
             l.baseVolume = 500;
         },
         11.5},
        {"capacity 0 keeps the time", [](Context&, DirectionLoad& l, TimingCall&) { l.capacity = 0; l.previousTime = 7; }, 7},
        {"capacity -5 keeps the time", [](Context&, DirectionLoad& l, TimingCall&) { l.capacity = -5; l.previousTime = 7; }, 7},
        {"hour factor 2 of the class", [](Context& c, DirectionLoad&, TimingCall&) { c.run.pass.VolHourClassFactors[2] = 2; }, 13},
        {"time intervals use no hour factor",
         [](Context& c, DirectionLoad&, TimingCall&) {
             // In a dynamic run the class hour factor of 2, which gave 13 (10 + 1.5 x 2) above,
             // makes no change.
             c.run.DynamicRun = true;
             c.run.pass.VolHourClassFactors[2] = 2;
         },
         11.5},
        {"interval volume to hourly flow",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             // The interval factor of 4 brings 250 back to 1000, so Q/C is 1 again.
             c.run.pass.IntervalHourFactors[1] = 4;
             l.volume = 250;
         },
         11.5},
        {"a congestion term below exp(-80) is none", [](Context&, DirectionLoad& l, TimingCall&) { l.volume = 1e-18; }, 10},
        {"capacity change in its intervals",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             // Interval 1 of the call lies in 1..2, so capacity becomes 500 + 500 = 1000 and Q/C
             // is 1.
             c.run.DynamicRun = true;
             c.model.network.CapacityChangePresent = true;
             l.capacity = 500;
             l.capacityChange = 500;
             l.firstInterval = 1;
             l.lastInterval = 2;
         },
         11.5},
        {"capacity change that would leave none is not made",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             c.run.DynamicRun = true;
             c.model.network.CapacityChangePresent = true;
             l.volume = 500;
             l.capacity = 500;
             // 500 - 600 would leave -100, so the change is skipped; 500 over 500 still gives
             // 11.5.
             l.capacityChange = -600;
             l.firstInterval = 1;
             l.lastInterval = 1;
         },
         11.5},
        {"capacity change outside its intervals",
         [](Context& c, DirectionLoad& l, TimingCall&) {
             c.run.DynamicRun = true;
             c.model.network.CapacityChangePresent = true;
             l.volume = 500;
             l.capacity = 500;
             l.capacityChange = 500;
             // Interval 1 lies outside 2..3, so capacity stays 500 and the volume of 500 gives Q/C
             // 1.
             l.firstInterval = 2;
             l.lastInterval = 3;
         },
         11.5},
        {"added capacity", [](Context&, DirectionLoad& l, TimingCall&) { l.capacity = 400; l.addedCapacity = 600; }, 11.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        DirectionLoad load = Load(1000);
        // From the cases, the fields are the interval (IntervalHourFactors[1]), the free-flow flag
        // and the class (VolHourClassFactors[2]).
        TimingCall call{1, false, 2};
        c.set(f.ctx, load, call);
        // Starts at -1 so the check below shows that the call sets it to 0 when no approach delay
        // applies.
        double extra = -1;
        EXPECT_NEAR(LinkTravelTime(f.ctx, call, load, extra), c.time, 1e-12);
        EXPECT_EQ(extra, 0);
        EXPECT_FALSE(f.ctx.Stopped());
    }
}

// Volume 1000 of which 500 of the lettered classes (share 0.4, equivalent 2) and a
// class-1 heavy proportion of 0.2: 300 heavy vehicles, P = 0.3.
TEST(VolumeDelay, PassengerCarEquivalentByClassHVAction) {
    // Cases are traced as Q = 1000 + 300 x (e - 1) and time = 10 + 1.5 x (Q/1000)^4. For example,
    // e 3 gives Q 1600.
    struct Case {
        char action;
        double linkPce;
        double time;
    };
    const Case cases[] = {
        {'A', 3, 10 + 1.5 * 1.6 * 1.6 * 1.6 * 1.6},  // e 3: Q 1600
        {'A', 0, 10 + 1.5 * 1.3 * 1.3 * 1.3 * 1.3},  // e = HeaderCoefficientB 2: Q 1300
        {'E', 3, 10 + 1.5 * 1.6 * 1.6 * 1.6 * 1.6},  // the link's own equivalent stays
        {'E', 0, 10 + 1.5 * 1.3 * 1.3 * 1.3 * 1.3},  // (2 x 100 + 2 x 200) / 300 = 2
        {'F', 4, 10 + 1.5 * 1.5 * 1.5 * 1.5 * 1.5},  // (4 x 100 + 2 x 200) / 300 = 8/3: Q 1500
        {'X', 3, 10 + 1.5 * 1.6 * 1.6 * 1.6 * 1.6},  // any other letter: the link's equivalent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.action) + " " + std::to_string(c.linkPce));
        Fixture f;
        f.ctx.params.ClassHVAction = c.action;
        DirectionLoad load = Load(1000);
        // The unlettered 500 at 0.2 give 100 heavy vehicles and the lettered 500 at 0.4 give 200,
        // for 300 in all.
        load.hvProportion = 0.2;
        load.pce = c.linkPce;
        load.classVolume = 500;
        load.classHVShare = 0.4;
        load.classPce = 2;
        double extra = 0;
        EXPECT_NEAR(LinkTravelTime(f.ctx, TimingCall{1, false, 2}, load, extra), c.time, 1e-9);
    }
    // 'F' without heavy vehicles counts each vehicle once.
    Fixture f;
    // The fixture's hvProportion is left unset here, so a link equivalent of 4 has nothing to
    // weight and Q stays 1000.
    double extra = 0;
    DirectionLoad load = Load(1000);
    load.pce = 4;
    EXPECT_NEAR(LinkTravelTime(f.ctx, TimingCall{1, false, 2}, load, extra), 11.5, 1e-12);
}

// Only the lane group whose Approach is 5 and that comes first at node 6 counts, and only when
// RemainingPasses equals EquilibriumIter. The 120 s of group 2 becomes 2 minutes on t0 10, and the
// extra of 1 matches (180 - 120) / 60.
TEST(VolumeDelay, FirstPassAddsTheApproachDelayOfTheFirstLaneGroupOnTheLink) {
    struct Case {
        const char* name;
        int groups;     // lane groups at node 6; the link's first at group 2
        int remaining;  // RemainingPasses (EquilibriumIter 2)
        double whole;
        double time, extra;
    };
    const Case cases[] = {
        {"first pass", 3, 2, 180, 12, 1},           // 120 s of delay, 180 s before the left-turn penalties
        {"no whole delay", 3, 2, 0, 12, 0},
        {"a node of one lane group", 1, 2, 180, 10, 0},
        {"a later pass", 3, 1, 180, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.ctx.params.EquilibriumIter = 2;
        f.ctx.run.RemainingPasses = c.remaining;
        auto& records = f.ctx.model.Intersections;
        records.resize(7);
        records[6] = std::make_unique<IntersectionRecord>();
        IntersectionRecord& r = *records[6];
        r.NumberApproaches = c.groups;
        r.App.resize(4);
        // Group 1 belongs to link 4, so link 5's first group is group 2 unless the one-group case
        // below gives group 1 to link 5.
        r.App[1].Approach = 4;
        r.App[1].Delay = 600;
        for (std::size_t g = 2; g <= 3; ++g) {
            r.App[g].Approach = 5;
            r.App[g].Delay = g == 2 ? 120 : 300;
            r.App[g].WholeDelay = g == 2 ? c.whole : 0;
        }
        // With a single lane group, link 5 takes group 1, whose WholeDelay is 0, and the expected
        // time stays at t0.
        if (c.groups == 1) r.App[1].Approach = 5;
        r.App[1].WholeDelay = 0;
        double extra = -1;
        DirectionLoad load = Load(0);
        const double time = LinkTravelTime(f.ctx, TimingCall{1, false, 2}, load, extra);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST(VolumeDelay, ExcessiveVolumeOverCapacityStopsTheRun) {
    Fixture f;
    double extra = 0;
    // A volume of 1e30 over capacity 1000 is what triggers message 200; exactly one message box is
    // expected.
    LinkTravelTime(f.ctx, TimingCall{1, false, 2}, Load(1e30), extra);
    EXPECT_TRUE(f.ctx.Stopped());
    ASSERT_EQ(f.host.messageBoxes.size(), 1u);
    EXPECT_EQ(f.host.messageBoxes[0].text, "Excessive volume/capacity on a link!\n\rLink is 5");
}

TEST(VolumeDelay, TimeRatioBinsInTenths) {
    struct Case {
        double t0, time;
        int bin;
    };
    // Bins are tenths of time over t0, truncated: 15.99/10 falls in 15. Ratios under 1 fall in bin
    // 10 and ratios over 10 fall in bin 100.
    const Case cases[] = {{10, 9.5, 10}, {10, 15, 15}, {10, 15.99, 15}, {10, 120, 100}, {10, 100, 100}};
    for (const Case& c : cases) {
        TimeRatioTable table{};
        // From the results, the arguments are t0, then time and volume for each direction, then
        // the column. Each bin gains time x volume, so 9.5 x 2 = 19 goes into bin 10.
        AddTimeRatioVolume(table, c.t0, c.time, 2, 0, 0, 3);
        EXPECT_EQ(table[static_cast<std::size_t>(c.bin)][3], c.time * 2) << c.time;
    }
    TimeRatioTable table{};
    // The second direction, with time 30 and volume 2, lands in bin 30 as 60, apart from the first
    // direction's 12 x 1 in bin 12.
    AddTimeRatioVolume(table, 10, 12, 1, 30, 2, 4);  // both directions
    EXPECT_EQ(table[12][4], 12);
    EXPECT_EQ(table[30][4], 60);
    TimeRatioTable none{};
    // A t0 of 0 leaves the whole table zero.
    AddTimeRatioVolume(none, 0, 12, 1, 0, 0, 4);  // no free-flow time, nothing added
    EXPECT_EQ(none, TimeRatioTable{});
}

}  // namespace
}  // namespace kez
