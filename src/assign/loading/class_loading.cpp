// The all-or-nothing loading of one vehicle class on the path trees of the pass:
// the driver (AssignClass). It reads the files the workers share, runs the loading
// workers (class_loading_worker.cpp; loading worker k reads the origins and trees
// that path worker k wrote) and sums their tables. Volumes are summed in fixed
// point, so that the class volumes do not depend on which worker loaded which
// origin; the record lines are written by origin in ascending order.
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "assign/assign_services.h"
#include "assign/loading/class_loading_readers.h"
#include "assign/loading/class_loading_worker.h"
#include "assign/loading/loading_state.h"
#include "assign/loading/record_spill.h"
#include "assign/turning_movements.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/pass_count.h"
#include "model/progress.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/run_workers.h"
#include "model/tables/add_files_text.h"
#include "model/tables/fixed_volume.h"
#include "model/tables/label_tag.h"
#include "model/tables/labelled_table.h"
#include "model/tables/work_file_fields.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/text_reader.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

using namespace class_loading;

std::string IntervalName(const Context& ctx, const std::string& stem, const std::string& ext) {
    return stem + (ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string()) + ext;
}

// The position of each link in a record file's list (1-based; 0: not listed).
// A select link missing from the list takes the last position.
std::vector<int> ListPositions(const std::vector<int>& list, int links, bool lastWhenMissing) {
    std::vector<int> position(At(links + 1), lastWhenMissing ? static_cast<int>(list.size()) : 0);
    for (std::size_t g = list.size(); g-- > 0;) {
        if (list[g] >= 1 && list[g] <= links) position[At(list[g])] = static_cast<int>(g) + 1;
    }
    return position;
}

// "SprdVols.txt": per loading node used, the trips produced, attracted and kept
// inside. Class 1 first gives the previous file the work name "WorkSprd.txt";
// later classes only rewrite it, so the averaged state survives them.
void WriteSpreadVolumes(Context& ctx, const LoadJob& job, const std::vector<WorkerResult>& results) {
    const std::string name = ReportsFolder(ctx) + IntervalName(ctx, "SprdVols", ".txt");
    if (job.vehicleClass == 1 && ctx.files.Exists(name)) {
        const std::string work = ReportsFolder(ctx) + IntervalName(ctx, "WorkSprd", ".txt");
        if (!ctx.outputs.Rename(name, work)) throw WriteFailure(work, "Cannot write file!", errno);
    }
    std::string out;
    for (int v = 1; v <= job.nodes; ++v) {
        bool used = false;
        FixedVolume sums[3];
        for (const WorkerResult& r : results) {
            if (At(v) >= r.used.size()) continue;
            used = used || r.used[At(v)] != 0;
            const std::vector<FixedVolume>* parts[3] = {&r.produced, &r.attracted, &r.internal};
            for (int i = 0; i < 3; ++i) {
                if (!sums[i].Add((*parts[i])[At(v)])) {
                    ShowFatalError(ctx, "Link volume out of range!", "Node", v);
                    return;
                }
            }
        }
        if (!used) continue;
        AppendInt(out, v);
        for (const FixedVolume& sum : sums) {
            out += '\t';
            AppendReal(out, sum.Vehicles());
        }
        out += "\r\n";
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, name);
}

// Opens the record file; at the first pass it is rewritten with its head.
void OpenRecordFile(Context& ctx, RecordFile& file, const std::string& path, bool later,
                    std::vector<int>& list, const std::vector<int>& listed) {
    file.Close();
    file.Open(ctx.outputs, ctx.files.Resolve(path), later);
    if (later) return;
    list = listed;
    std::string head;
    AppendRecordHead(head, list);
    file.Write(head);
}

int LastClassInUse(const ParameterStore& p) {
    for (int c = 10; c >= 2; --c) {
        if (p.ClassList[At(c)] != '-') return c;
    }
    return 1;
}

void CloseRecordFiles(Context& ctx) {
    ctx.loading->SelectFile.Close();
    ctx.loading->GroundFile.Close();
}

