// The loading worker of a class: its share of the origins of the path workers'
// files, each origin's trips loaded on its tree (label by label where it can, else pair by
// pair) into the worker's own fixed-point tables and record lines.
#include "assign/loading/class_loading_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "assign/loading/loading_state.h"
#include "assign/turning_movements.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/progress.h"
#include "model/project_paths.h"
#include "model/tables/work_file_fields.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/positioned_io.h"
#include "platform/text_reader.h"

namespace kez::class_loading {

namespace {

constexpr int kBackward = 32000000;  // path positions of links used from B to A

class LoadWorker {
public:
    LoadWorker(LoadJob& job, WorkerResult& result, int k) : job_(job), ctx_(job.ctx), out_(result), k_(k) {}

    void Run() {
        Allocate();
        const std::size_t step = At(std::max(job_.loadingWorkers, 1));
        for (std::size_t i = At(k_); i < job_.origins.size(); i += step) {
            const LoadJob::OriginTrees& entry = job_.origins[i];
            const int o = entry.origin;
            // The origins come in ascending order: those after a skipped one are skipped too.
            if (job_.Skips(o)) break;
            o_ = o;
            files_ = &job_.treeFiles[At(entry.file)];
            nextTree_ = entry.firstTree;
            {
                std::lock_guard<std::mutex> lock(ctx_.run.ThreadLock);
                job_.largestOrigin = std::max(job_.largestOrigin, o);
                if (k_ == 0) ShowProgress(job_.largestOrigin);
            }
            // Worker 0 runs on the window's thread: Stop is seen between its origins.
            if (k_ == 0) ctx_.host.ProcessPendingMessages();
            if (job_.spread) {
                LoadOriginSpread(o);
            } else {
                ReadTree();
                LoadOrigin(o);
            }
            out_.records->EndOrigin(o);
            std::lock_guard<std::mutex> lock(ctx_.run.ThreadLock);
            ++ctx_.run.ProgressDone;
        }
        out_.records->Finish();
        if (k_ == 0 && ctx_.run.ProgressTotal > 0) {
            // The other workers may still be counting their origins.
            std::lock_guard<std::mutex> lock(ctx_.run.ThreadLock);
            kez::ShowProgress(ctx_);
        }
    }

    // The origin in hand (0: none yet).
    int Origin() const { return o_; }

private:
    // Under ThreadLock: the status text with the largest origin begun, and the bar.
    void ShowProgress(int largestOrigin) {
        std::string text = "Loading trips for Centroid " + std::to_string(largestOrigin) + ", Class ";
        text += job_.vehicleClass == 1 ? std::string("1") : ClassLetterOf(ctx_.params, job_.vehicleClass);
        text += ", Interval " + std::to_string(job_.currentInterval);
        ctx_.host.SetStatusText(text.substr(0, std::min(text.size(), kStatusTextMax)));
        if (ctx_.run.ProgressTotal > 0) kez::ShowProgress(ctx_);
    }

    void Allocate() {
        const int L = job_.links;
        const int n = job_.intervals;
        out_.volumes.Size(n, L);
        if (job_.selectZones) out_.selectZone.Size(n, L);
        if (job_.selectLinks) out_.selectLink.Size(n, L);
        out_.turns.resize(At(n + 1));
        out_.approaches.assign(At(ctx_.loading->ApproachSlots) * 3 * At(n), FixedVolume());
        const std::size_t positions = At(2 * L + 2);
        pathLink_.resize(positions);
        pathEnter_.resize(positions);
        pathSlice_.resize(positions);
        pathSmear_.resize(positions);
        marks_.assign(At(2 * L + 2), 0);
        treeLoading_ = TreeLoadable(job_);
        if (treeLoading_) AllocateTree();
        micro_.assign(job_.spread && !job_.loadingOffset.empty() ? At(job_.loadingOffset.back()) : At(job_.zones + 1), 0.0);
        if (job_.spread) {
            for (auto* v : {&out_.produced, &out_.attracted, &out_.internal}) v->assign(At(job_.nodes + 1), FixedVolume());
            out_.used.assign(At(job_.nodes + 1), 0);
        }
    }

