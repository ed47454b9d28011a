// Pass preparation of single-period and time-interval runs: the mode table, the
// run start, the network read and its preparation, the added extra and clock
// times and queue delays of the interval, path building, and the releases.
#include "run/passes/pass_preparation.h"

#include <cmath>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/run_workers.h"
#include "run/passes/pass_steps.h"
#include "run/project/run_start.h"

namespace kez {

namespace {

// Slot arrays of every class in use and both directions, sized to LinkCount + 1 and zeroed.
void ClearTimeSlots(Context& ctx, LinkTimeSlotTable& table, int slots) {
    // Links are indexed 1..LinkCount with index 0 unused, so 120 links give arrays of 121 entries;
    // slots at or above the count passed in keep whatever they held.
    const auto size = static_cast<std::size_t>(ctx.model.network.LinkCount + 1);
    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(ctx.params, c)) continue;
        for (auto& direction : table[static_cast<std::size_t>(c)]) {
            // Every slot below the count is rewritten with zeros, so the added times of an earlier
            // pass or interval never accumulate into this one.
            for (int s = 0; s < slots; ++s) direction[static_cast<std::size_t>(s)].assign(size, 0.0);
        }
    }
}

// Swapping with an empty vector gives back the storage itself, where clear() would keep the
// capacity.
void ReleaseSlot(std::vector<double>& slot) { std::vector<double>().swap(slot); }

// Through-queue delays of the intervals the clock slots cover, in seconds.
void AddQueueDelays(Context& ctx) {
    RunState& run = ctx.run;
    const int linkCount = ctx.model.network.LinkCount;
    for (const QueueLengthItem& q : ctx.model.QueueLengthList) {
        if (q.LorT != ThruLeft::Thru) continue;
        // A slot is the item's interval counted from the current one: with CurrentInterval 3, an
        // item of interval 5 lands in slot 2, while items of intervals 1 and 2 give a negative
        // slot and are skipped.
        const int slot = q.intervalq - run.CurrentInterval;
        if (slot < 0 || slot >= run.pass.ClockTimeSlots) continue;
        // An item outside the network of this pass names no link to delay.
        if (q.linknumber < 0 || q.linknumber > linkCount || q.AtoB < 0 || q.AtoB > 1) continue;
        // The same delay goes into every class in use, in the direction AtoB names.
        for (int c = 1; c <= 10; ++c) {
            if (!ClassInUse(ctx.params, c)) continue;
            auto& times = ctx.model.LinkClockTimes[static_cast<std::size_t>(c)][static_cast<std::size_t>(q.AtoB)]
                                                  [static_cast<std::size_t>(slot)];
            // The delay is added on top of any clock time read from the table for that link and
            // slot, so a qdelay of 1.5 adds 90, and two items on one link, direction and slot add
            // up.
            times[static_cast<std::size_t>(q.linknumber)] += q.qdelay * 60.0;
            // Marks the class as having times of its own; ResetClassFlags clears these flags at
            // the start of each run.
            run.ClassOwnTimes[static_cast<std::size_t>(c)] = true;
        }
    }
}

// A single-period run fills one slot on its first pass only; an interval run refills its slots on
// every interval of every pass.
void AddedExtraTimes(Context& ctx, const PassSteps& s, bool intervals, bool firstPass) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    if (!intervals) {
        if (p.AddETimes != 'Y' || ctx.Stopped() || !firstPass) return;
        ClearTimeSlots(ctx, ctx.model.LinkExtraTimes, 1);
        s.ReadLinkTimeTable(ctx, -1, true);
        return;
    }
    // The slot count is set even when no extra times are added; with 4 intervals and
    // CurrentInterval 2 it is 3, covering intervals 2 to 4.
    run.pass.ExtraTimeSlots = p.IntervalETimes == 'Y' ? run.IntervalCount - run.CurrentInterval + 1 : 1;
    if (p.AddETimes != 'Y' || ctx.Stopped()) return;
    ClearTimeSlots(ctx, ctx.model.LinkExtraTimes, run.pass.ExtraTimeSlots);
    if (p.IntervalETimes == 'Y') {
        for (int slot = 0; slot < run.pass.ExtraTimeSlots; ++slot) s.ReadLinkTimeTable(ctx, slot, true);
    } else {
        // Slot -1 reads one table that serves the whole interval rather than a single slot.
        s.ReadLinkTimeTable(ctx, -1, true);
    }
}

