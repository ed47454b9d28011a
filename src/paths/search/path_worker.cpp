// Path worker: origins, trees and the per-worker files.
#include "paths/search/path_worker.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/progress.h"
#include "model/text/text_format.h"
#include "paths/path_state.h"
#include "paths/search/path_files.h"
#include "paths/search/path_search.h"
#include "paths/search/result_network.h"
#include "platform/text_reader.h"
#include "reports/reports_services.h"

namespace kez {

namespace {

// Turns an int index into the size_t the vectors take; every array here is indexed by zone, node
// or label number as given.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Positions of each worker's four per-node count vectors in spreadCounts; the order is SpreadOut,
// SpreadIn, UnreachableOut, UnreachableIn.
enum Spread { kSpreadOut, kSpreadIn, kUnreachableOut, kUnreachableIn };

// One worker's share of a class's path building. It takes origins from the shared to-do list,
// builds their trees in the slot's search, and appends each origin's lines and tree records to the
// buffers of its eleven files. The buffers are committed after every origin (and after every
// loading-node tree in zone-spread mode), and the files are closed at the end of Run.
class Worker {
public:
    // The search comes from the slot and is reused if one exists. Files are bound to fixed
    // positions 0..10 of kept.files, and Files() lists them in the same order, so the two must
    // change together.
    Worker(PathClassJob& job, int k, PathWorkerKept& kept)
        : job_(job),
          ctx_(job.ctx),
          p_(job.ctx.params),
          net_(job.ctx.model.network),
          k_(k),
          search_(SearchOf(kept, job.network)),
          pathThread_(kept.files[0]),
          hTimes_(kept.files[1]),
          cTimes_(kept.files[2]),
          skims_(kept.files[3]),
          slices_(kept.files[4]),
          smears_(kept.files[5]),
          spreadTimes_(kept.files[6]),
          spreadClock_(kept.files[7]),
          spreadDistances_(kept.files[8]),
          distance_(kept.files[9]),
          highDis_(kept.files[10]) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // The slot's files are left closed: a worker stopped by a failure leaves
    // what it wrote, unchecked, as a file destroyed open does.
    ~Worker() {
        for (PathOutput* f : Files()) f->Abandon();
    }

    // Run fills the 1-based arrays, then walks every origin number. Each origin is built only by
    // the worker that clears its to-do entry.
    void Run() {
        OpenFiles();
        const int zones = net_.CentroidCount;
        // Has zones + 1 entries so that zone d sits at index d; index 0 is never read.
        times_.assign(At(zones + 1), 0.0);
        clocks_.assign(At(zones + 1), 0.0);
        distances_.assign(At(zones + 1), 0.0);
        PathState& paths = *ctx_.paths;
        for (int o = 1; o <= zones; ++o) {
            bool claimed = false;
            {
                std::lock_guard<std::mutex> lock(ctx_.run.ThreadLock);
                // Once the run is stopped, clearing the whole list under the lock makes this and
                // every other worker skip its remaining origins. Each worker still reaches
                // CloseAll.
                if (ctx_.Stopped()) std::fill(paths.OriginToDo.begin(), paths.OriginToDo.end(), 0);
                // Testing and clearing the entry under the same lock gives each origin to exactly
                // one worker. StatusZone is the number ShowProgress displays.
                if (paths.OriginToDo[At(o)] != 0) {
                    paths.OriginToDo[At(o)] = 0;
                    paths.StatusZone.store(o, std::memory_order_relaxed);
                    claimed = true;
                }
            }
            if (!claimed) continue;
            // The PathThread file lists, one per line, the origins this worker built.
            AppendDecimal(pathThread_.Buffer(), o);
            pathThread_.Buffer() += "\r\n";
            // Only this origin's claimant writes its entry, so no lock is needed.
            job_.originErrors[At(o)] = job_.centroidMode ? CentroidOrigin(o) : SpreadOrigin(o);
            CommitAll();
            // One unit per origin's trees; worker 0, the window's thread, shows the bar.
            AdvanceProgress(ctx_, 1, k_ == 0);
        }
        // Each worker writes only its own index of these counts.
        job_.settled[At(k_)] = search_.SettledLabels();
        job_.relaxations[At(k_)] = search_.Relaxations();
        CloseAll();
    }

private:
    // The slot's PathSearch is constructed once in the optional. Later classes point the same
    // object at their network with Use, so its arrays keep their storage.
    static PathSearch& SearchOf(PathWorkerKept& kept, const PathNetwork& network) {
        if (kept.search) {
            kept.search->Use(network);
        } else {
            kept.search.emplace(network);
        }
        return *kept.search;
    }

