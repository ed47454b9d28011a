// The intersection delay driver: hours, passes over the nodes, copies between the
// nodes and the scratch record, reports and left-turn penalties.
#include "intersections/intersection_delays.h"

#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/delay_keys.h"
#include "intersections/delay_methods.h"
#include "intersections/delay_reports.h"
#include "intersections/gap_acceptance.h"
#include "intersections/intersections_services.h"
#include "intersections/left_penalties.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/project_paths.h"
#include "model/network/network_lines.h"

namespace kez {

// ---- The per-call state ----

DelayCall::DelayCall(Context& context, int interval_, bool freeFlow_, int perturbation_)
    : ctx(context), interval(interval_), freeFlow(freeFlow_), perturbation(perturbation_) {
    auto& records = ctx.model.Intersections;
    if (records.empty()) records.resize(1);
    if (records[0] == nullptr) records[0] = std::make_unique<IntersectionRecord>();
    LaneGroupWork.resize(records.size());
}

IntersectionRecord& DelayCall::Scratch() const { return *ctx.model.Intersections[0]; }

double DelayCall::HourFraction(int hour) const {
    return ctx.model.HourFractions[static_cast<std::size_t>(hour)];
}

void DelayCall::SizeScratchArrays(int groups) {
    const auto size = static_cast<std::size_t>(groups) + 1;
    for (auto* a : {&SpeedChangeDelay, &LaneGroupDelay, &AllWayServiceTime, &MajorLeftCapacity, &MinorRightCapacity,
                    &MinorThroughCapacity, &MinorLeftCapacity}) {
        if (a->size() < size) a->resize(size);
    }
}

bool DelayCall::HasWorkBlock(int node) const {
    const auto i = static_cast<std::size_t>(node);
    return i < LaneGroupWork.size() && !LaneGroupWork[i].empty();
}

std::vector<LaneGroupWorkRecord>& DelayCall::WorkBlock(int node) { return LaneGroupWork[static_cast<std::size_t>(node)]; }

// ---- Speed-change delay ----

bool ComputeSpeedChangeDelays(DelayCall& call) {
    Context& ctx = call.ctx;
    if (!CheckSpeedChangeKeys(ctx)) return false;
    const ParameterStore& p = ctx.params;
    IntersectionRecord& r = call.Scratch();
    call.SizeScratchArrays(r.NumberApproaches);
    for (int i = 1; i <= r.NumberApproaches; ++i) {
        LaneGroupRecord& g = r.App[static_cast<std::size_t>(i)];
        if (g.Speed == 0) g.Speed = ctx.model.network.SystemSpeed;
        const double v = g.Speed * p.ActualSpeedMultiplier;
        const double hv = g.HVProportion;
        call.SpeedChangeDelay[static_cast<std::size_t>(i)] =
            ((1 - hv) * (v / p.AccelRate + v / p.DecelRate) + hv * (v / p.HVAccelRate + v / p.HVDecelRate)) / 2;
    }
    return true;
}

namespace {

// The nodes a worker takes at least when the records are prepared.
constexpr std::size_t kLeastPreparedNodes = 512;

// Lane-group slots a node's records need: its array, its approaches and lane groups.
int GroupSlots(const IntersectionRecord& r) {
    return std::max({static_cast<int>(r.App.size()) - 1, r.NumberApproaches, r.NumberLaneGroups});
}

void GrowGroups(IntersectionRecord& r, int count) {
    if (static_cast<int>(r.App.size()) < count + 1) r.App.resize(static_cast<std::size_t>(count) + 1);
}

void CopyGroupsIn(IntersectionRecord& scratch, const IntersectionRecord& node, int count) {
    GrowGroups(scratch, count);
    const int available = std::min(count, static_cast<int>(node.App.size()) - 1);
    std::copy(node.App.begin() + 1, node.App.begin() + 1 + available, scratch.App.begin() + 1);
}

// Whole lane groups go back, except that an approach keeps its own control code:
// every hour starts from the node's codes, whatever a method made of them.
void CopyGroupsBack(IntersectionRecord& node, const IntersectionRecord& scratch, int count) {
    GrowGroups(node, count);
    for (int k = 1; k <= count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const char own = node.App[i].Exclusive;
        node.App[i] = scratch.App[i];
        if (k <= node.NumberApproaches) node.App[i].Exclusive = own;
    }
}

class DelayDriver {
public:
    explicit DelayDriver(DelayCall& call)
        : call_(call), ctx_(call.ctx), p_(call.ctx.params), methods_(*call.ctx.delayMethods) {}