    // The next tree of the origin in hand, with its slices and smears.
    void ReadTree() {
        const std::size_t treeBytes = At(3) * (At(2 * job_.links) + At(job_.nodes));
        const std::size_t labels = At(2 * job_.links);
        const std::uint64_t t = nextTree_++;
        files_->trees.ReadAt(tree_, job_.treePrefix, t * treeBytes, treeBytes);
        files_->slices.ReadAt(slices_, labels, t * labels);
        if (job_.smear) files_->smears.ReadAt(smears_, labels, t * labels);
    }

    int LastLinkTo(int node) {
        const std::uint32_t v = Record3(&tree_[3 * (At(2 * job_.links) + At(node - 1))]);
        if (v > static_cast<std::uint32_t>(job_.links)) BadTree();
        return static_cast<int>(v);
    }
    [[noreturn]] void BadTree() { throw FileError(files_->trees.Path(), "Problem reading " + files_->trees.Path()); }

    // The path to node v, from its last link back to the origin; its length.
    int WalkBack(int v, int last) {
        int link = last;
        int enter = 0, j = 0;
        if (job_.endA[At(link)] == v) {
            enter = job_.endB[At(link)];
            j = 0;
        } else if (job_.endB[At(link)] == v) {
            enter = job_.endA[At(link)];
            j = 1;
        } else {
            BadTree();
        }
        int len = 1;
        pathLink_[1] = j == 0 ? link + kBackward : link;
        pathEnter_[1] = enter;
        const int most = 2 * job_.links;
        for (;;) {
            const std::size_t rec = 2 * At(link - 1) + At(j);
            pathSlice_[At(len)] = slices_[rec];
            pathSmear_[At(len)] = job_.smear ? smears_[rec] : 0;
            const std::uint32_t pred = Record3(&tree_[3 * rec]);
            if (pred == kNoPredecessor) break;
            // A cyclic tree would never end: a path has at most two positions a link.
            if (pred < 1 || pred > static_cast<std::uint32_t>(job_.links) || len == most) BadTree();
            link = static_cast<int>(pred);
            if (job_.endB[At(link)] == enter) {
                enter = job_.endA[At(link)];
                j = 1;
            } else if (job_.endA[At(link)] == enter) {
                enter = job_.endB[At(link)];
                j = 0;
            } else {
                BadTree();
            }
            ++len;
            pathLink_[At(len)] = j == 0 ? link + kBackward : link;
            pathEnter_[At(len)] = enter;
        }
        return len;
    }

    void LoadOrigin(int o) {
        const int c = job_.vehicleClass;
        const bool micro = job_.micro;
        if (micro) {
            std::fill(micro_.begin(), micro_.end(), 0.0);
            const auto& lists = ctx_.model.MicroTripLists;
            if (At(c) < lists.size() && At(o) < lists[At(c)].size()) {
                for (const MicroTripRecord& r : lists[At(c)][At(o)].Items) {
                    if (r.DestinationZone >= 1 && r.DestinationZone <= job_.zones) micro_[At(r.DestinationZone)] = r.Trips;
                }
            }
        }
        const auto& table = ctx_.model.TripTable;
        const auto* row = At(o) < table.size() ? &table[At(o)] : nullptr;
        o_ = o;
        if (treeLoading_ && LoadOriginOnTree(o, row)) return;
        // From here on pair by pair (the bound of the tree loading no longer holds).
        treeLoading_ = false;
        for (int d = 1; d <= job_.zones; ++d) {
            if (d == o) continue;
            const double t = row != nullptr && At(d) < row->size() ? static_cast<double>((*row)[At(d)]) : 0.0;
            const double m = micro ? micro_[At(d)] : 0.0;
            // A pair without trips loads nothing and gives no record.
            if (!(t > 0) && !(m > 0)) continue;
            const int v = job_.zoneTreeNodes[At(d)];
            const int last = LastLinkTo(v);
            if (last == 0) continue;
            const int len = WalkBack(v, last);
            d_ = d;
            tableTrips_ = t;
            trips_ = t + m;
            zoneSelected_ = job_.selectZones && (Selected(o) || Selected(d));
            LoadPath(len);
        }
    }