    // The name is the stem, the worker number, the class part, the interval number only when
    // withInterval and the run is dynamic, then the extension. For example, "HTimes", worker 2,
    // class part "X", ".tmp" gives "HTimes2X.tmp".
    std::string PartName(const std::string& stem, const std::string& classPart, const std::string& ext,
                         bool withInterval) const {
        std::string name = stem + std::to_string(k_) + classPart;
        if (withInterval && ctx_.run.DynamicRun) name += std::to_string(ctx_.run.CurrentInterval);
        return name + ext;
    }

    // Only the file's own entry in the folder's listing is brought up to date: a
    // whole folder let go would be listed again by the next worker's open, one at
    // a time under the listings' lock. The worker's own files of the temporary
    // folder, rewritten every pass, are written over in place; those of the reports
    // folder, which the conversion list offers, are written from their start, so that
    // a stopped run never leaves one with the end of an earlier text behind its own.
    void Open(PathOutput& file, const std::string& folder, const std::string& name, Overwrite how) {
        const std::string path = ctx_.files.Resolve(folder, name);
        file.Open(ctx_.outputs, path, how);
    }
    // Files of the temporary folder are written over in place.
    void OpenWork(PathOutput& file, const std::string& folder, const std::string& name) {
        Open(file, folder, name, Overwrite::InPlace);
    }

    // Six files are always opened. The others open only when their parameters call for them, and
    // the IsOpen tests elsewhere decide from that whether their lines are written.
    void OpenFiles() {
        const int c = job_.vehicleClass;
        const std::string part = ClassPart(ctx_, c);
        const std::string dashed = ClassPartDashed(ctx_, c);
        const std::string temp = TempFolder(ctx_);
        const std::string reports = ReportsFolder(ctx_);
        const bool intervals = ctx_.run.DynamicRun;
        const int ci = ctx_.run.CurrentInterval;
        OpenWork(pathThread_, temp, PartName("PathThread", dashed, ".tmp", true));
        OpenWork(hTimes_, temp, PartName("HTimes", part, ".tmp", false));
        OpenWork(cTimes_, temp, PartName("CTimes", part, ".tmp", false));
        OpenWork(skims_, temp, PartName("Skims", part, ".tmp", false));
        OpenWork(slices_, temp, PartName("Slices", part, ".tmp", false));
        OpenWork(smears_, temp, PartName("Smears", part, ".tmp", false));
        // The smears file is opened regardless, but it gets records only when this is set.
        smearsFilled_ = intervals && p_.SmearVolumes == 'Y';
        // The three node-spread files are opened together, and WriteNodeSpread is called on
        // spreadTimes_ being open alone. They are opened only in a run without intervals, or in
        // the transit interval.
        if (p_.SpreadNodeTimes == 'Y' && (!intervals || ci == p_.TransitInterval)) {
            OpenWork(spreadTimes_, temp, PartName("NodeSpreadTimes", part, ".tmp", false));
            OpenWork(spreadClock_, temp, PartName("NodeSpreadClock", part, ".tmp", false));
            OpenWork(spreadDistances_, temp, PartName("NodeSpreadDistances", part, ".tmp", false));
        }
        // In a run with intervals, distances are written up to and including the transit interval.
        if (p_.TripDistance == 'Y' && (!intervals || ci <= p_.TransitInterval)) {
            Open(distance_, reports, PartName("Distance", part, ".txt", false), Overwrite::Afresh);
        }
        if (p_.Disutilities == 'Y') Open(highDis_, reports, PartName("HighDis", dashed, ".bin", true), Overwrite::Afresh);
    }

    std::array<PathOutput*, 11> Files() {
        return {&pathThread_, &hTimes_, &cTimes_,         &skims_,           &slices_,  &smears_,
                &spreadTimes_, &spreadClock_, &spreadDistances_, &distance_, &highDis_};
    }
    // Files left closed by OpenFiles are skipped.
    void CommitAll() {
        for (PathOutput* f : Files()) {
            if (f->IsOpen()) f->Commit();
        }
    }
    void CloseAll() {
        for (PathOutput* f : Files()) f->Close();
    }