    // Work blocks, lane-group counts, signed approaches and zeroed delays of every
    // node with a record; false when the run was stopped meanwhile.
    bool PrepareNodes();
    // The same for one node.
    void PrepareNode(int node);
    // The four passes of one hour; false when the run stopped.
    bool AnalyseHour(int hour);

private:
    IntersectionRecord& Record(int node) { return *ctx_.model.Intersections[static_cast<std::size_t>(node)]; }
    bool Pending() {
        ctx_.host.ProcessPendingMessages();
        return !ctx_.Stopped();
    }
    // Speed-change delays, then the method (none for a letter without one).
    bool RunMethod(const IntersectionMethods::Method* method, int hour);
    static const IntersectionMethods::Method* Find(const std::map<char, IntersectionMethods::Method>& table,
                                                   char letter) {
        const auto it = table.find(letter);
        return it == table.end() || !it->second ? nullptr : &it->second;
    }
    // The method of `letter`; none when the table has no entry for it, which the
    // History names once in a run (the key, its value and the letters there are).
    const IntersectionMethods::Method* MethodOf(const std::map<char, IntersectionMethods::Method>& table,
                                                const char* key, char letter, const char* what);
    // Room for `count` work records at a node with a block.
    void GrowWorkBlock(int node, int count);

    bool SignalAndAllWayPass(int hour);
    bool SomeWayPass(int hour);
    bool NetworkPass(int hour);
    void SignalLines();

