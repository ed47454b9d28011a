// Pass preparation: the clock hour of an interval, the order of the steps at the
// first and later passes, a stopped network read, the added-time slots and queue
// delays of time intervals, and the release of every slot at the end of a run.
#include "run/passes/pass_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "run/pass_test_project.h"

namespace kez {
namespace {

using fixture::PassProject;
using fixture::WriteFile;

TEST(PassPreparation, IntervalStartHourTruncatesAndWraps) {
    struct Case {
        int hour, minute, minutes, interval, begin, expected;
    };
    const Case cases[] = {
        {7, 30, 60, 1, 2, 6},  {7, 30, 60, 2, 2, 7},  {7, 30, 60, 3, 2, 8},
        {23, 30, 60, 3, 2, 0},  // past midnight
        {0, 30, 60, 1, 2, 0},   // -0.5 truncates to 0
        {0, 0, 60, 1, 3, 22},   // before midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << " interval " << c.interval);
        EXPECT_EQ(IntervalStartHour(c.hour, c.minute, c.minutes, c.interval, c.begin), c.expected);
    }
}

TEST(PassPreparation, StepsOfTheFirstAndALaterPassInOrder) {
    PassProject p;
    p.ctx.params.EquilibriumIter = 1;
    p.ctx.params.AddMTrips = 'Y';
    p.ctx.params.ZoneSpread = 'Y';
    p.ctx.params.District = 'Y';
    p.ctx.params.AddETimes = 'Y';
    p.ctx.params.AddCTimes = 'Y';
    p.ctx.params.AddPenalty = 'Y';
    // Each step of the table only records its call, so the test checks the order that
    // PreparePassWith drives and not what the steps do.
    PassSteps steps = p.RecordingSteps();

    // With EquilibriumIter 1 and the add flags set above, the first call is the first pass. It
    // expects the micro-trip, zone-split, intersection, added-time and penalty steps between the
    // network read and path building.
    PreparePassWith(p.ctx, steps);
    ASSERT_FALSE(p.ctx.Stopped());
    EXPECT_EQ(p.calls, (std::vector<std::string>{
                           "ReadNetworkFile", "AnalyzeConnections", "FindZoneNodes", "ReadMicroTripsSpread",
                           "ComputeZoneSplit", "WriteTagLinks", "WriteSplitTagList", "WriteDistrictList",
                           "RankLinksByBearing", "BuildComplexIntersections", "WriteTurns", "ReadExtraTimes(-1)",
                           "ReadClockTimes(-1)", "AddPenalty(1)", "BuildAllPaths", "WriteUpNodes"}));
    // The recorder's ComputeProgressTotal answers 7, so this checks that the preparation stores
    // that answer.
    EXPECT_EQ(p.ctx.run.ProgressTotal, 7);
    // The recorder's ReadNetworkFile sets LinkCount to the fixture's linkCount of 4, so each slot
    // is sized for links 1 to 4 plus the unused index 0.
    EXPECT_EQ(p.ctx.model.LinkExtraTimes[1][1][0].size(), 5u);  // LinkCount + 1
    // The network records and the adjacency go back after path building.
    EXPECT_TRUE(p.ctx.model.network.NetworkLinks.empty());
    EXPECT_EQ(p.ctx.run.pass.AdjacentLinks, nullptr);

    // The loaded network "Output.dta" is written to the reports folder before the second call.
    // That call expects ReadZoneSplit in place of ComputeZoneSplit, with no micro-trip,
    // intersection, added-time or penalty steps.
    p.calls.clear();
    WriteFile(p.reports() + "Output.dta", "loaded");
    PreparePassWith(p.ctx, steps);
    ASSERT_FALSE(p.ctx.Stopped());
    EXPECT_EQ(p.calls, (std::vector<std::string>{"ReadNetworkFile", "AnalyzeConnections", "FindZoneNodes",
                                                 "ReadZoneSplit", "WriteTagLinks", "WriteSplitTagList",
                                                 "WriteDistrictList", "RankLinksByBearing", "BuildAllPaths",
                                                 "WriteUpNodes"}));
}

// The district list serves the district reports and the land-use step: without it
// land use would find none, or the previous run's.
TEST(PassPreparation, DistrictListForDistrictReportsOrLandUse) {
    // District, tranDist and intermediate are the parameter letters, and landUse is the network's
    // land-use flag. Written means one WriteDistrictList call; deletedAtEnd means "DistList.tmp"
    // is queued in RunEndDeletions.
    struct Case {
        char district, tranDist;
        bool landUse;
        char intermediate;
        bool written, deletedAtEnd;
    };
    // The list is written when District or TranDist is 'Y' or land use is present. Only the
    // land-use case with Intermediate 'N' expects it among the run-end deletions; with 'Y' it is
    // left in place.
    const Case cases[] = {
        {'N', 'N', false, 'N', false, false}, {'Y', 'N', false, 'N', true, false},
        {'N', 'Y', false, 'Y', true, false},  {'N', 'N', true, 'Y', true, false},
        {'N', 'N', true, 'N', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.district << c.tranDist << c.landUse << c.intermediate);
        PassProject p;
        p.ctx.params.EquilibriumIter = 0;
        p.ctx.params.District = c.district;
        p.ctx.params.TranDist = c.tranDist;
        p.ctx.params.Intermediate = c.intermediate;
        p.ctx.model.network.LandUseData = c.landUse;
        PassSteps steps = p.RecordingSteps();
        PreparePassWith(p.ctx, steps);
        ASSERT_FALSE(p.ctx.Stopped());
        EXPECT_EQ(p.CallsStartingWith("WriteDistrictList").size(), c.written ? 1u : 0u);
        const auto& ends = p.ctx.run.RunEndDeletions;
        // The size check keeps substr in range before the 12-character suffix "DistList.tmp" is
        // compared.
        const bool listed = std::any_of(ends.begin(), ends.end(), [](const std::string& f) {
            return f.size() >= 12 && f.substr(f.size() - 12) == "DistList.tmp";
        });
        EXPECT_EQ(listed, c.deletedAtEnd);
    }
}

TEST(PassPreparation, StoppedNetworkReadSkipsTheLookAheadTimesAndEveryLaterStep) {
    PassProject p;
    p.ctx.params.EquilibriumIter = 2;
    p.ctx.params.ClassDynamicPaths[1] = 'Y';
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 3;
    p.ctx.run.RemainingPasses = 1;  // a later pass
    p.ctx.run.CurrentInterval = 2;
    // A working-times file for interval 2 is put in the reports folder, so the second call has
    // something to read.
    WriteFile(p.reports() + "working2.dta", "w");
    PassSteps steps = p.RecordingSteps();

    // The recorder calls StopRun right after recording the network read, so "ReadNetworkFile" is
    // still the one call listed.
    p.stopAtNetworkRead = true;
    PrepareIntervalPassWith(p.ctx, steps);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"ReadNetworkFile"}));
    // An empty zone-node index shows that no step after the read filled it.
    EXPECT_TRUE(p.ctx.model.network.ZoneNodeIndex.empty());

    p.calls.clear();
    // The stop flag is cleared by hand so the same context and step table can prepare the pass
    // again.
    p.ctx.run.RunStopped = false;
    p.stopAtNetworkRead = false;
    PrepareIntervalPassWith(p.ctx, steps);
    EXPECT_EQ(p.CallsStartingWith("ReadWorkingTimes"),
              (std::vector<std::string>{"ReadWorkingTimes(1)"}));  // intervals after 2 of 3
}