    void ShowProgress() {
        // Only worker 0 shows status text.
        if (k_ != 0) return;
        std::string text = LoadMessage(ctx_, 253);  // "Path building for Centroid "
        text += std::to_string(ctx_.paths->StatusZone.load(std::memory_order_relaxed));
        text += ", Class ";
        // Class 1 is shown as '1'; any other class is shown as its character in ClassList.
        text += job_.vehicleClass == 1 ? '1' : p_.ClassList[At(job_.vehicleClass)];
        text += ", Interval ";
        text += std::to_string(ctx_.run.CurrentInterval);
        ShowStatusText(ctx_, text);
    }

    double IntrazonalTime(int zone) const {
        // ZoneIntrazonalTime is indexed by zone - 1; a zone past its end gets 0.
        const auto i = At(zone - 1);
        return i < net_.ZoneIntrazonalTime.size() ? net_.ZoneIntrazonalTime[i] : 0.0;
    }

    // ---- Centroid mode ----

    double CentroidOrigin(int o) {
        // Centroid mode builds one tree from the zone's centroid node.
        const int root = net_.ZoneNodeIndex[At(o - 1)];
        ShowProgress();
        const double error = search_.BuildRootTree(root);
        // A seedNeighbour of 0 means no Result.dta. The file is written here while this origin's
        // tree is still in the search.
        if (job_.seedNeighbour != 0 && job_.seedNeighbour == root) {
            WriteResultNetwork(ctx_, search_, o, IntrazonalTime(o));
        }
        const int zones = net_.CentroidCount;
        for (int d = 1; d <= zones; ++d) {
            times_[At(d)] = search_.ZoneTime(d);
            clocks_[At(d)] = search_.ZoneClock(d);
            distances_[At(d)] = search_.ZoneDistance(d);
        }
        // The diagonal takes the intrazonal time for both times and clocks, and a distance of 0.
        times_[At(o)] = clocks_[At(o)] = IntrazonalTime(o);
        distances_[At(o)] = 0;
        WriteZoneLines(o, true);
        // Passing 0 means no node is forced to "not reached", since nodes are numbered from 1.
        WriteTreeRecords(0);
        return error;
    }

    // ---- Zone-spread mode ----

    double SpreadOrigin(int o) {
        // Cleared because Accumulate only adds to them over the trees of the origin's loading
        // nodes.
        std::fill(times_.begin(), times_.end(), 0.0);
        std::fill(clocks_.begin(), clocks_.end(), 0.0);
        std::fill(distances_.begin(), distances_.end(), 0.0);
        const NodeRecord& centroid = net_.NetworkNodes[At(net_.ZoneNodeIndex[At(o - 1)])];
        double error = 0;
        // Zone-spread mode builds one tree per loading node, in the 1-based IntersectionList, and
        // weights it by that node's ZoneSplit.
        for (int i = 1; i <= centroid.NumberIntersections; ++i) {
            const int root = centroid.IntersectionList[At(i)];
            const double share = centroid.ZoneSplit[At(i)];
            ShowProgress();
            // Only the last tree's error is returned.
            error = search_.BuildRootTree(root);
            Accumulate(root, share);
            if (spreadTimes_.IsOpen()) WriteNodeSpread(o, root);
            WriteTreeRecords(root);
            // Committing after each tree keeps the buffers from holding all of an origin's tree
            // records at once.
            CommitAll();
        }
        // Only the times are forced; clocks and distances keep the accumulated diagonal.
        if (p_.ForceGivenIntrazonals == 'Y') times_[At(o)] = IntrazonalTime(o);
        WriteZoneLines(o, false);
        return error;
    }