    // ---- Loading on the tree ----
    //
    // Without pair records (select links, ground counts), select volumes or
    // smearing, each position of a pair's path adds the pair's fixed-point trips
    // to the label's slice volume, turn and approach, and which ones it adds to
    // depends on the label only (its link, direction, slice, the link of the
    // nearest loaded label before it, the node it is entered from). So the
    // origin's tree is loaded label by label: the pairs' trips at the labels
    // where their paths end, summed up the tree towards the origin. With terms
    // that are not negative, integer sums in another order are the same sums and
    // leave the range at the same sum only. From the first origin whose tree or
    // trips the walk would reject, or whose adds leave the range (they are taken
    // back), on, the loading is pair by pair, so that errors name what they named.

    static bool TreeLoadable(const LoadJob& job) {
        return !job.smear && !job.spread && !job.select && !job.ground && !job.selectLinks && !job.selectZones;
    }

    void AllocateTree() {
        const std::size_t labels = At(2 * job_.links);
        labels_.assign(labels, TreeLabel());
        for (int l = 1; l <= job_.links; ++l) {
            // 2(l - 1) runs from B to A, 2(l - 1) + 1 from A to B.
            TreeLabel& back = labels_[2 * At(l - 1)];
            TreeLabel& ahead = labels_[2 * At(l - 1) + 1];
            back.enter = ahead.exit = job_.endB[At(l)];
            back.exit = ahead.enter = job_.endA[At(l)];
        }
        treeStamp_ = 0;
    }

    // Marks the labels from `label` back to the origin (or to a label marked
    // before) with their parents, parents before children in visited_; false for
    // a tree the pair-by-pair walk rejects.
    bool Climb(int label) {
        walk_.clear();
        int cur = label;
        while (labels_[At(cur)].stamp != treeStamp_) {
            TreeLabel& c = labels_[At(cur)];
            if (c.onWalk == treeStamp_) return false;  // a cycle
            c.onWalk = treeStamp_;
            walk_.push_back(cur);
            const std::uint32_t pred = Record3(&tree_[3 * At(cur)]);
            if (pred == kNoPredecessor) {
                c.parent = -1;
                break;
            }
            if (pred < 1 || pred > static_cast<std::uint32_t>(job_.links)) return false;
            // The parent leaves its link at the node this label's link is entered from.
            const int ahead = 2 * static_cast<int>(pred) - 1;
            int parent;
            if (labels_[At(ahead)].exit == c.enter) {
                parent = ahead;
            } else if (labels_[At(ahead - 1)].exit == c.enter) {
                parent = ahead - 1;
            } else {
                return false;
            }
            c.parent = parent;
            cur = parent;
        }
        for (std::size_t i = walk_.size(); i-- > 0;) {
            const int x = walk_[i];
            labels_[At(x)].stamp = treeStamp_;
            labels_[At(x)].flow = 0;
            visited_.push_back(x);
        }
        return true;
    }

    bool Loaded(int label) const {
        const int s = slices_[At(label)];
        return s != 0 && s <= job_.intervals;
    }