// The workers' record lines of the origins before `end`, origin by origin in
// ascending order.
void WriteRecords(Context& ctx, std::vector<WorkerResult>& results, int end) {
    LoadingState& loading = *ctx.loading;
    std::string select, ground;
    for (;;) {
        int best = -1, bestOrigin = 0;
        for (std::size_t w = 0; w < results.size(); ++w) {
            int origin = 0;
            if (results[w].records && results[w].records->NextBlock(origin) && (best < 0 || origin < bestOrigin)) {
                best = static_cast<int>(w);
                bestOrigin = origin;
            }
        }
        if (best < 0 || bestOrigin >= end) return;
        results[At(best)].records->TakeBlock(select, ground);
        if (!select.empty() && loading.SelectFile.IsOpen()) loading.SelectFile.Write(select);
        if (!ground.empty() && loading.GroundFile.IsOpen()) loading.GroundFile.Write(ground);
    }
}

// Links a worker sums (or looks up) at least, and nodes whose approaches it sums.
constexpr std::size_t kLeastSummedLinks = 32;
constexpr std::size_t kLeastSummedNodes = 32;

// Where a sum of the workers' slabs first leaves the range, in the order the
// sums are taken: table, slice, worker, index (table INT_MAX: nowhere).
struct SlabOverflow {
    int table = std::numeric_limits<int>::max(), slice = 0, worker = 0;
    std::size_t index = 0;
    auto Order() const { return std::tie(table, slice, worker, index); }
};

// Adds the workers' slabs into the class tables (class, select-zone and
// select-link volumes): each range of links adds the slabs of its links worker
// by worker into the first worker's slab on a worker, then the slices before the
// first overflow (in the order of SlabOverflow) go into the tables, as if the
// sums were taken slice by slice on one thread and the first overflow had ended
// them.
void SumSlabs(Context& ctx, LoadJob& job, std::vector<WorkerResult>& results) {
    PassState& pass = ctx.run.pass;
    struct Table {
        SliceTable WorkerResult::*member;
        ClassVolumeBlocks* ab;
        ClassVolumeBlocks* ba;
    };
    std::vector<Table> tables = {{&WorkerResult::volumes, &pass.ClassVolumesAB, &pass.ClassVolumesBA}};
    if (job.selectZones) tables.push_back({&WorkerResult::selectZone, &pass.SelectZoneVolumesAB, &pass.SelectZoneVolumesBA});
    if (job.selectLinks) tables.push_back({&WorkerResult::selectLink, &pass.SelectLinkVolumesAB, &pass.SelectLinkVolumesBA});
    const int tableCount = static_cast<int>(tables.size());
    const auto slabsOf = [&](int t, int s) {
        std::vector<FixedVolume*> slabs;
        for (WorkerResult& r : results) {
            if (FixedVolume* slab = (r.*(tables[At(t)].member)).Slab(s)) slabs.push_back(slab);
        }
        return slabs;
    };
    const WorkRanges ranges(At(job.links + 1), NetworkWorkerCount(ctx), kLeastSummedLinks);
    std::vector<SlabOverflow> overflows(At(ranges.Count()));
    RunRanges(ctx, ranges.Count(), [&](int k) {
        const std::size_t first = 2 * ranges.First(k), last = 2 * ranges.First(k + 1);
        for (int t = 0; t < tableCount; ++t) {
            for (int s = 1; s <= job.intervals; ++s) {
                const std::vector<FixedVolume*> slabs = slabsOf(t, s);
                for (std::size_t w = 1; w < slabs.size(); ++w) {
                    for (std::size_t i = first; i < last; ++i) {
                        if (!slabs[0][i].Add(slabs[w][i])) {
                            overflows[At(k)] = {t, s, static_cast<int>(w), i};
                            return;
                        }
                    }
                }
            }
        }
    });
    const SlabOverflow overflow = *std::min_element(overflows.begin(), overflows.end(),
                                                    [](const SlabOverflow& a, const SlabOverflow& b) { return a.Order() < b.Order(); });
    // The sums go into the tables on this thread: a conversion and an add a link direction.
    const int c = job.vehicleClass;
    for (int t = 0; t < tableCount; ++t) {
        for (int s = 1; s <= job.intervals; ++s) {
            if (std::tie(t, s) >= std::tie(overflow.table, overflow.slice)) break;
            const std::vector<FixedVolume*> slabs = slabsOf(t, s);
            if (slabs.empty()) continue;
            const FixedVolume* total = slabs[0];
            double* volumesAB = (*tables[At(t)].ab)[At(c)][At(s)];
            double* volumesBA = (*tables[At(t)].ba)[At(c)][At(s)];
            for (int l = 1; l <= job.links; ++l) {
                if (volumesAB != nullptr) volumesAB[l] += total[2 * At(l)].Vehicles();
                if (volumesBA != nullptr) volumesBA[l] += total[2 * At(l) + 1].Vehicles();
            }
        }
    }
    if (overflow.table != std::numeric_limits<int>::max()) throw VolumeOverflow{static_cast<int>(overflow.index / 2)};
}