    // For each destination zone and each of its loading nodes l, the weight is w = rootShare × l's
    // split, and w × (time to l + root's ProdTime + l's AttrTime) is added. For example, rootShare
    // 0.5 and split 0.4 give w 0.2; with a time of 10, ProdTime 1 and AttrTime 2, this adds 2.6.
    void Accumulate(int root, double rootShare) {
        const bool withDistance = p_.TripDistance == 'Y';
        const NodeRecord& r = net_.NetworkNodes[At(root)];
        for (int d = 1; d <= net_.CentroidCount; ++d) {
            const NodeRecord& zone = net_.NetworkNodes[At(net_.ZoneNodeIndex[At(d - 1)])];
            for (int j = 1; j <= zone.NumberIntersections; ++j) {
                const int l = zone.IntersectionList[At(j)];
                const double w = rootShare * zone.ZoneSplit[At(j)];
                // The negated test also skips zero, negative and NaN weights.
                if (!(w > 0)) continue;
                const NodeRecord& loading = net_.NetworkNodes[At(l)];
                if (l == root) {
                    // The same loading node serves both zones: an estimate from the zone's area.
                    const double pixels = std::sqrt(zone.PixelCount[At(j)]);
                    // Example: PixelCount 400 gives pixels 20. With Scale 10 and SystemSpeed 30,
                    // 20·45/300 = 3 minutes before ProdTime and AttrTime. The distance term is
                    // 0.75·20/10 = 1.5, each times w.
                    const double t = w * (pixels * 45 / (net_.Scale * net_.SystemSpeed) + r.ProdTime + loading.AttrTime);
                    times_[At(d)] += t;
                    clocks_[At(d)] += t;
                    if (withDistance) distances_[At(d)] += w * 0.75 * pixels / net_.Scale;
                } else {
                    times_[At(d)] += w * (search_.NodeTime(l) + r.ProdTime + loading.AttrTime);
                    clocks_[At(d)] += w * (search_.NodeClock(l) + r.ProdTime + loading.AttrTime);
                    if (withDistance) distances_[At(d)] += w * search_.NodeDistance(l);
                }
            }
        }
    }

    // Writes a head line "origin root" to the three spread files. Each destination zone then gets
    // a line with its number and loading-node count, followed by one value per loading node,
    // capped at kUnreachableSkim and written in hundredths. The same loop tallies this worker's
    // per-node spread counts.
    void WriteNodeSpread(int o, int root) {
        const bool withDistance = p_.TripDistance == 'Y';
        std::array<std::vector<int>, 4>& counts = job_.spreadCounts[At(k_)];
        std::string head = std::to_string(o) + " " + std::to_string(root) + "\r\n";
        spreadTimes_.Buffer() += head;
        spreadClock_.Buffer() += head;
        spreadDistances_.Buffer() += head;
        const bool rootWeighted = net_.NetworkNodes[At(root)].AreaWeight > 0;
        for (int d = 1; d <= net_.CentroidCount; ++d) {
            const NodeRecord& zone = net_.NetworkNodes[At(net_.ZoneNodeIndex[At(d - 1)])];
            std::string lead = std::to_string(d) + " " + std::to_string(zone.NumberIntersections);
            spreadTimes_.Buffer() += lead;
            spreadClock_.Buffer() += lead;
            spreadDistances_.Buffer() += lead;
            for (int j = 1; j <= zone.NumberIntersections; ++j) {
                const int l = zone.IntersectionList[At(j)];
                spreadTimes_.Buffer() += ' ' + FormatHundredths(std::min(search_.NodeTime(l), kUnreachableSkim));
                spreadClock_.Buffer() += ' ' + FormatHundredths(std::min(search_.NodeClock(l), kUnreachableSkim));
                if (withDistance) {
                    spreadDistances_.Buffer() +=
                        ' ' + FormatHundredths(std::min(search_.NodeDistance(l), kUnreachableSkim));
                }
                const bool loadWeighted = net_.NetworkNodes[At(l)].AreaWeight > 0;
                // The test uses the uncapped time, so only times above the cap count as
                // unreachable.
                const bool unreachable = search_.NodeTime(l) > kUnreachableSkim;
                if (loadWeighted) {
                    // In-counts go to the loading node of the destination zone.
                    ++counts[kSpreadIn][At(l)];
                    if (unreachable) ++counts[kUnreachableIn][At(l)];
                }
                if (rootWeighted) {
                    // Out-counts go to the root, once for every loading node of every zone that
                    // this root's tree reaches or not.
                    ++counts[kSpreadOut][At(root)];
                    if (unreachable) ++counts[kUnreachableOut][At(root)];
                }
            }
            spreadTimes_.Buffer() += "\r\n";
            spreadClock_.Buffer() += "\r\n";
            spreadDistances_.Buffer() += "\r\n";
        }
    }