void AddedClockTimes(Context& ctx, const PassSteps& s, bool intervals, bool firstPass) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    if (!intervals) {
        if (!firstPass || p.AddCTimes != 'Y' || ctx.Stopped()) return;
        ClearTimeSlots(ctx, ctx.model.LinkClockTimes, 1);
        s.ReadLinkTimeTable(ctx, -1, false);
        return;
    }
    // Set before the stop test below, so ReleaseAddedTimes later reads the value of the last
    // prepared interval.
    run.pass.QueueDelaysActive = !ctx.model.QueueLengthList.empty() && p.UseQueueDelays == 'Y';
    run.pass.ClockTimeSlots = p.IntervalCTimes == 'Y' ? run.IntervalCount - run.CurrentInterval + 1 : 1;
    // The slots are zeroed also when only queue delays are active, so AddQueueDelays has zeroed
    // arrays to add to.
    if ((p.AddCTimes != 'Y' && !run.pass.QueueDelaysActive) || ctx.Stopped()) return;
    ClearTimeSlots(ctx, ctx.model.LinkClockTimes, run.pass.ClockTimeSlots);
    if (p.AddCTimes == 'Y') {
        if (p.IntervalCTimes == 'Y') {
            for (int slot = 0; slot < run.pass.ClockTimeSlots; ++slot) s.ReadLinkTimeTable(ctx, slot, false);
        } else {
            s.ReadLinkTimeTable(ctx, -1, false);
        }
    }
    // Runs after the table reads, so the queue delays add to the clock times that were read
    // instead of being overwritten by them.
    if (run.pass.QueueDelaysActive) AddQueueDelays(ctx);
}

void ReleaseZoneNodeIndex(Context& ctx) { std::vector<int>().swap(ctx.model.network.ZoneNodeIndex); }