// Adds the workers' tables into the class tables, the turn table and the approaches.
void SumWorkers(Context& ctx, LoadJob& job, std::vector<WorkerResult>& results) {
    SumSlabs(ctx, job, results);
    const int c = job.vehicleClass;
    LoadingState& loading = *ctx.loading;
    for (int s = 1; s <= job.intervals && At(s) < loading.TurnVolumes.size(); ++s) {
        for (WorkerResult& r : results) {
            if (At(s) >= r.turns.size()) continue;
            for (const auto& [key, volume] : r.turns[At(s)]) {
                const TurnKey turn{static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFFu), c};
                if (!loading.TurnVolumes[At(s)][turn].Add(volume)) throw VolumeOverflow{turn.SecondLink};
            }
        }
    }
    // The approaches: node ranges on the workers; the first overflow in node order is reported.
    const LeftsArray& nodes = ctx.model.NodeApproaches;
    const std::size_t n = At(job.intervals);
    const WorkRanges ranges(std::min(nodes.size(), loading.ApproachSlot.size()), NetworkWorkerCount(ctx),
                            kLeastSummedNodes);
    std::vector<std::optional<int>> overflows(At(ranges.Count()));
    RunRanges(ctx, ranges.Count(), [&](int k) {
        for (std::size_t node = std::max<std::size_t>(ranges.First(k), 1); node < ranges.First(k + 1); ++node) {
            const int slot = loading.ApproachSlot[node];
            if (slot < 0 || nodes[node] == nullptr) continue;
            LeftRecord& record = *nodes[node];
            for (int a = 1; a <= record.ApproachCount; ++a) {
                ApproachRecord& app = record.App[At(a)];
                std::vector<double>* targets[3] = {&app.Left, &app.RightTurn, &app.Through};
                for (std::size_t kind = 0; kind < 3; ++kind) {
                    for (std::size_t s = 0; s < n; ++s) {
                        FixedVolume total;
                        for (const WorkerResult& r : results) {
                            const std::size_t i = (At(slot + a - 1) * 3 + kind) * n + s;
                            if (i < r.approaches.size() && !total.Add(r.approaches[i])) {
                                overflows[At(k)] = app.ApproachList;
                                return;
                            }
                        }
                        if (s < targets[kind]->size()) (*targets[kind])[s] += total.Vehicles();
                    }
                }
            }
        }
    });
    for (const std::optional<int>& link : overflows) {
        if (link) throw VolumeOverflow{*link};
    }
}

