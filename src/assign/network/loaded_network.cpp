// The loaded-network writer: the order of work of one call, the work files it
// reads, the perturbation factors, the header and the node section.
#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "assign/assign_services.h"
#include "assign/averaging/averaging_networks.h"
#include "assign/averaging/hour_factors.h"
#include "assign/averaging/movement_averaging.h"
#include "assign/loading/heavy_vehicles.h"
#include "assign/network/loaded_network_state.h"
#include "assign/network/loaded_network_writer.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/pass_count.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/work_file_fields.h"

namespace kez {

int PerturbationDigit(int pattern, int position) {
    static constexpr int kPlace[4] = {27, 9, 3, 1};
    return (pattern - 1) / kPlace[position] % 3;
}

std::string LoadedNetworkFileName(const Context& ctx, int interval, bool freeFlow, int perturbation) {
    std::string name = freeFlow ? "OutputFreeFlow" : "Output";
    if (!freeFlow && perturbation > 0) name += std::to_string(perturbation) + "Perturb";
    if (ctx.run.DynamicRun) name += std::to_string(interval);
    return ReportsFolder(ctx) + name + ".dta";
}

void CreateLoadedNetwork(Context& ctx, int Interval, bool FreeFlow, int Perturbation) {
    if (ctx.Stopped()) return;
    LoadedNetworkWriter(ctx, Interval, FreeFlow, Perturbation).Run();
}

LoadedNetworkWriter::LoadedNetworkWriter(Context& ctx, int interval, bool freeFlow, int perturbation,
                                         AveragingFrame* averaging)
    : ctx_(ctx),
      interval_(interval),
      freeFlow_(freeFlow),
      perturbation_(perturbation),
      averaging_(averaging),
      links_(std::max(ctx.model.network.LinkCount, 0)),
      copy_(ctx) {
    copy_.UseWorkers();
}

bool LoadedNetworkWriter::Clear() const { return !ctx_.Stopped() && copy_.Ok(); }

void LoadedNetworkWriter::SizeArrays() {
    const auto size = static_cast<std::size_t>(links_ + 1);
    ModelState& m = ctx_.model;
    for (auto* a : {&m.LinkHVPce, &m.LinkHVShare, &m.LinkClassVolume}) {
        for (auto& direction : *a) direction.assign(size, 0.0);
    }
    for (auto& c : counts_) c.assign(size, 0.0);
    weights_.assign(size, 1.0);
    split_.assign(size, false);
    // Perturbed calls start every factor at 0 and fill them from the pattern.
    for (auto& f : factors_) f.assign(size, perturbation_ > 0 ? 0.0 : 1.0);
}

// Lines that begin with a link number, then (with `withInteger`) an integer, then a
// real, to the file's end; `use` takes each line's numbers and answers false for a
// value it refuses. A missing file is read as empty unless `required`.
bool LoadedNetworkWriter::ReadLinkLines(const std::string& name, bool required, bool withInteger,
                                        const std::function<bool(std::size_t link, int n, double x)>& use) {
    WorkFileLines file(ctx_);
    if (!file.Open(TempFolder(ctx_) + name, required)) return !ctx_.Stopped();
    FieldLine line;
    while (file.Next(line)) {
        int link = 0;
        int n = 0;
        double x = 0;
        if (!line.Int(link) || (withInteger && !line.Int(n)) || !line.Real(x) || link < 1 || link > links_ ||
            !use(static_cast<std::size_t>(link), n, x)) {
            return file.Fail();
        }
    }
    return true;
}

// Ground counts: link, direction (0 A to B, otherwise B to A), count.
bool LoadedNetworkWriter::ReadCounts() {
    return ReadLinkLines("grdcount" + std::to_string(interval_) + ".tmp", false, true, [&](std::size_t l, int d, double x) {
        counts_[d == 0 ? 0 : 1][l] = x;
        return true;
    });
}

// Link weights of the counts: link, weight.
bool LoadedNetworkWriter::ReadWeights() {
    if (ctx_.params.UniformLinkWeights != 'N') return true;
    return ReadLinkLines("GrdWeight.tmp", true, false, [&](std::size_t l, int, double x) {
        weights_[l] = x;
        return true;
    });
}

// Added capacities of the interval: link, direction, amount; summed.
bool LoadedNetworkWriter::ReadCapacityChanges() {
    if (!ctx_.run.DynamicRun || ctx_.params.AddCapacity != 'Y') return true;
    for (auto& a : changes_.AddedCapacity) a.assign(static_cast<std::size_t>(links_ + 1), 0.0);
    return ReadLinkLines("CapChange" + std::to_string(interval_) + ".tmp", false, true,
                         [&](std::size_t l, int d, double x) {
                             changes_.AddedCapacity[d == 0 ? 0 : 1][l] += x;
                             return true;
                         });
}

// Green changes of the interval: link, kind 0..3, the new green (-1 none).
bool LoadedNetworkWriter::ReadGreenChanges() {
    if (!ctx_.run.DynamicRun || ctx_.params.AddTiming != 'Y') return true;
    for (auto& g : changes_.GreenChange) g.assign(static_cast<std::size_t>(links_ + 1), -1.0);
    return ReadLinkLines("TimeChange" + std::to_string(interval_) + ".tmp", false, true,
                         [&](std::size_t l, int kind, double x) {
                             if (kind < 0 || kind > 3) return false;
                             changes_.GreenChange[static_cast<std::size_t>(kind)][l] = x;
                             return true;
                         });
}

// Lane group g of every intersection takes the pattern's digit at position g mod 4
// for its approach direction (and its volumes); every other link direction the digit
// perturbation mod 3. Digit 0 is the factor 1, 1 is 1 + PerturbFraction, 2 is
// 1 - PerturbFraction.
void LoadedNetworkWriter::SetPerturbationFactors() {
    if (perturbation_ <= 0) return;
    const double fraction = ctx_.params.PerturbFraction;
    const double byDigit[3] = {1.0, 1.0 + fraction, 1.0 - fraction};
    for (std::size_t node = 1; node < ctx_.model.Intersections.size(); ++node) {
        IntersectionRecord* record = ctx_.model.Intersections[node].get();
        if (record == nullptr) continue;
        for (int g = 1; g <= record->NumberApproaches; ++g) {
            LaneGroupRecord& group = record->App[static_cast<std::size_t>(g)];
            const double factor = byDigit[PerturbationDigit(perturbation_, g % 4)];
            if (group.Approach >= 1 && group.Approach <= links_) {
                factors_[group.AToB == 0 ? 0 : 1][static_cast<std::size_t>(group.Approach)] = factor;
            }
            group.Left *= factor;
            group.Through *= factor;
            group.Right *= factor;
        }
    }
    const double other = byDigit[perturbation_ % 3];
    for (auto& direction : factors_) {
        for (std::size_t l = 1; l < direction.size(); ++l) {
            if (direction[l] == 0) direction[l] = other;
        }
    }
}

void LoadedNetworkWriter::CopyHeader() {
    NetworkHeader header;
    if (!copy_.CopyHeader(header)) return;
    NetworkState& net = ctx_.model.network;
    scale_ = header.Scale();
    net.SystemSpeed = header.value[6];
    net.HighwayStartHour = header.value[9];
    net.HighwayEndHour = header.value[10];
    net.BaseHVProportion = net.LinkClassExtended ? header.value[11] : 0.0;
    net.HeaderCoefficientB = net.LinkClassExtended ? header.value[12] : 1.0;
}

double LoadedNetworkWriter::ZoneTrips(int zone) const {
    if (averaging_ != nullptr) return averaging_->AverageZone(zone);
    const std::vector<double>& trips = ctx_.model.loadedDemand.IntrazonalTrips;
    const auto z = static_cast<std::size_t>(zone);
    return z < trips.size() ? trips[z] : 0.0;
}

namespace {

// The update after averaging also counts the zones of the averaged network
// (centroids, types 2 and 6, and externals, type 5): the rows and columns of the
// averaged trip tables that the period table adds up.
bool IsAveragedZone(int number, int type) { return number >= 1 && (type == 2 || type == 5 || type == 6); }

}  // namespace

bool LoadedNetworkWriter::CopyNodes() {
    int& averagedZones = ctx_.model.odRows.AveragedZoneCount;
    if (averaging_ != nullptr) averagedZones = 0;
    int zone = 0;
    // The workers copy the records up to a zone past the most allowed, which the copy below stops at.
    const bool copied = copy_.CopyNodesOnWorkers(
        [this](const NodeRecordLine& r) { return ZoneTripsValue(ctx_.model.network, r); },
        [&](const NodeRecordLine& r, double& trips) {
            const bool isZone = IsZoneRecord(r);
            if (isZone && zone >= kMaxZones) return false;
            if (averaging_ != nullptr && IsAveragedZone(r.number, r.type)) ++averagedZones;
            if (isZone) trips = ZoneTrips(++zone);
            return true;
        });
    if (!copied) return false;
    NodeRecordLine r;
    while (copy_.NextNode(r)) {
        if (averaging_ != nullptr && IsAveragedZone(r.number, r.type)) ++averagedZones;
        const bool isZone = IsZoneRecord(r);
        if (isZone && ++zone > kMaxZones) {
            ShowFatalErrorById(ctx_, 268, 53, kMaxZones);  // "Too many centroids and externals!"
            return false;
        }
        // Zone records (types 2 and 6) get their intrazonal trips where ZoneTripsValue says.
        const int at = ZoneTripsValue(ctx_.model.network, r);
        copy_.CopyLines(at == 0 ? r.valueCount + 1LL : at);  // the label and the values before the trips
        if (at > 0) {
            (void)copy_.TakeLine();
            copy_.WriteLongReal(ZoneTrips(zone));
            copy_.CopyLines(r.valueCount - at);
        }
    }
    return Clear();
}

void LoadedNetworkWriter::Run() {
    LoadedNetworkState& state = *ctx_.loadedNetwork;
    NetworkWriterServices& services = state.services;
    // 1. Totals and arrays of the call.
    if (Ordinary()) services.ClearEmissions(ctx_);
    ctx_.model.countRanges = CountRangeStatistics{};
    SizeArrays();
    // 2-6. The work files of counts, weights, split links and interval changes.
    services.ReadSplitLinks(ctx_, split_, interval_);
    if (ctx_.Stopped() || !ReadCounts() || !ReadWeights() || !ReadCapacityChanges() || !ReadGreenChanges()) {
        Finish();
        return;
    }
    // 7-10. Class shares, intersection records, perturbation, heavy-vehicle blend. The
    // network update takes the shares from the averaged class volumes.
    if (averaging_ != nullptr) {
        ComputeLinkClassShares(ctx_, averaging_->classVolumes);
    } else {
        ComputeLinkClassShares(ctx_, interval_);
    }
    // The main update blends the movement files once; every update builds its
    // intersection records from the averaged movements.
    if (averaging_ != nullptr && Ordinary() && !AverageMovementFiles(ctx_, interval_, averaging_->w)) {
        Finish();
        return;
    }
    if (!BuildIntersectionRecords(ctx_, interval_, changes_, movementData_) || !ReadComplexIntersections(ctx_) ||
        !ReadCycleFile(ctx_)) {
        Finish();
        return;
    }
    SetPerturbationFactors();
    BlendLaneGroupHVShares(ctx_, interval_);
    // 11. Hour-averaging factors.
    if (!ctx_.Stopped() && averaging_ != nullptr) {
        ReadAveragingVolHour(ctx_);
    } else if (!ctx_.Stopped()) {
        SetHourAveragingFactors(ctx_, movementData_);
    }
    if (ctx_.Stopped()) {
        Finish();
        return;
    }
    // 12-13. The networks, and the header.
    const std::string target = LoadedNetworkFileName(ctx_, interval_, freeFlow_, perturbation_);
    const std::string& source = averaging_ != nullptr ? averaging_->files[0] : ctx_.model.network.NetworkFileName;
    const std::string sourcePath = ctx_.files.Resolve(source);
    const std::string targetPath = ctx_.files.Resolve(target);
    std::string_view held;
    const bool passText = PassNetworkText(ctx_, sourcePath, held);
    const bool forAveraging =
        averaging_ == nullptr && !held.empty() && !FirstPass(ctx_) && ctx_.run.IntervalCount <= 1;
    // The averaging of a later single-period pass copies the pass's network again
    // (this call's source) soon after it: the lines of the text found here serve
    // that copy as well, instead of being found anew. The averaging takes them, so
    // that they stand under no later step.
    KeptNetworkLines& keptLines = ctx_.model.network.NetworkFileLines;
    if (passText && (forAveraging || averaging_ != nullptr)) {
        copy_.ShareLines(keptLines, forAveraging);
    } else if (averaging_ != nullptr) {
        keptLines = {};
    }
    const bool opened = passText ? copy_.OpenShared(held, sourcePath, targetPath) : copy_.Open(sourcePath, targetPath);
    // The averaging of a later pass reads the network this call writes, and the next
    // pass opens as its own the last network a pass writes (the update after the
    // averaging, the loaded network on the first pass): they get the text in memory
    // as well. An interval run keeps only its first interval's update, the network
    // the next pass opens first, so that no interval's paths run beside a kept text;
    // its averaging, which comes after every interval's loading, reads the loaded
    // networks from their files, so that it never holds one text per interval.
    DropWorkText(ctx_, targetPath);
    keptOutput_.clear();
    const bool forNextPass =
        !PassesDone(ctx_) && (averaging_ != nullptr ? interval_ <= 1 : FirstPass(ctx_) && !ctx_.run.DynamicRun);
    const bool keep = opened && Ordinary() && (forAveraging || forNextPass);
    if (keep) {
        const std::size_t size = copy_.SourceBytes();
        keptOutput_.reserve(size + size / 8);
        copy_.KeepTarget(&keptOutput_);
    }
    if (!opened) {
        Finish();
        return;
    }
    CopyHeader();
    // The records are written with room for their volumes past every value read.
    copy_.LengthenLoadedLinks(ctx_.model.network);
    // 14. Intersection delays on the first pass, and on every update after averaging.
    if (Clear() && (averaging_ != nullptr || FirstPass(ctx_))) {
        services.ComputeIntersectionDelays(ctx_, interval_, freeFlow_, perturbation_);
    }
    // 15-16. Nodes, links and the rest.
    if (Clear()) {
        // "Saving new OUTPUT.DTA." or "Creating OUTPUT.DTA."
        ShowStatus(ctx_, averaging_ != nullptr ? 11 : 210);
        if (averaging_ != nullptr && Ordinary()) {
            averaging_->squaredChange = 0;
            averaging_->directions = 0;
        }
        if (CopyNodes() && CopyLinks()) copy_.CopyRest();
    }
    // 17. Close; the ordinary call reports. A copy that a stop cut short is not left behind.
    if (ctx_.Stopped()) copy_.Abandon();
    const bool copied = copy_.Close() && !ctx_.Stopped();
    copy_.KeepTarget(nullptr);
    if (keep && copied) HoldWrittenText(ctx_, targetPath, std::move(keptOutput_));
    std::string().swap(keptOutput_);
    // The file the detail names is the one whose close failed.
    std::string uncounted;
    if (!groundVolumes_.Close()) {
        uncounted = NotWritten(groundVolumes_.Path(), errno);
    } else if (!bidirectVolumes_.Close()) {
        uncounted = NotWritten(bidirectVolumes_.Path(), errno);
    }
    const bool counted = uncounted.empty();
    if (copied && !counted) ShowFatalError(ctx_, "Cannot write file!", uncounted, 0);
    if (copied && counted && linkVolumes_.IsOpen() && !linkVolumes_.Close()) {
        ShowFatalError(ctx_, "Cannot write file!", NotWritten(linkVolumes_.Path(), errno), 0);
    }
    if (copied && counted && Ordinary()) {
        if (ctx_.params.VHTClasses == 'Y') services.WriteTimeRatioReport(ctx_, ratios_, interval_);
        for (std::size_t c = 0; c < minutes_.size(); ++c) minutes_[c] += ctx_.run.pass.ClockTimeDifferences[c];
        services.WriteMOEReport(ctx_, distance_, minutes_, connectorDistance_, connectorMinutes_, interval_);
        services.WriteLinkRMSE(ctx_, interval_);
        if (averaging_ != nullptr && !ctx_.Stopped()) FinishUpdate();
    }
    // 18.
    Finish();
}

// The main update after averaging: the labelled volume list takes its name again,
// and the RMS change of the link volumes goes to IntervalRMSChange and the History.
void LoadedNetworkWriter::FinishUpdate() {
    AveragingFrame& frame = *averaging_;
    if (!linkVolumesName_.empty()) {
        const std::string list = ctx_.files.Resolve(linkVolumesName_);
        if (!ctx_.outputs.Rename(linkVolumes_.Path(), list)) {
            ShowFatalError(ctx_, LoadMessage(ctx_, 3), linkVolumes_.Path(), 0);  // "Cannot find "
            return;
        }
    }
    const double rms =
        frame.directions > 0 ? std::sqrt(frame.squaredChange / static_cast<double>(frame.directions)) : 0.0;
    ctx_.model.IntervalRMSChange[static_cast<std::size_t>(frame.interval)] = rms;
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", rms);
    AddHistoryLine(ctx_, "RMS change from previous iteration: " + std::string(text));
}

void LoadedNetworkWriter::Finish() {
    copy_.Close();
    groundVolumes_.Close();
    bidirectVolumes_.Close();
    if (linkVolumes_.IsOpen()) linkVolumes_.Discard();
    DisposeIntersections(ctx_);
    ModelState& m = ctx_.model;
    for (auto* a : {&m.LinkHVPce, &m.LinkHVShare, &m.LinkClassVolume}) {
        for (auto& direction : *a) std::vector<double>().swap(direction);
    }
}

}  // namespace kez