    // ---- The origin's lines ----

    // One "HTimes" or "CTimes" line; a negative time is a fatal error (the line is still written).
    // With `kept`, the minutes also go to kept[1..zones].
    void TimeLine(PathOutput& file, int o, const std::vector<double>& values, bool centroidMode,
                  std::int16_t* kept = nullptr) {
        std::string& out = file.Buffer();
        AppendDecimal(out, o);
        bool negative = false;
        bool fit = true;
        for (int d = 1; d <= net_.CentroidCount; ++d) {
            // SkimMinutes is given the mode, so the same value may round differently in the two
            // modes.
            const std::int64_t minutes = SkimMinutes(values[At(d)], centroidMode);
            negative = negative || minutes < 0;
            out += ' ';
            AppendDecimal(out, minutes);
            if (kept != nullptr) {
                // The range is checked before the narrowing cast. The row is indexed 1..zones,
                // like the arrays.
                fit = fit && minutes >= std::numeric_limits<std::int16_t>::min() &&
                      minutes <= std::numeric_limits<std::int16_t>::max();
                kept[d] = static_cast<std::int16_t>(minutes);
            }
        }
        // Only ever set to false, so a single origin that does not fit marks the whole class.
        if (!fit) job_.timesFit.store(false, std::memory_order_relaxed);
        out += "\r\n";
        // The test runs after the line end, so the offending line is complete in the file.
        if (negative) ShowFatalErrorById(ctx_, 247, 248, o);  // "Negative Travel Time Detected", "Origin zone is"
    }

    void WriteZoneLines(int o, bool centroidMode) {
        const int zones = net_.CentroidCount;
        // The disutility row is made from times_ before TimeLine reads them; neither changes them.
        if (highDis_.IsOpen()) AppendDisutilityRow(highDis_.Buffer(), times_, zones);
        TimeLine(hTimes_, o, times_, centroidMode, job_.times != nullptr ? job_.times->Row(o) : nullptr);
        TimeLine(cTimes_, o, clocks_, centroidMode);
        if (distance_.IsOpen()) {
            std::string& out = distance_.Buffer();
            // start marks where this origin's fields begin, so the views below hold only its row.
            const std::size_t start = out.size();
            for (int d = 1; d <= zones; ++d) AppendDistanceField(out, distances_[At(d)], centroidMode);
            // The view is used only before the line end is appended, since appending may move the
            // buffer.
            const std::string_view row(out.data() + start, out.size() - start);
            if (!job_.distanceRows.empty()) job_.distanceRows[At(o)].assign(row);
            if (job_.distances != nullptr) KeepDistances(row, job_.distances->Row(o));
            out += "\r\n";
            // A fresh view is taken after the append and includes the CR LF.
            if (job_.distanceTable != nullptr) job_.distanceTable->Put(o, std::string_view(out).substr(start));
        }
    }

    // The values of the row's 10-character fields, each read as the table's reader reads it.
    void KeepDistances(std::string_view row, float* kept) {
        const int zones = net_.CentroidCount;
        for (int d = 1; d <= zones; ++d) {
            // Field d starts at (d - 1) × the width. With width 10, zone 3 reads characters 20 to
            // 29.
            std::string_view field = row.substr(At(d - 1) * kDistanceFieldWidth, kDistanceFieldWidth);
            while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
            double value = 0;
            // At the first field that does not read as a number, the flag drops and the rest of
            // the row is left as it was.
            if (!ParseReal(field, value)) {
                job_.distancesParsed.store(false, std::memory_order_relaxed);
                return;
            }
            kept[d] = static_cast<float>(value);
        }
    }

    // ---- Tree records ----