void Prepare(Context& ctx, const PassSteps& s, bool intervals) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    PassState& pass = run.pass;
    NetworkState& net = ctx.model.network;
    TDestroyList& blocks = run.RunDestroyList;

    // Counts of -1 stand until the network read sets them; the adjacency size below clamps them at
    // 0.
    net.NodeCount = -1;
    net.LinkCount = -1;
    ctx.model.transit.TransitNodeCount = 0;
    ctx.model.transit.TransitLinkCount = 0;

    run.ClassPauses.fill(false);
    if (intervals) {
        // Only classes 2 to 10 of an interval run can pause, and only when both their pause time
        // and after time are positive.
        for (std::size_t c = 2; c <= 10; ++c) run.ClassPauses[c] = p.ClassPauseTime[c] > 0 && p.ClassAfterTime[c] > 0;
    }
    // The node and link tables and ZoneNodeIndex are sized by the network read.
    if (ctx.Stopped()) return;

    run.TransitRequired = false;
    for (int purpose = 0; purpose <= 7; ++purpose) {
        auto& modes = ctx.model.PurposeModes;
        // Mode 0 is in use for every purpose 0..7; modes 1..7 follow the nest test, and mode 1 in
        // any purpose makes the run need transit.
        modes[0][static_cast<std::size_t>(purpose)] = true;
        for (int m = 1; m <= 7; ++m) {
            modes[static_cast<std::size_t>(m)][static_cast<std::size_t>(purpose)] = s.IsModeInNest(ctx, m, purpose);
        }
        if (modes[1][static_cast<std::size_t>(purpose)]) run.TransitRequired = true;
    }

    s.StartRun(ctx);
    if (ctx.Stopped()) {
        ReleaseZoneNodeIndex(ctx);
        return;
    }
    const bool firstPass = FirstPass(ctx);
    const bool firstInterval = !intervals || run.CurrentInterval == 1;

    s.ReadNetworkFile(ctx);
    // The progress total is computed once a run, on the first interval of the first pass, after
    // the network has been read.
    if (firstPass && firstInterval) run.ProgressTotal = s.ComputeProgressTotal(ctx);

    if (intervals) {
        pass.CurrentHour = IntervalStartHour(net.ClockStartHour, net.ClockStartMinute, p.IntervalMinutes,
                                             run.CurrentInterval, p.ReportIntervalBegin);
        // The averaged networks of the following intervals; none after a failed read.
        bool dynamicPaths = false;
        for (int c = 1; c <= 10; ++c) {
            dynamicPaths = dynamicPaths ||
                           (ClassInUse(p, c) && p.ClassDynamicPaths[static_cast<std::size_t>(c)] == 'Y');
        }
        if (dynamicPaths && !firstPass && !ctx.Stopped()) {
            // The working times of each following interval are read: with 5 intervals and
            // CurrentInterval 2, j runs from 1 to 3, and the loop ends at the first stop.
            for (int j = 1; j <= run.IntervalCount - run.CurrentInterval && !ctx.Stopped(); ++j) {
                s.ReadWorkingTimes(ctx, j);
            }
        }
    }
    // Values no run can use, said before the first paths are built.
    if (firstPass && firstInterval && !ctx.Stopped()) s.CheckZoneOccupancySets(ctx);
    if (ctx.Stopped()) {
        blocks.NodeLinkData(ctx.model);
        ReleaseZoneNodeIndex(ctx);
        return;
    }

    // Two entries per link plus index 0: 100 links give 201 entries, and a network that was never
    // read gives 1.
    const auto adjacency = static_cast<std::size_t>(2 * std::max(net.LinkCount, 0) + 1);
    pass.AdjacentLinks = blocks.AllocZeroed<int>(adjacency);
    pass.AdjacentNodes = blocks.AllocZeroed<int>(adjacency);
    pass.AdjacentRanks = blocks.AllocZeroed<int>(adjacency);
    if (ctx.Stopped()) return;

    ShowStatus(ctx, 337);  // "Analyzing connections."
    if (!ctx.Stopped()) s.AnalyzeConnections(ctx);
    ShowStatus(ctx, 338);  // "Analyzing intersections."
    if (!ctx.Stopped()) s.FindZoneNodes(ctx);
    // Micro trips are read on the first pass only; a ZoneSpread other than 'Y' or 'N' reads
    // neither form.
    if (firstPass && !ctx.Stopped() && p.AddMTrips == 'Y') {
        if (p.ZoneSpread == 'Y') s.ReadMicroTripsSpread(ctx);
        if (p.ZoneSpread == 'N') s.ReadMicroTrips(ctx);
    }
    if (!ctx.Stopped() && p.ZoneSpread == 'Y') {
        // The zone split is computed once, on the first interval of the first pass; every later
        // interval and pass reads back what that computation stored.
        if (firstPass && firstInterval) {
            s.ComputeZoneSplit(ctx);
        } else {
            s.ReadZoneSplit(ctx);
        }
    }
    if (!ctx.Stopped()) s.WriteTagLinks(ctx);
    if (!ctx.Stopped()) s.WriteSplitTagList(ctx);
    // The district list serves the district reports and the land-use step.
    const bool districtList = p.District == 'Y' || p.TranDist == 'Y' || net.LandUseData;
    if (districtList && !ctx.Stopped()) {
        s.WriteDistrictList(ctx);
        if (p.Intermediate == 'N' && net.LandUseData) {
            DeleteAtRunEnd(ctx, ctx.files.Resolve(TempFolder(ctx), "DistList.tmp"));
        }
    }
    if (!ctx.Stopped()) s.RankLinksByBearing(ctx);
    if (firstPass && !ctx.Stopped()) s.BuildComplexIntersections(ctx);
    if (firstPass && !ctx.Stopped()) s.WriteTurns(ctx);

    // The extra times come before the clock times, and any queue delays are added only after the
    // clock table is read.
    AddedExtraTimes(ctx, s, intervals, firstPass);
    AddedClockTimes(ctx, s, intervals, firstPass);

    if (firstPass && p.AddPenalty == 'Y' && !ctx.Stopped()) {
        // An interval run processes one intersection file per interval, all of them on its first
        // pass; a single-period run processes one.
        const int files = intervals ? run.IntervalCount : 1;
        for (int k = 1; k <= files; ++k) s.ProcessIntersectionAddFile(ctx, k, false);
    }
    if (!ctx.Stopped()) {
        // What the pass before left in the threads' heaps goes back first, once a
        // pass: the later intervals' path buildings find what the first one freed.
        if (!firstPass && firstInterval) GiveBackFreedMemory(ctx);
        s.BuildAllPaths(ctx);
    }
    if (!ctx.Stopped()) s.WriteUpNodes(ctx);

    // The adjacency arrays serve only the connection analysis, ranking and path building above, so
    // they go back before the pass's model steps.
    pass.AdjacentNodes = blocks.DeAlloc(pass.AdjacentNodes);
    pass.AdjacentLinks = blocks.DeAlloc(pass.AdjacentLinks);
    pass.AdjacentRanks = blocks.DeAlloc(pass.AdjacentRanks);
    blocks.NodeLinkData(ctx.model);
    ReleaseZoneNodeIndex(ctx);
}

}  // namespace