    DelayCall& call_;
    Context& ctx_;
    const ParameterStore& p_;
    const IntersectionMethods& methods_;
    std::vector<int> nodes_;  // nodes with a record, in increasing order
};

void DelayDriver::PrepareNode(int node) {
    IntersectionRecord& r = Record(node);
    GrowGroups(r, r.NumberApproaches);
    if (r.NumberApproaches > 1 && (r.CycleLength > 0 || p_.LeftTurnPenalties == 'Y')) {
        call_.WorkBlock(node).assign(static_cast<std::size_t>(std::max(2 * r.NumberApproaches, GroupSlots(r))) + 1,
                                     LaneGroupWorkRecord{});
    }
    r.NumberLaneGroups = r.NumberApproaches;
    r.SignTotal = 0;
    for (int k = 1; k <= r.NumberApproaches; ++k) {
        LaneGroupRecord& g = r.App[static_cast<std::size_t>(k)];
        if (IsSignedCode(g.Exclusive)) ++r.SignTotal;
        g.Delay = g.DelayL = g.DelayTR = g.WholeDelay = 0;
    }
}

bool DelayDriver::PrepareNodes() {
    auto& records = ctx_.model.Intersections;
    const WorkRanges ranges(records.size() - 1, NetworkWorkerCount(ctx_), kLeastPreparedNodes);
    if (ranges.Count() == 1) {
        for (std::size_t n = 1; n < records.size(); ++n) {
            if (records[n] == nullptr) continue;
            const int node = static_cast<int>(n);
            nodes_.push_back(node);
            if (!Pending()) return false;
            PrepareNode(node);
        }
        return true;
    }
    // Every node touches only its own record and work block: the workers take
    // ranges of nodes, and the nodes each range found are joined in node order.
    std::vector<std::vector<int>> found(static_cast<std::size_t>(ranges.Count()));
    const bool finished = RunRanges(ctx_, ranges.Count(), [&](int k) {
        std::vector<int>& nodes = found[static_cast<std::size_t>(k)];
        for (std::size_t n = ranges.First(k) + 1; n <= ranges.First(k + 1); ++n) {
            if (records[n] == nullptr) continue;
            if (ctx_.Stopped()) return;
            nodes.push_back(static_cast<int>(n));
            PrepareNode(static_cast<int>(n));
        }
    });
    if (!finished) return false;
    for (const std::vector<int>& nodes : found) nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
    return Pending();
}

const IntersectionMethods::Method* DelayDriver::MethodOf(const std::map<char, IntersectionMethods::Method>& table,
                                                         const char* key, char letter, const char* what) {
    const IntersectionMethods::Method* method = Find(table, letter);
    if (method != nullptr) return method;
    std::string letters;
    for (const auto& [l, m] : table) {
        if (!m) continue;
        if (!letters.empty()) letters += ", ";
        letters += l;
    }
    const bool printable = letter > ' ' && letter <= '~';
    AddReadingWarningOnce(ctx_, std::string(key) + " = \"" + (printable ? std::string(1, letter) : std::string()) +
                                 "\": no method has this letter (" + letters + "); " + what + " get no delay");
    return nullptr;
}

void DelayDriver::GrowWorkBlock(int node, int count) {
    auto& block = call_.WorkBlock(node);
    if (!block.empty() && static_cast<int>(block.size()) < count + 1) block.resize(static_cast<std::size_t>(count) + 1);
}

bool DelayDriver::RunMethod(const IntersectionMethods::Method* method, int hour) {
    if (!ComputeSpeedChangeDelays(call_)) return false;
    if (method != nullptr) (*method)(call_, hour, call_.freeFlow);
    return !ctx_.Stopped();
}

bool DelayDriver::AnalyseHour(int hour) {
    if (!SignalAndAllWayPass(hour) || !SomeWayPass(hour)) return false;
    if (p_.Signalized94 == kNetworkPassSignalMethod && !NetworkPass(hour)) return false;
    if (call_.filesOpen) SignalLines();
    return true;
}

// Pass 1: signalized nodes and nodes whose approaches are all signed.
bool DelayDriver::SignalAndAllWayPass(int hour) {
    IntersectionRecord& s = call_.Scratch();
    for (const int node : nodes_) {
        IntersectionRecord& r = Record(node);
        if (r.NumberApproaches < 2) continue;
        call_.CurrentNode = node;
        call_.SizeScratchArrays(GroupSlots(r));
        s.CycleLength = r.CycleLength;
        s.NumberApproaches = r.NumberApproaches;
        s.UnitExtension = r.UnitExtension;
        s.UnitExtensionL = r.UnitExtensionL;
        s.YellowTot = r.YellowTot;
        s.RedTot = r.RedTot;
        s.SignTotal = r.SignTotal;
        // A signal method sets the lane groups it leaves; until it does, the approaches.
        s.NumberLaneGroups = r.NumberApproaches;
        CopyGroupsIn(s, r, r.NumberApproaches);
        s.ComputedCycleLength = r.CycleLength;
        const bool allWay = r.SignTotal > 0 && r.SignTotal == r.NumberApproaches;
        bool ok = true;
        if (r.CycleLength > 0) {
            GrowWorkBlock(node, GroupSlots(r));
            ok = RunMethod(MethodOf(methods_.Signalized, "Signalized94", p_.Signalized94, "signalized intersections"),
                           hour);
        } else if (allWay) {
            ok = RunMethod(methods_.AllWay ? &methods_.AllWay : nullptr, hour);
        }
        r.ComputedCycleLength = s.ComputedCycleLength;
        if (!ok) return false;
        if (call_.filesOpen && s.SignTotal > 0 && s.CycleLength == 0 && s.SignTotal == s.NumberApproaches) {
            AppendAllWayLines(call_);
        }
        if (r.CycleLength > 0) {
            r.NumberLaneGroups = s.NumberLaneGroups;
            GrowWorkBlock(node, r.NumberLaneGroups);
            CopyGroupsBack(r, s, r.NumberLaneGroups);
        }
        if (allWay) CopyGroupsBack(r, s, r.NumberApproaches);
    }
    return true;
}

// Pass 2: unsignalized nodes with some, not all, approaches signed.
bool DelayDriver::SomeWayPass(int hour) {
    if (call_.AnalysedHourCount == 1) ShowStatusText(ctx_, "Calculating someway delay.");
    IntersectionRecord& s = call_.Scratch();
    const IntersectionMethods::Method* method = nullptr;
    bool looked = false;
    for (const int node : nodes_) {
        IntersectionRecord& r = Record(node);
        if (r.CycleLength != 0 || r.NumberApproaches < 2) continue;
        call_.CurrentNode = node;
        if (!Pending()) return false;
        if (r.SignTotal <= 0 || r.SignTotal >= r.NumberApproaches) continue;
        if (!looked) {
            method = MethodOf(methods_.SomeWay, "Someway94", p_.Someway94, "intersections with some approaches signed");
            looked = true;
        }
        call_.SizeScratchArrays(GroupSlots(r));
        s.MinimumCapacity = r.MinimumCapacity;
        s.NumberApproaches = r.NumberApproaches;
        CopyGroupsIn(s, r, r.NumberApproaches);
        if (!RunMethod(method, hour)) return false;
        CopyGroupsBack(r, s, r.NumberApproaches);
        if (call_.filesOpen) AppendSomeWayLines(call_);
    }
    return true;
}

// Pass 3: the network pass of the signal method that takes one.
bool DelayDriver::NetworkPass(int hour) {
    if (call_.AnalysedHourCount == 1) ShowStatusText(ctx_, "Calculating signalized delay.");
    IntersectionRecord& s = call_.Scratch();
    const IntersectionMethods::Method* method = methods_.SignalNetworkPass ? &methods_.SignalNetworkPass : nullptr;
    for (const int node : nodes_) {
        IntersectionRecord& r = Record(node);
        if (!(r.CycleLength > 0) || r.NumberApproaches < 2) continue;
        call_.CurrentNode = node;
        if (!Pending()) return false;
        call_.SizeScratchArrays(GroupSlots(r));
        s.CycleLength = r.CycleLength;
        s.NumberApproaches = r.NumberApproaches;
        s.NumberLaneGroups = r.NumberLaneGroups;
        s.UnitExtension = r.UnitExtension;
        CopyGroupsIn(s, r, r.NumberLaneGroups);
        if (!RunMethod(method, hour)) return false;
        CopyGroupsBack(r, s, r.NumberLaneGroups);
    }
    return true;
}

// Pass 4: the signal report lines.
void DelayDriver::SignalLines() {
    for (const int node : nodes_) {
        const IntersectionRecord& r = Record(node);
        if (r.CycleLength > 0 && r.NumberApproaches > 1) AppendSignalLines(call_, node, r);
    }
}

void StoreAllWayWaitHours(DelayCall& call) {
    const ParameterStore& p = call.ctx.params;
    constexpr double kSecondsPerHour = 3600;
    call.waits = AllWayWaitHours{p.UnitWait / kSecondsPerHour,     p.SRightWaitH / kSecondsPerHour,
                                 p.SLeftWaitH / kSecondsPerHour,   p.SLaneWaitH / kSecondsPerHour,
                                 p.OppLaneWait1H / kSecondsPerHour, p.OppLaneWait2H / kSecondsPerHour,
                                 p.CAddUnitSH / kSecondsPerHour,   p.CAddUnitEH / kSecondsPerHour,
                                 p.CAddUnit2H / kSecondsPerHour,   p.CAddUnit3H / kSecondsPerHour,
                                 p.OSRightWaitH / kSecondsPerHour, p.OSLeftWaitH / kSecondsPerHour,
                                 p.MoveUpBaseH / kSecondsPerHour,  p.MoveUpLaneH / kSecondsPerHour};
}

}  // namespace

void ComputeIntersectionDelays(Context& ctx, int interval, bool freeFlow, int perturbation) {
    ShowStatus(ctx, 148);  // "Computing intersection delays."
    DelayCall call(ctx, interval, freeFlow, perturbation);
    const auto& fractions = ctx.model.HourFractions;
    const auto hours = static_cast<int>(std::count_if(fractions.begin(), fractions.end(), [](double f) { return f > 0; }));
    call.AnalysedHourCount = ctx.run.DynamicRun ? 1 : hours;
    if (call.AnalysedHourCount == 0) {
        // "No hours for delay calculations!": the hour fractions the run used, as it wrote
        // them, and the period they weigh.
        ShowFatalError(ctx, LoadMessage(ctx, 149),
                       FileDetail(ProjectFilePath(ctx, "VolHour.txt"), 0,
                                  "every hour fraction is 0 (lines 2-25, from VolHourU.txt or VolHour.txt as "
                                  "given or as computed from the hour rates); the period is " +
                                      NetworkPeriodText(ctx)),
                       0);
        return;
    }
    call.reportFlag = ctx.params.DelayInfo == 'Y' && call.Ordinary();
    // Only the ordinary call tells the run whether the report files exist.
    if (call.Ordinary()) ctx.model.DelayDetailsWritten = false;
    if (ctx.Stopped()) return;
    if (call.AnalysedHourCount == 1 && call.reportFlag) {
        if (!OpenDelayReports(call)) return;
        ctx.model.DelayDetailsWritten = true;
    }
    StoreAllWayWaitHours(call);

    DelayDriver driver(call);
    bool ok = driver.PrepareNodes();
    if (ok) ShowStatusText(ctx, "Calculating intersection delay.");
    for (int hour = 0; ok && hour < 24; ++hour) {
        if (fractions[static_cast<std::size_t>(hour)] > 0) ok = driver.AnalyseHour(hour);
    }
    if (!ok) {
        CloseDelayReports(call);
        return;
    }
    ShowStatusText(ctx, "Finished intersection delay.");
    if (ctx.params.LeftTurnPenalties == 'Y' && !freeFlow) {
        // A perturbed network moves the left-turn delays as the ordinary one does,
        // but the penalty file stays the ordinary call's.
        if ((call.Ordinary() && !ReadLeftTurnTargets(call)) || !MoveLeftDelaysToPenalties(call, call.Ordinary())) {
            CloseDelayReports(call);
            return;
        }
    }
    CloseDelayReports(call);
}

}  // namespace kez