// One interval of a first interval pass: the extra-time slots it reads.
TEST(PassPreparation, IntervalExtraTimesReadOneSlotPerFollowingInterval) {
    for (const int interval : {1, 4}) {
        SCOPED_TRACE(interval);
        PassProject p;
        p.ctx.params.EquilibriumIter = 0;
        p.ctx.params.AddETimes = 'Y';
        p.ctx.params.IntervalETimes = 'Y';
        p.ctx.run.DynamicRun = true;
        p.ctx.run.IntervalCount = 4;
        // Interval 1 is given RemainingPasses -1 and later intervals 0, the same settings the
        // queue-delay test uses for a first interval pass.
        p.ctx.run.RemainingPasses = interval == 1 ? -1 : 0;
        p.ctx.run.CurrentInterval = interval;
        PassSteps steps = p.RecordingSteps();
        PrepareIntervalPassWith(p.ctx, steps);
        ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
        // Interval 1 of 4 expects slots 0 to 3 and interval 4 only slot 0. ExtraTimeSlots must
        // equal the number of slots read.
        const std::vector<std::string> expected =
            interval == 1 ? std::vector<std::string>{"ReadExtraTimes(0)", "ReadExtraTimes(1)", "ReadExtraTimes(2)",
                                                     "ReadExtraTimes(3)"}
                          : std::vector<std::string>{"ReadExtraTimes(0)"};
        EXPECT_EQ(p.CallsStartingWith("ReadExtraTimes"), expected);
        EXPECT_EQ(p.ctx.run.pass.ExtraTimeSlots, interval == 1 ? 4 : 1);
    }
}