    // The tree's "Skims", "Slices" and "Smears" records, formatted in place at the
    // end of the files' buffers; the root of a zone-spread tree (spreadRoot) is
    // written as not reached.
    void WriteTreeRecords(int spreadRoot) {
        const int links = net_.LinksRead;
        const bool intervals = ctx_.run.DynamicRun;
        const int ci = ctx_.run.CurrentInterval;
        const int intervalCount = ctx_.run.IntervalCount;
        // Two labels per link, numbered 2 .. 2·links + 1.
        const std::size_t labels = At(2 * links);
        std::string& skims = skims_.Buffer();
        std::string& slices = slices_.Buffer();
        const std::size_t skimsAt = skims.size();
        // Three bytes per label record plus three per node record. For example, 100 links and 50
        // nodes append (200 + 50)·3 = 750 bytes.
        skims.resize(skimsAt + (labels + At(net_.NodesRead)) * 3);
        char* skim = skims.data() + skimsAt;
        const std::size_t slicesAt = slices.size();
        slices.resize(slicesAt + labels);
        char* slice = slices.data() + slicesAt;
        if (!intervals) {
            // Without intervals, the search fills the label records and slices itself. skim is
            // moved past them so the node records follow.
            search_.PlainLabelRecords(links, skim, slice, kNoPredecessor, kUnreachableSkim);
            skim += labels * 3;
        } else {
            std::string& smears = smears_.Buffer();
            const std::size_t smearsAt = smears.size();
            // The smears buffer grows, one byte per label, only when smears are filled.
            if (smearsFilled_) smears.resize(smearsAt + labels);
            char* smear = smearsFilled_ ? smears.data() + smearsAt : nullptr;
            for (int label = 2; label < 2 * links + 2; ++label) {
                const int previous = search_.PreviousLink(label);
                // A label with no previous link is written as kNoPredecessor.
                skim = PutRecord3(skim, previous == 0 ? kNoPredecessor : static_cast<std::uint32_t>(previous));
                int s = ci + search_.FirstInterval(label);
                // The slice is the current interval plus the label's first-interval offset, or 0
                // past the last interval. For example, interval 2, offset 3 and 4 intervals give 5
                // > 4, so 0 is written.
                if (s > intervalCount) s = 0;
                *slice++ = static_cast<char>(s);
                if (smear != nullptr) {
                    // How far into its interval, in percent, the link is entered.
                    const double x =
                        p_.IntervalMinutes > 0 ? search_.FirstIntervalTime(label) / p_.IntervalMinutes : 0.0;
                    *smear++ = static_cast<char>(RoundHalfEven((x - std::trunc(x)) * 100));
                }
            }
        }
        for (int node = 1; node <= net_.NodesRead; ++node) {
            // Node records follow all the label records; a spread tree's root is written as 0.
            const int arrival = node == spreadRoot ? 0 : search_.NodeArrivalLink(node);
            skim = PutRecord3(skim, static_cast<std::uint32_t>(arrival));
        }
    }

    PathClassJob& job_;
    Context& ctx_;
    const ParameterStore& p_;
    const NetworkState& net_;
    const int k_;
    PathSearch& search_;
    std::vector<double> times_, clocks_, distances_;
    bool smearsFilled_ = false;
    PathOutput &pathThread_, &hTimes_, &cTimes_, &skims_, &slices_, &smears_;
    PathOutput &spreadTimes_, &spreadClock_, &spreadDistances_, &distance_, &highDis_;
};

}  // namespace

void PathWorker(PathClassJob& job, int worker) {
    Context& ctx = job.ctx;
    // Only the first failure's text and file are kept, under the job's lock. Every failure stops
    // the run, so the other workers clear their to-do lists and finish.
    auto fail = [&](const std::string& text, const std::string& file) {
        {
            std::lock_guard<std::mutex> lock(job.failureLock);
            if (!job.failed) {
                job.failed = true;
                job.failureText = text;
                job.failureFile = file;
            }
        }
        ctx.StopRun();
    };
    try {
        std::unique_ptr<PathWorkerKept> own;
        PathWorkerKept* kept = nullptr;
        // The job's slot for this worker is used when one exists. Otherwise a slot of its own is
        // made and dropped on return.
        if (job.kept != nullptr && At(worker) < job.kept->size()) kept = (*job.kept)[At(worker)].get();
        if (kept == nullptr) {
            own = std::make_unique<PathWorkerKept>();
            kept = own.get();
        }
        // w is declared after own, so it is destroyed first and its files are abandoned while the
        // slot still exists.
        Worker w(job, worker, *kept);
        w.Run();
    } catch (const FileError& e) {
        fail(e.what(), e.file());
    } catch (const std::bad_alloc& e) {
        fail(LoadMessage(ctx, 354), MemoryShortageDetail(ctx, e));  // "Insufficient memory to proceed!"
    } catch (const std::exception& e) {
        fail(e.what(), "");
    }
}

}  // namespace kez