    // The origin's pairs loaded on its tree; false (nothing added) when the origin
    // is to be loaded pair by pair.
    template <class Row>
    bool LoadOriginOnTree(int o, const Row* row) {
        if (++treeStamp_ == 0) {
            for (TreeLabel& x : labels_) x.stamp = x.onWalk = 0;
            treeStamp_ = 1;
        }
        visited_.clear();
        ends_.clear();
        for (int d = 1; d <= job_.zones; ++d) {
            if (d == o) continue;
            const double t = row != nullptr && At(d) < row->size() ? static_cast<double>((*row)[At(d)]) : 0.0;
            const double m = job_.micro ? micro_[At(d)] : 0.0;
            if (!(t > 0) && !(m > 0)) continue;
            const int v = job_.zoneTreeNodes[At(d)];
            const std::uint32_t last = Record3(&tree_[3 * (At(2 * job_.links) + At(v - 1))]);
            if (last > static_cast<std::uint32_t>(job_.links)) return false;
            if (last == 0) continue;
            const int link = static_cast<int>(last);
            int label;
            if (job_.endA[At(link)] == v) {
                label = 2 * (link - 1);
            } else if (job_.endB[At(link)] == v) {
                label = 2 * (link - 1) + 1;
            } else {
                return false;
            }
            FixedVolume term;
            if (!FixedVolume::FromVehicles(t + m, term) || term.Units() < 0) return false;
            if (!Climb(label)) return false;
            ends_.emplace_back(label, term.Units());
        }
        for (const auto& [label, units] : ends_) {
            std::int64_t& flow = labels_[At(label)].flow;
            if (__builtin_add_overflow(flow, units, &flow)) return false;
        }
        for (std::size_t i = visited_.size(); i-- > 0;) {
            const int x = visited_[i];
            const int parent = labels_[At(x)].parent;
            if (parent >= 0 && __builtin_add_overflow(labels_[At(parent)].flow, labels_[At(x)].flow, &labels_[At(parent)].flow)) {
                return false;
            }
        }
        // The adds, each kept to be taken back when one leaves the range.
        undo_.clear();
        newTurns_.clear();
        treeAdds_ = true;
        for (const int x : visited_) {
            TreeLabel& label = labels_[At(x)];
            const int parent = label.parent;
            // The link of the nearest loaded label before this one on the path.
            const int previous = parent < 0 ? 0 : Loaded(parent) ? parent / 2 + 1 : labels_[At(parent)].previous;
            label.previous = previous;
            if (!Loaded(x)) continue;
            const int s = slices_[At(x)];
            const int l = x / 2 + 1;
            const FixedVolume term = FixedVolume::FromUnits(label.flow);
            if (!Add(out_.volumes.At2(s, 2 * At(l) + At(1 - (x & 1))), term, l) || !AddTurn(l, s, term, previous) ||
                !AddApproach(l, s, term, previous, label.enter)) {
                break;
            }
        }
        treeAdds_ = false;
        if (!treeOverflow_) return true;
        for (std::size_t i = undo_.size(); i-- > 0;) *undo_[i].first = undo_[i].second;
        for (const auto& [s, key] : newTurns_) out_.turns[At(s)].erase(key);
        treeOverflow_ = false;
        return false;
    }

    // The positions of the path in hand from the origin end, then its select-link volumes.
    void LoadPath(int len) {
        crossed_ = false;
        previous_ = 0;
        // The pair's whole trips in fixed point, converted once for the path.
        wholeValid_ = FixedVolume::FromVehicles(trips_, whole_);
        for (int p = len; p >= 1; --p) {
            const int s = pathSlice_[At(p)];
            if (s == 0 || s > job_.intervals) continue;
            if (job_.smear) {
                const double e = pathSmear_[At(p)] / 100.0;
                Accumulate(p, s, 1 - e);
                Accumulate(p, s + 1, e);
            } else {
                Accumulate(p, s, 1);
            }
            const int value = pathLink_[At(p)];
            previous_ = value > kBackward ? value - kBackward : value;
        }
        // Each marked link direction takes the pair's trips once, in its last marked slice.
        for (const std::size_t index : touched_) {
            const int s = marks_[index];
            marks_[index] = 0;
            if (crossed_ && job_.selectLinks) Add(out_.selectLink.At2(s, index), trips_, static_cast<int>(index / 2));
        }
        touched_.clear();
    }