TEST(PassPreparation, ThroughQueueDelaysGoIntoTheSlotOfTheirInterval) {
    struct Case {
        char intervalCTimes;
        int intervals;
        int current;
        int expectedSlot;  // -1: not added
    };
    // The delay belongs to interval 5, and the cases put it in slot intervalq - current. With 'Y',
    // interval 1 gives slot 4, interval 3 gives 2, interval 5 gives 0, and interval 6 would be -1,
    // so nothing is added. With 'N', only the delay of the current interval is added, in slot 0.
    const Case cases[] = {
        {'N', 6, 5, 0}, {'N', 6, 4, -1}, {'Y', 6, 1, 4}, {'Y', 6, 3, 2}, {'Y', 6, 5, 0}, {'Y', 6, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.intervalCTimes << " interval " << c.current);
        PassProject p;
        p.ctx.params.ClassList[2] = 'B';
        p.ctx.params.UseQueueDelays = 'Y';
        p.ctx.params.IntervalCTimes = c.intervalCTimes;
        p.ctx.run.DynamicRun = true;
        p.ctx.run.IntervalCount = c.intervals;
        p.ctx.run.RemainingPasses = c.current == 1 ? -1 : 0;
        p.ctx.run.CurrentInterval = c.current;
        // A through queue on link 3, direction index 1, in interval 5, with a delay of 0.5 that
        // the slot is expected to hold as 30.0.
        QueueLengthItem through;
        through.intervalq = 5;
        through.linknumber = 3;
        through.AtoB = 1;
        through.qdelay = 0.5;
        // A left-turn copy of the same item; the exact 30.0 expected shows that only the through
        // delay is added.
        QueueLengthItem left = through;
        left.LorT = ThruLeft::Left;
        p.ctx.model.QueueLengthList = {through, left};
        PassSteps steps = p.RecordingSteps();
        PrepareIntervalPassWith(p.ctx, steps);
        ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.back().text;
        for (int cls : {1, 2}) {
            // Index 1 matches the item's AtoB, and element 3 its link number. Class 2 exists
            // because ClassList[2] was set to 'B'.
            const auto& slots = p.ctx.model.LinkClockTimes[static_cast<std::size_t>(cls)][1];
            for (int s = 0; s < p.ctx.run.pass.ClockTimeSlots; ++s) {
                EXPECT_EQ(slots[static_cast<std::size_t>(s)][3], s == c.expectedSlot ? 30.0 : 0.0) << "slot " << s;
            }
            EXPECT_EQ(p.ctx.run.ClassOwnTimes[static_cast<std::size_t>(cls)], c.expectedSlot >= 0);
        }
    }
}

TEST(PassPreparation, IntervalReleaseReturnsEverySlotNotOnlyTheLastIntervals) {
    PassProject p;
    p.ctx.params.AddETimes = 'Y';
    p.ctx.params.AddCTimes = 'Y';
    // Four slots are filled while the slot counts claim 1. The release must free all four
    // (capacity 0), not just the count left by the last interval.
    for (int s = 0; s < 4; ++s) {
        p.ctx.model.LinkExtraTimes[1][0][static_cast<std::size_t>(s)].assign(5, 1.0);
        p.ctx.model.LinkClockTimes[1][1][static_cast<std::size_t>(s)].assign(5, 1.0);
    }
    p.ctx.run.pass.ExtraTimeSlots = 1;  // as the last interval left them
    p.ctx.run.pass.ClockTimeSlots = 1;
    ReleaseIntervalAddedTimes(p.ctx);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(p.ctx.model.LinkExtraTimes[1][0][static_cast<std::size_t>(s)].capacity(), 0u);
        EXPECT_EQ(p.ctx.model.LinkClockTimes[1][1][static_cast<std::size_t>(s)].capacity(), 0u);
    }
}

}  // namespace
}  // namespace kez