// With a 7:30 start, 15-minute intervals, interval 4 and a report begin of 1, the minutes are 30 +
// 45 = 75, giving 7 + 1.25 and hour 8.
int IntervalStartHour(int clockStartHour, int clockStartMinute, int intervalMinutes, int currentInterval,
                      int reportIntervalBegin) {
    const double minutes =
        static_cast<double>(clockStartMinute) +
        static_cast<double>(intervalMinutes) * static_cast<double>(currentInterval - reportIntervalBegin);
    int hour = static_cast<int>(std::trunc(static_cast<double>(clockStartHour) + minutes / 60.0));
    // The hour wraps into 0..23: 60-minute intervals, a 0:00 start, interval 1 and a report begin
    // of 3 give -2, which becomes 22.
    hour %= 24;
    if (hour < 0) hour += 24;
    return hour;
}

void PreparePassWith(Context& ctx, const PassSteps& steps) { Prepare(ctx, steps, false); }
void PrepareIntervalPassWith(Context& ctx, const PassSteps& steps) { Prepare(ctx, steps, true); }
// The default step table is built afresh on each call; the With forms let a caller run the same
// preparation through other steps.
void PreparePass(Context& ctx) { PreparePassWith(ctx, PassSteps{}); }
void PrepareIntervalPass(Context& ctx) { PrepareIntervalPassWith(ctx, PassSteps{}); }

void ReleaseAddedTimes(Context& ctx) {
    const ParameterStore& p = ctx.params;
    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(p, c)) continue;
        for (std::size_t d = 0; d <= 1; ++d) {
            // Only slot 0 goes back, and only for classes in use and the kinds of times that
            // single-period preparation filled.
            if (p.AddETimes == 'Y') ReleaseSlot(ctx.model.LinkExtraTimes[static_cast<std::size_t>(c)][d][0]);
            if (p.AddCTimes == 'Y' || ctx.run.pass.QueueDelaysActive) {
                ReleaseSlot(ctx.model.LinkClockTimes[static_cast<std::size_t>(c)][d][0]);
            }
        }
    }
}

void ReleaseIntervalAddedTimes(Context& ctx) {
    // Every slot of every class goes back: the slot counts of the last interval
    // cover only part of the slots that earlier intervals filled.
    for (LinkTimeSlotTable* table : {&ctx.model.LinkExtraTimes, &ctx.model.LinkClockTimes}) {
        for (auto& byClass : *table) {
            for (auto& direction : byClass) {
                for (auto& slot : direction) ReleaseSlot(slot);
            }
        }
    }
}

}  // namespace kez