    // Zone spreading: the origin is loaded from each of its loading nodes with the
    // node's share, to each loading node of every destination zone (the origin's own
    // zone included); the record flows are summed over the origin and written after it.
    void LoadOriginSpread(int o) {
        const auto& table = ctx_.model.TripTable;
        const auto* row = At(o) < table.size() ? &table[At(o)] : nullptr;
        const auto tripsTo = [&](int d) {
            return row != nullptr && At(d) < row->size() ? static_cast<double>((*row)[At(d)]) : 0.0;
        };
        o_ = o;
        flows_.clear();
        const auto& origins = job_.loadingNodes[At(o)];
        const std::vector<TTripList>* lists = job_.micro ? MicroListsOf(o, static_cast<int>(origins.size())) : nullptr;
        for (std::size_t i = 0; i < origins.size(); ++i) {
            const auto [u, a] = origins[i];
            out_.used[At(u)] = 1;
            ReadTree();
            if (lists != nullptr) FillMicroRow(*lists, static_cast<int>(i) + 1);
            for (int d = 1; d <= job_.zones; ++d) {
                const double t = tripsTo(d);
                if (!(t > 0) && lists == nullptr) continue;
                const auto& destinations = job_.loadingNodes[At(d)];
                for (std::size_t j = 0; j < destinations.size(); ++j) {
                    const auto [v, b] = destinations[j];
                    const double m = lists != nullptr ? micro_[At(job_.loadingOffset[At(d)]) + j] : 0.0;
                    // A pair without trips loads nothing.
                    if (!(t > 0) && !(m > 0)) continue;
                    const int last = LastLinkTo(v);
                    const double trips = a * b * t + m;
                    if (last == 0) {
                        if (v == u) Add(out_.internal[At(v)], a * b * t, 0);
                        continue;
                    }
                    const int len = WalkBack(v, last);
                    d_ = d;
                    tableTrips_ = trips;
                    trips_ = trips;
                    Add(out_.attracted[At(v)], trips, 0);
                    Add(out_.produced[At(u)], trips, 0);
                    zoneSelected_ = job_.selectZones && (Selected(o) || Selected(d));
                    LoadPath(len);
                }
            }
            if (lists != nullptr) ClearMicroRow();
        }
        // Records by slice, destination, listed link and direction; only pairs with
        // trip-table trips have records, their flows holding the micro trips too.
        for (const auto& [key, f] : flows_) {
            const auto [s, d, ground, g, direction] = key;
            if (!(f > 0) || !(tripsTo(d) > 0)) continue;
            d_ = d;
            if (ground == 1) {
                const int l = ctx_.loading->GroundLinkList[At(g - 1)];
                if (job_.ground && job_.Counted(l, s, direction) && f >= job_.ignoreOD) {
                    Record(out_.records->Ground(), l, direction, f, s, false);
                }
            } else {
                Record(out_.records->Select(), ctx_.loading->SelectLinkList[At(g - 1)], direction, f, s, true);
            }
        }
    }

    // The micro-trip lists of origin o (null when it has none); a loading-node
    // position beyond its zone's list stops the run naming the file.
    const std::vector<TTripList>* MicroListsOf(int o, int originNodes) {
        const auto& sub = ctx_.model.MicroTripSubLists;
        const int c = job_.vehicleClass;
        if (At(c) >= sub.size() || At(o) >= sub[At(c)].size() || sub[At(c)][At(o)].empty()) return nullptr;
        const std::vector<TTripList>& lists = sub[At(c)][At(o)];
        for (const TTripList& list : lists) {
            if (list.OriginNode > originNodes) BadMicroTrips();
            for (const MicroTripRecord& r : list.Items) {
                if (r.DestinationZone < 1 || r.DestinationZone > job_.zones ||
                    r.DestinationPosition > static_cast<int>(job_.loadingNodes[At(r.DestinationZone)].size())) {
                    BadMicroTrips();
                }
            }
        }
        return &lists;
    }
    [[noreturn]] void BadMicroTrips() {
        const std::string path = TempFolder(ctx_) + "BigMicroODTable.txt";
        throw FileError(path, "Problem reading " + path);
    }
    // The micro trips from origin loading node i by destination loading node
    // (micro_[loadingOffset[zone] + position - 1]); a later record of the same
    // destination replaces the earlier.
    void FillMicroRow(const std::vector<TTripList>& lists, int i) {
        for (const TTripList& list : lists) {
            if (list.OriginNode != i) continue;
            for (const MicroTripRecord& r : list.Items) {
                if (r.DestinationPosition < 1) continue;
                const std::size_t at = At(job_.loadingOffset[At(r.DestinationZone)] + r.DestinationPosition - 1);
                if (micro_[at] == 0) microTouched_.push_back(at);
                micro_[at] = r.Trips;
            }
        }
    }
    void ClearMicroRow() {
        for (const std::size_t at : microTouched_) micro_[at] = 0;
        microTouched_.clear();
    }

    bool Selected(int zone) const {
        const auto& z = ctx_.model.ZoneSelected;
        return At(zone) < z.size() && z[At(zone)];
    }

    // Adds term to sum; out of range it throws, or while the tree's adds are
    // made flags them to be taken back (false).
    bool Add(FixedVolume& sum, FixedVolume term, int link) {
        if (treeAdds_) {
            undo_.emplace_back(&sum, sum);
            if (sum.Add(term)) return true;
            treeOverflow_ = true;
            return false;
        }
        if (!sum.Add(term)) Overflow(link);
        return true;
    }
    void Add(FixedVolume& sum, double vehicles, int link) {
        FixedVolume term;
        if (!FixedVolume::FromVehicles(vehicles, term)) Overflow(link);
        Add(sum, term, link);
    }
    [[noreturn]] void Overflow(int link) {
        throw VolumeOverflow{link};
    }