void LoadClass(Context& ctx, int vehicleClass, LoadJob& job) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    LoadingState& loading = *ctx.loading;
    const int interval = run.CurrentInterval;
    const int last = LastClassInUse(p);

    // The user's counts and direction splits (or, with the switches off, the
    // removal of what an earlier conversion left).
    ConvertUserCountFiles(ctx);
    if (ctx.Stopped()) return;

    job.vehicleClass = vehicleClass;
    job.intervals = run.IntervalCount;
    job.currentInterval = interval;
    job.laterPass = FirstPass(ctx) ? 0 : 1;
    job.smear = run.DynamicRun && p.SmearVolumes == 'Y';
    job.micro = p.AddMTrips == 'Y';
    job.select = p.Select == 'Y';
    job.selectLinks = ctx.model.network.SelectLinksPresent;
    job.selectZones = run.SelectZonesPresent;
    job.ground = p.TableRefine != 'N' && (p.RefineClass == 1 || p.RefineClass == vehicleClass);
    job.ignoreOD = p.IgnoreOD;
    job.spread = p.ZoneSpread == 'Y';

    ReadTreeHeader(ctx, job);
    std::vector<std::uint8_t> tags;
    ReadLinkTags(ctx, tags);
    if (std::uint8_t* shared = run.pass.LinkTagCodes) std::copy(tags.begin(), tags.end(), shared);
    job.tags = tags.data();
    if (p.TableRefine != 'N') ReadGroundFlags(ctx, job);
    else job.counted.clear();
    if (job.spread) ReadZoneLoadingNodes(ctx, job);
    if (ctx.Stopped()) return;

    if (vehicleClass == 1) {
        const bool later = job.laterPass == 1;
        if (p.TableRefine != 'N') {
            std::vector<int> listed;
            for (int l = 1; l <= job.links; ++l) {
                bool any = false;
                for (int k = 1; k <= job.intervals && !any; ++k) any = job.Counted(l, k, 0) || job.Counted(l, k, 1);
                if (any) listed.push_back(l);
            }
            OpenRecordFile(ctx, loading.GroundFile, TempFolder(ctx) + IntervalName(ctx, "Ground", ".tmp"), later,
                           loading.GroundLinkList, listed);
        }
        if (!ctx.Stopped() && p.Select == 'Y') {
            std::vector<int> listed;
            for (int l = 1; l <= job.links; ++l) {
                if (IsSelectTag(tags[At(l)])) listed.push_back(l);
            }
            OpenRecordFile(ctx, loading.SelectFile, ReportsFolder(ctx) + IntervalName(ctx, "Select", ".txt"), later,
                           loading.SelectLinkList, listed);
        }
    }
    if (job.spread) {
        job.selectPosition = ListPositions(loading.SelectLinkList, job.links, true);
        job.groundPosition = ListPositions(loading.GroundLinkList, job.links, false);
    }
    if (interval == 1 && vehicleClass == 1) {
        ReadTurns(ctx);
        loading.TurnVolumes.assign(At(run.IntervalCount + 1), TurnTable());
        if (ctx.Stopped()) return;
    }

    job.approachAtA.assign(At(job.links + 1), 0);
    job.approachAtB.assign(At(job.links + 1), 0);
    job.crossingKinds.assign(At(std::max(loading.ApproachSlots, 0)) * LoadJob::kCrossStride, -1);
    if (!loading.ApproachSlot.empty()) {
        // One call of the workers: range k looks up its links' approaches and takes
        // the crossing kinds of its nodes (each node fills its own slots).
        const LeftsArray& approaches = ctx.model.NodeApproaches;
        const std::size_t nodeCount = std::min(approaches.size(), loading.ApproachSlot.size());
        const WorkRanges ranges(At(job.links + 1), NetworkWorkerCount(ctx), kLeastSummedLinks);
        const WorkRanges nodeRanges(nodeCount, ranges.Count() - 1, 1);
        RunRanges(ctx, ranges.Count(), [&](int k) {
            for (std::size_t l = std::max<std::size_t>(ranges.First(k), 1); l < ranges.First(k + 1); ++l) {
                job.approachAtA[l] = FindApproach(ctx, static_cast<int>(l), job.endA[l]);
                job.approachAtB[l] = FindApproach(ctx, static_cast<int>(l), job.endB[l]);
            }
            if (k >= nodeRanges.Count()) return;
            for (std::size_t n = std::max<std::size_t>(nodeRanges.First(k), 1); n < nodeRanges.First(k + 1); ++n) {
                const int slot = loading.ApproachSlot[n];
                if (slot < 0 || approaches[n] == nullptr) continue;
                const LeftRecord& r = *approaches[n];
                for (int a = 1; a <= r.ApproachCount; ++a) {
                    for (int b = 1; b <= r.ApproachCount && At(b) < LoadJob::kCrossStride; ++b) {
                        const std::size_t at = At(slot + a - 1) * LoadJob::kCrossStride + At(b);
                        if (at < job.crossingKinds.size()) {
                            job.crossingKinds[at] = static_cast<std::int8_t>(CrossingVolume(r.App[At(a)].ApproachCross[At(b)]));
                        }
                    }
                }
            }
        });
    }

    // The workers share the path workers' origins in turn, in ascending order.
    const int workers = std::clamp(run.ThreadCount, 0, 64);
    ReadOriginLists(ctx, job, workers);
    job.loadingWorkers = workers + 1;
    std::vector<WorkerResult> results(At(workers + 1));
    for (int k = 0; k <= workers; ++k) {
        results[At(k)].records = std::make_unique<RecordSpill>(ctx.outputs, [&ctx, k] {
            return ctx.files.Resolve(TempFolder(ctx), "LoadRecords" + std::to_string(k) + ".tmp");
        });
    }
    // ProgressDone runs on from the trees and the classes before: the bar shows the whole run.
    RunWorkers(ctx, workers, [&job, &results](int k) { RunWorker(job, results[At(k)], k); });
    if (job.failed) ShowFatalError(ctx, job.failureText, job.failureDetail, job.failureNumber);

    // Sums and records of what was loaded, also when a worker failed or the run was stopped.
    try {
        SumWorkers(ctx, job, results);
        WriteRecords(ctx, results, job.failed ? job.failureOrigin.load() : std::numeric_limits<int>::max());
    } catch (const VolumeOverflow& e) {
        ShowFatalError(ctx, "Link volume out of range!", LoadMessage(ctx, 7), e.link);
    }
    for (WorkerResult& r : results) r.records->Discard();

    if (vehicleClass == last && p.Intermediate == 'N') {
        for (int k = 0; k <= workers; ++k) {
            const WorkerFiles names = FilesOf(ctx, k, vehicleClass);
            for (const std::string* f : {&names.origins, &names.trees, &names.slices, &names.smears}) {
                if (ctx.files.Exists(*f)) ctx.outputs.Remove(*f);
            }
        }
    }
    if (ctx.Stopped()) return;
    if (vehicleClass == 1 && p.AddBase == 'Y') AddBaseVolumes(ctx);
    if (vehicleClass == last && interval == run.IntervalCount) WriteMovementFiles(ctx);
    if (interval == run.IntervalCount && p.TurnMove == 'Y') WriteTurnMoveFiles(ctx, vehicleClass);
    if (job.spread) WriteSpreadVolumes(ctx, job, results);
}

}  // namespace

