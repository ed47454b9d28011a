// The volume-delay function of the loaded networks.
#include "assign/volume_delay.h"

#include <cmath>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/pass_count.h"

namespace kez {

namespace {

// Passenger-car equivalent of the direction's heavy vehicles by ClassHVAction.
double HeavyVehicleEquivalent(const Context& ctx, const DirectionLoad& load, double classOneVolume, double heavy) {
    // The network header's coefficient stands in as the equivalent when the direction has no pce
    // of its own.
    const double b = ctx.model.network.HeaderCoefficientB;
    const double e0 = load.pce != 0 ? load.pce : b;
    const double classPart = load.classPce * load.classVolume * load.classHVShare;
    // 'A' takes e0 outright. 'E' keeps a nonzero direction pce, else weights B over the class-one
    // heavies and the class's pce over its own heavies. 'F' weights e0 the same way. Example for
    // 'F': e0 2 with 900 class-one vehicles at 0.1 gives 180, the class part 3×100×0.5 gives 150,
    // heavy is 140, so the result is about 2.36.
    switch (ctx.params.ClassHVAction) {
        case 'A':
            return e0;
        case 'E':
            if (load.pce != 0) return load.pce;
            return heavy > 0 ? (b * classOneVolume * load.hvProportion + classPart) / heavy : b;
        case 'F':
            return heavy > 0 ? (e0 * classOneVolume * load.hvProportion + classPart) / heavy : 1.0;
        default:
            return load.pce;
    }
}

// The first pass's delay of the first lane group approaching on the link at its end
// node (only at a node of two or more lane groups).
void ApproachDelay(const Context& ctx, const DirectionLoad& load, double& delay, double& extra) {
    const auto& records = ctx.model.Intersections;
    // Nothing is set for a link or end node below 1 or an end node past the records. The first
    // lane group on the link wins, its delays divided by 60.
    if (load.link < 1 || load.endNode < 1 || static_cast<std::size_t>(load.endNode) >= records.size()) return;
    const IntersectionRecord* record = records[static_cast<std::size_t>(load.endNode)].get();
    if (record == nullptr || record->NumberApproaches < 2) return;
    for (int g = 1; g <= record->NumberApproaches; ++g) {
        const LaneGroupRecord& group = record->App[static_cast<std::size_t>(g)];
        if (group.Approach != load.link) continue;
        delay = group.Delay / 60;
        if (group.WholeDelay > 0) extra = (group.WholeDelay - group.Delay) / 60;
        return;
    }
}

// The volume-delay function of both writers. The loaded network smooths with the
// previous time and takes the approach delay on the first pass only; the update
// after averaging takes it on every pass and does not smooth.
double DirectionTime(Context& ctx, const TimingCall& call, const DirectionLoad& load, double& extraDelay,
                     bool averaged, int* excessive) {
    const ParameterStore& p = ctx.params;
    // A free-flow call zeroes both volumes, so flow is 0 and the time is the free-flow time plus
    // any approach delay.
    const double volume = call.freeFlow ? 0.0 : load.volume;
    const double base = call.freeFlow ? 0.0 : load.baseVolume;
    extraDelay = 0;
    double delay = 0;
    const double classOne = volume - load.classVolume;
    const double heavy = classOne * load.hvProportion + load.classVolume * load.classHVShare;
    const double e = HeavyVehicleEquivalent(ctx, load, classOne, heavy);
    const double share = volume > 0 ? heavy / volume : 0.0;
    // After averaging the approach delay is taken on every pass, otherwise only on the first pass.
    if (averaged || FirstPass(ctx)) ApproachDelay(ctx, load, delay, extraDelay);
    double capacity = load.capacity;
    // Each capacity addition applies only if it leaves capacity positive: 1000 with a change of
    // -1200 stays 1000.
    if (load.firstInterval <= call.interval && call.interval <= load.lastInterval &&
        ctx.model.network.CapacityChangePresent && ctx.run.DynamicRun && capacity > -load.capacityChange) {
        capacity += load.capacityChange;
    }
    if (capacity > -load.addedCapacity) capacity += load.addedCapacity;
    const double hourFactor = averaged && !ctx.run.DynamicRun
                                  ? 1.0
                                  : ctx.run.pass.IntervalHourFactors[static_cast<std::size_t>(call.interval)];
    // Heavy vehicles count e times, so a heavy share of 0.1 at e 2 scales the volume by 1.1.
    const double flow = volume * hourFactor * (share * (e - 1) + 1) +
                        base * p.BaseMultiplier * ((e - 1) * ctx.model.network.BaseHVProportion + 1);
    const double previous = load.previousTime != 0 ? load.previousTime : p.FreeSpeedMultiplier * load.freeFlowTime;
    if (flow <= 0) return load.freeFlowTime + delay;
    // A direction without capacity cannot be timed: it keeps its time.
    if (capacity <= 0) return load.previousTime;
    // k is the functional class plus 1 for the exponent and multiplier arrays, while the hour
    // class factors take the class itself.
    const auto k = static_cast<std::size_t>(call.functionalClass) + 1;
    // exp(x) is flow/capacity raised to the class exponent. Past 80 the ratio is reported as
    // excessive instead of overflowing.
    const double x = p.VCExponent[k] * std::log(flow / capacity);
    if (x > 80) {
        // "Excessive volume/capacity on a link!", "Link is"
        const int message = averaged ? 6 : 200;
        // With a pointer the message id is handed back and the run goes on. Without one the run
        // stops, naming the link.
        if (excessive != nullptr) {
            *excessive = message;
        } else {
            ShowNetworkFatalErrorById(ctx, static_cast<std::uint16_t>(message), 7, load.link);
        }
        return load.previousTime;
    }
    const double ratio = x < -80 ? 0.0 : std::exp(x);
    const double h = ctx.run.DynamicRun ? 1.0 : ctx.run.pass.VolHourClassFactors[k - 1];
    // Example: free-flow 10, ratio 1, multiplier 0.15, h 1 and no delay give 11.5. With StepSize
    // 0.5 and a previous time of 10, the loaded network gets 10.75.
    const double time = load.freeFlowTime + delay + h * p.VCMultiplier[k] * load.freeFlowTime * ratio;
    return averaged ? time : (1 - p.StepSize) * previous + p.StepSize * time;
}

}  // namespace

double LinkTravelTime(Context& ctx, const TimingCall& call, const DirectionLoad& load, double& extraDelay,
                      int* excessive) {
    return DirectionTime(ctx, call, load, extraDelay, false, excessive);
}

double AveragedLinkTime(Context& ctx, const TimingCall& call, const DirectionLoad& load, double& extraDelay,
                        int* excessive) {
    return DirectionTime(ctx, call, load, extraDelay, true, excessive);
}

void AddTimeRatioVolume(TimeRatioTable& table, double freeFlowTime, double timeAB, double volumeAB, double timeBA,
                        double volumeBA, int functionalClass) {
    if (freeFlowTime <= 0) return;
    const auto k = static_cast<std::size_t>(functionalClass);
    for (const auto& [time, volume] : {std::pair{timeAB, volumeAB}, std::pair{timeBA, volumeBA}}) {
        // Rows run from 10 to 100 by ten times time over free-flow time, so time 15 at free-flow
        // 10 adds 15×volume to row 15. A NaN ratio falls to row 10.
        double r = 10 * time / freeFlowTime;
        if (!(r >= 10)) r = 10;
        if (r > 100) r = 100;
        table[static_cast<std::size_t>(r)][k] += time * volume;
    }
}

}  // namespace kez