    void Record(std::string& out, int l, int direction, double trips, int s, bool longForm) {
        RecordLine r;
        r.link = l;
        r.direction = direction;
        r.origin = o_;
        r.destination = d_;
        r.later = job_.laterPass;
        r.trips = trips;
        r.slice = s;
        r.interval = job_.currentInterval;
        r.vehicleClass = job_.vehicleClass;
        AppendRecordLine(out, r, longForm);
    }

    void Accumulate(int p, int s, double x) {
        if (x == 0 || s < 1 || s > job_.intervals) return;
        const int value = pathLink_[At(p)];
        const int direction = value > kBackward ? 1 : 0;
        const int l = direction == 1 ? value - kBackward : value;
        const std::size_t index = 2 * At(l) + At(direction);
        FixedVolume term = whole_;
        if ((x != 1 || !wholeValid_) && !FixedVolume::FromVehicles(trips_ * x, term)) Overflow(l);
        Add(out_.volumes.At2(s, index), term, l);
        if (job_.selectLinks) {
            if (marks_[index] == 0) touched_.push_back(index);
            marks_[index] = static_cast<std::uint8_t>(s);
        }
        if (zoneSelected_) Add(out_.selectZone.At2(s, index), term, l);
        const int tag = job_.tags[l];
        AddTurn(l, s, term, previous_);
        if (job_.spread) {
            SpreadFlows(l, s, direction, tag, trips_ * x);
        } else {
            if (job_.ground && job_.Counted(l, s, direction) && tableTrips_ * x >= job_.ignoreOD) {
                Record(out_.records->Ground(), l, direction, tableTrips_ * x, s, false);
            }
            if (job_.select && IsSelectTag(tag)) {
                crossed_ = true;
                Record(out_.records->Select(), l, direction, tableTrips_ * x, s, true);
            }
        }
        AddApproach(l, s, term, previous_, pathEnter_[At(p)]);
    }

    // The turn from link `previous` onto link l, when both are tagged for turns.
    bool AddTurn(int l, int s, FixedVolume term, int previous) {
        if (previous != 0 && IsTurnTag(job_.tags[l]) && IsTurnTag(job_.tags[previous])) {
            const std::uint64_t key = (static_cast<std::uint64_t>(previous) << 32) | static_cast<std::uint32_t>(l);
            const auto [at, inserted] = out_.turns[At(s)].try_emplace(key);
            if (inserted && treeAdds_) newTurns_.emplace_back(s, key);
            return Add(at->second, term, l);
        }
        return true;
    }

    // The approach volume of the turn from link `previous` onto link l at node n.
    bool AddApproach(int l, int s, FixedVolume term, int previous, int n) {
        if (previous == 0) return true;
        const int slot = ctx_.loading->ApproachSlot.empty() ? -1 : ctx_.loading->ApproachSlot[At(n)];
        if (slot < 0) return true;
        const int a = ApproachAt(previous, n);
        const int b = ApproachAt(l, n);
        if (a < 1 || b < 1) return true;
        const int kind = job_.crossingKinds[At(slot + a - 1) * LoadJob::kCrossStride + At(b)];
        if (kind < 0) return true;
        return Add(out_.approaches[(At(slot + a - 1) * 3 + At(kind)) * At(job_.intervals) + At(s - 1)], term, l);
    }

    int ApproachAt(int link, int node) const {
        if (job_.endA[At(link)] == node) return job_.approachAtA[At(link)];
        if (job_.endB[At(link)] == node) return job_.approachAtB[At(link)];
        return FindApproach(ctx_, link, node);
    }