RecordFile::~RecordFile() {
    if (file_ != nullptr) outputs_->CloseStream(file_);
}

void RecordFile::Open(OutputFiles& outputs, const std::string& path, bool append) {
    Close();
    path_ = path;
    failed_ = false;
    file_ = outputs.OpenStream(path, append ? OutputFiles::Stream::Append : OutputFiles::Stream::Write);
    outputs_ = &outputs;
    if (file_ == nullptr) throw WriteFailure(path, "Cannot write file!", errno);
}

void RecordFile::Write(std::string_view text) {
    if (file_ == nullptr || failed_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failed_ = true;
        throw WriteFailure(path_, "Cannot write file!", errno);
    }
}

void RecordFile::Close() {
    if (file_ == nullptr) return;
    const bool bad = std::ferror(file_) != 0;
    errno = 0;
    const bool closed = outputs_->CloseStream(file_) == 0;
    const int error = errno;
    file_ = nullptr;
    // A failed write was reported when it failed; its file is closed without a second report.
    if (failed_) return;
    if (bad || !closed) throw WriteFailure(path_, "Cannot write file!", error);
}

void AssignClass(Context& ctx, int VehicleClass) {
    if (ctx.Stopped()) {
        // Stopped between classes: the record files of the interval close now.
        GuardStep(ctx, [&] { CloseRecordFiles(ctx); });
        return;
    }
    const ParameterStore& p = ctx.params;
    LoadJob job(ctx);
    GuardStep(ctx, [&] { LoadClass(ctx, VehicleClass, job); });
    // The record files close after the last class, or at once when the run stops.
    const int last = LastClassInUse(p);
    if (VehicleClass == last || ctx.Stopped()) GuardStep(ctx, [&] { CloseRecordFiles(ctx); });
    if (VehicleClass == last && p.Intermediate == 'N') {
        const std::string head = TempFolder(ctx) + "LkHead.tmp";
        if (ctx.files.Exists(head)) ctx.outputs.Remove(head);
    }
    if (VehicleClass == last && ctx.run.CurrentInterval == ctx.run.IntervalCount) {
        ctx.loading->TurnVolumes.clear();
    }
}

}  // namespace kez