    // Zone spreading: the flows of the record files, kept for the origin in hand.
    void SpreadFlows(int l, int s, int direction, int tag, double flow) {
        if (job_.select && IsSelectTag(tag)) {
            crossed_ = true;
            const int g = job_.selectPosition[At(l)];
            if (g > 0) flows_[{s, d_, 0, g, direction}] += flow;
        }
        if (!job_.counted.empty() && (job_.Counted(l, s, 0) || job_.Counted(l, s, 1))) {
            const int g = job_.groundPosition[At(l)];
            if (g > 0) flows_[{s, d_, 1, g, direction}] += flow;
        }
    }

private:
    LoadJob& job_;
    Context& ctx_;
    WorkerResult& out_;
    const int k_;
    const PathWorkerTrees* files_ = nullptr;
    std::uint64_t nextTree_ = 0;  // the origin's next tree in its files
    std::vector<unsigned char> tree_, slices_, smears_;
    std::vector<int> pathLink_, pathEnter_;
    std::vector<std::uint8_t> pathSlice_, pathSmear_, marks_;
    std::vector<std::size_t> touched_;
    std::vector<double> micro_;  // by destination zone, or by destination loading node (spread)
    std::vector<std::size_t> microTouched_;
    // (slice, destination, ground 1 / select 0, list position, direction) -> flow
    std::map<std::tuple<int, int, int, int, int>, double> flows_;
    int o_ = 0, d_ = 0, previous_ = 0;
    double trips_ = 0, tableTrips_ = 0;
    FixedVolume whole_;
    bool crossed_ = false, zoneSelected_ = false, wholeValid_ = false;
    // Loading on the tree, by label 2(l - 1) + j (j = 0 from B to A): the tree
    // (stamp) that marked it, its parent label (-1: leaves the origin), its
    // summed trips, the link of the nearest loaded label before it, and the nodes
    // its link is entered from and left at. A walk up the tree reads one label's
    // line a step.
    struct TreeLabel {
        std::int64_t flow = 0;
        std::uint32_t stamp = 0, onWalk = 0;
        int parent = -1, previous = 0, enter = 0, exit = 0;
    };
    bool treeLoading_ = false;
    std::uint32_t treeStamp_ = 0;
    std::vector<TreeLabel> labels_;
    std::vector<int> visited_, walk_;
    std::vector<std::pair<int, std::int64_t>> ends_;
    // The tree's adds in hand: the sums before them and the turns they created.
    bool treeAdds_ = false, treeOverflow_ = false;
    std::vector<std::pair<FixedVolume*, FixedVolume>> undo_;
    std::vector<std::pair<int, std::uint64_t>> newTurns_;
};

}  // namespace

WorkerFiles FilesOf(const Context& ctx, int k, int vehicleClass) {
    const bool own = vehicleClass > 1 && !SharesClassOneTrees(ctx.params, ctx.run, vehicleClass);
    const std::string part = own ? ClassPart(ctx, vehicleClass) : std::string();
    const std::string dashed = own ? ClassPartDashed(ctx, vehicleClass) : std::string("-");
    const std::string number = ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string();
    const std::string temp = TempFolder(ctx);
    const std::string w = std::to_string(k);
    return {temp + "PathThread" + w + dashed + number + ".tmp", temp + "Skims" + w + part + ".tmp",
            temp + "Slices" + w + part + ".tmp", temp + "Smears" + w + part + ".tmp"};
}

void RunWorker(LoadJob& job, WorkerResult& result, int k) {
    LoadWorker worker(job, result, k);
    try {
        worker.Run();
    } catch (const VolumeOverflow& e) {
        job.Fail("Link volume out of range!", LoadMessage(job.ctx, 7), e.link, worker.Origin());  // "Link is"
    } catch (const FileError& e) {
        job.Fail(e.what(), e.file(), 0, worker.Origin());
    } catch (const std::bad_alloc& e) {
        // "Insufficient memory to proceed!"
        job.Fail(LoadMessage(job.ctx, 354), MemoryShortageDetail(job.ctx, e), 0, worker.Origin());
    } catch (const std::exception& e) {
        job.Fail(e.what(), "", 0, worker.Origin());
    }
}

SharedBlockFile::~SharedBlockFile() {
    if (fd_ >= 0) ::close(fd_);
}

void SharedBlockFile::Open(FileSystem& files, const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = ::open(files.Resolve(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(path, "Cannot find " + path);
    struct stat status {};
    size_ = ::fstat(fd_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

void SharedBlockFile::ReadAt(std::vector<unsigned char>& out, std::size_t n, std::uint64_t at, std::size_t extent) const {
    out.resize(n);
    if (at + extent > size_ || !ReadFullyAt(fd_, out.data(), n, at)) throw FileError(path_, "Problem reading " + path_);
}

}  // namespace kez::class_loading
