// Transit trees per zone on worker threads: impedances in step 1, loading in step 2.
// Zones are taken first come, first served; every result is kept by zone, and the
// loading's sums are fixed-point, so the files do not depend on the thread count.
#include "transit/transit_paths.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/run_workers.h"
#include "model/tables/fixed_volume.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Label of a node with no path so far; TakeBest never picks a candidate at or above it, and Expand
// adds it as a penalty to bar a move.
constexpr double kUnreached = 99999.0;

// Both sub-node kinds get a transfer limit in SettleNext rather than the stop limit.
bool IsSubNode(int kind) { return kind == kSubNodeKind || kind == kSubNode2Kind; }

}  // namespace

TransitTree::TransitTree(const TransitNetwork& net, const ParameterStore& params) : net_(net), p_(params) {
    // Node and link ids start at 1, so every per-node and per-link array has an unused slot 0;
    // node 0 also stands for "none" in TakeBest and Build.
    const auto nodes = static_cast<std::size_t>(net.NodeCount()) + 1;
    label.assign(nodes, kUnreached);
    settled.assign(nodes, 0);
    candidate_.assign(nodes, 0);
    oneWay_.assign(nodes, 0);
    list_.assign(nodes + 1, 0);
    position_.assign(nodes, 0);
    heapIndex_.assign(nodes, 0);
    heap_.reserve(nodes);
    order.reserve(nodes);
    weight.assign(static_cast<std::size_t>(net.LinkCount()) + 1, 0.0);
}

// y = Theta * d: within ±0.000001 the weight is 1, between -15 and -0.000001 it is exp(y), and
// otherwise 0. Example: Theta 0.5 and d = -2 give y = -1 and a weight of about 0.37.
double TransitTree::SplitWeight(double d) const {
    const double y = p_.Theta * d;
    if (y >= -0.000001 && y <= 0.000001) return 1;
    if (y > -15 && y < -0.000001) return std::exp(y);
    return 0;
}

void TransitTree::Build(int root) {
    // A worker reuses one tree for all its roots, so every per-root array is cleared here before
    // the new root is placed.
    std::fill(label.begin(), label.end(), kUnreached);
    std::fill(settled.begin(), settled.end(), 0);
    std::fill(candidate_.begin(), candidate_.end(), 0);
    std::fill(list_.begin(), list_.end(), 0);
    std::fill(position_.begin(), position_.end(), 0);
    std::fill(heapIndex_.begin(), heapIndex_.end(), 0);
    std::fill(weight.begin(), weight.end(), 0.0);
    heap_.clear();
    order.clear();
    count_ = 0;
    leaving_ = 0;
    const auto s = static_cast<std::size_t>(root);
    order.push_back(root);
    settled[s] = 1;
    candidate_[s] = 0;
    oneWay_[s] = 0;
    label[s] = 0;
    int current = root;
    const TransitNode& rootNode = net_.Nodes[s];
    // A kind up to kMaxTransferRoutes marks a transfer point, and the kind is also its number of
    // route sub-nodes, SubNodeBase+1 to SubNodeBase+Kind.
    if (rootNode.Kind <= kMaxTransferRoutes) {
        // A transfer point starts every route sub-node at 0.
        const int n = rootNode.Kind;
        for (int j = 1; j <= n; ++j) {
            const int v = rootNode.SubNodeBase + j;
            label[static_cast<std::size_t>(v)] = 0;
            oneWay_[static_cast<std::size_t>(v)] = 0;
            candidate_[static_cast<std::size_t>(v)] = 1;
            Append(v);
        }
        for (int e = rootNode.NeighbourFirst; e < rootNode.NeighbourFirst + rootNode.NeighbourCount; ++e) {
            // Each link at a transfer root gets weight 1; every other weight is set in SettleNext.
            weight[static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)])] = 1;
        }
        // The first sub-node (label 0 at position 1: the heap's top) is settled
        // at once; it leaves position 1 at the first selection, as a winner does.
        current = TakeBest();
        if (current != 0) {  // a transfer point without routes has no sub-node
            order.push_back(current);
            settled[static_cast<std::size_t>(current)] = 1;
            candidate_[static_cast<std::size_t>(current)] = 0;
        }
    }
    // Each settled node's neighbours are relaxed before the next winner is taken; the loop ends
    // when TakeBest finds no candidate below kUnreached, so nodes still at that label stay
    // unsettled and out of order.
    while (current != 0) {
        Expand(current);
        current = SettleNext();
    }
}

void TransitTree::Expand(int u) {
    const TransitNode& node = net_.Nodes[static_cast<std::size_t>(u)];
    const bool ruleNode = node.Kind == kRuleStopKind || node.Kind == kSubNode2Kind;
    const double base = label[static_cast<std::size_t>(u)];
    for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
        const auto v = static_cast<std::size_t>(net_.NeighbourNodes[static_cast<std::size_t>(e)]);
        if (settled[v]) continue;
        const TransitLink& l = net_.Links[static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)])];
        // A label is a cost toward the root, so reaching v over the link uses the time of the
        // direction from v to u: TimeBA when u is the A end, else TimeAB plus ExtraAB.
        double t = l.A == u ? l.TimeBA + base : l.TimeAB + l.ExtraAB + base;
        // Leaving a rule stop or second sub-node that was reached over a link with TimeBA above
        // 99998 by another such coded link costs kUnreached more; the move then cannot beat v's
        // kUnreached start label unless base plus the link time is negative.
        if (ruleNode && oneWay_[static_cast<std::size_t>(u)] && l.TimeBA > 99998 && l.Code >= 0) t += kUnreached;
        if (t < label[v]) {
            label[v] = t;
            if (!candidate_[v]) {
                // The flag comes from the link that first made v a candidate; it is kept when a
                // later link lowers the label.
                oneWay_[v] = l.TimeBA > 99998;
                candidate_[v] = 1;
                Append(static_cast<int>(v));
            } else {
                // A lower label with an unchanged position can only move v toward the heap top, so
                // a sift up is enough.
                Improved(static_cast<int>(v));
            }
        }
    }
}

// Positions are unique among listed nodes, so this is a strict order in which equal labels go to
// the earlier list position.
bool TransitTree::Before(int a, int b) const {
    const double la = label[static_cast<std::size_t>(a)], lb = label[static_cast<std::size_t>(b)];
    if (la != lb) return la < lb;
    return position_[static_cast<std::size_t>(a)] < position_[static_cast<std::size_t>(b)];
}

void TransitTree::SiftUp(std::size_t i) {
    const int v = heap_[i];
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!Before(v, heap_[parent])) break;
        heap_[i] = heap_[parent];
        // heapIndex_ holds the index plus one so that 0 can mean "not in the heap".
        heapIndex_[static_cast<std::size_t>(heap_[i])] = i + 1;
        i = parent;
    }
    heap_[i] = v;
    heapIndex_[static_cast<std::size_t>(v)] = i + 1;
}

void TransitTree::SiftDown(std::size_t i) {
    const int v = heap_[i];
    const std::size_t n = heap_.size();
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && Before(heap_[child + 1], heap_[child])) ++child;
        if (!Before(heap_[child], v)) break;
        heap_[i] = heap_[child];
        heapIndex_[static_cast<std::size_t>(heap_[i])] = i + 1;
        i = child;
    }
    heap_[i] = v;
    heapIndex_[static_cast<std::size_t>(v)] = i + 1;
}

void TransitTree::Append(int v) {
    // The new node takes the position after the last one, so among equal labels it loses to every
    // node already listed.
    list_[static_cast<std::size_t>(++count_)] = v;
    position_[static_cast<std::size_t>(v)] = count_;
    heap_.push_back(v);
    SiftUp(heap_.size() - 1);
}

// Expand calls this only for unsettled candidates, and candidates leave the heap only as winners,
// so the stored index is at least 1.
void TransitTree::Improved(int v) { SiftUp(heapIndex_[static_cast<std::size_t>(v)] - 1); }

int TransitTree::TakeBest() {
    // The previous winner's slot is freed only now, so the nodes appended during its expansion got
    // positions past count_, and the last of them is the one that fills the slot.
    if (leaving_ != 0) {
        // The last entry moves into the winner's position: a lower position, so
        // its key can only come earlier.
        const int last = list_[static_cast<std::size_t>(count_)];
        list_[static_cast<std::size_t>(count_)] = 0;
        // When the winner held the last position, dropping that entry is all that is needed.
        if (leaving_ != count_) {
            list_[static_cast<std::size_t>(leaving_)] = last;
            position_[static_cast<std::size_t>(last)] = leaving_;
            SiftUp(heapIndex_[static_cast<std::size_t>(last)] - 1);
        }
        --count_;
        leaving_ = 0;
    }
    // An empty heap, or a best label at kUnreached, ends the tree: 0 is returned and leaving_
    // stays 0.
    if (heap_.empty() || !(label[static_cast<std::size_t>(heap_.front())] < kUnreached)) return 0;
    const int best = heap_.front();
    heapIndex_[static_cast<std::size_t>(best)] = 0;
    const int back = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_.front() = back;
        SiftDown(0);
    }
    // The winner's position goes to leaving_ so the next call can refill it; the list slot stays
    // occupied until then.
    leaving_ = position_[static_cast<std::size_t>(best)];
    position_[static_cast<std::size_t>(best)] = 0;
    return best;
}

int TransitTree::SettleNext() {
    const int w = TakeBest();
    if (w == 0) return 0;
    const TransitNode& node = net_.Nodes[static_cast<std::size_t>(w)];
    double limit = 0;
    bool limited = false;
    // Sub-nodes take the limit of their TransferKind; stops, rule stops and transfer points take
    // StopLimit. Other kinds never set a split weight here, so their links keep the 0 from Build.
    if (IsSubNode(node.Kind)) {
        limited = true;
        switch (node.TransferKind) {
            case 1: limit = net_.CoordLimit; break;
            case 2: limit = net_.TransferLimitS2; break;
            case 3: limit = net_.TransferLimitS3; break;
            default: limit = net_.TransferLimit; break;
        }
    } else if (node.Kind == kStopKind || node.Kind == kRuleStopKind || node.Kind <= kMaxTransferRoutes) {
        limited = true;
        limit = net_.StopLimit;
    }
    for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
        const auto v = static_cast<std::size_t>(net_.NeighbourNodes[static_cast<std::size_t>(e)]);
        if (!settled[v]) continue;
        const auto k = static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)]);
        const TransitLink& l = net_.Links[k];
        // c is the cost of leaving w for the already settled v over this link. Example: label[w]
        // 12, label[v] 8 and c 6 give d = -2; with a limit of -5 the link gets SplitWeight(-2).
        const double c = l.A == w ? l.TimeAB + l.ExtraAB : l.TimeBA + l.ExtraBA;
        const double d = label[static_cast<std::size_t>(w)] - label[v] - c;
        if (limited && d > limit) weight[k] = SplitWeight(d);
        const int vKind = net_.Nodes[v].Kind;
        // Whatever the split gave, a coded link with TimeBA above 99998 toward a rule stop or
        // second sub-node that was itself first reached over such a link gets weight 0.
        if ((vKind == kRuleStopKind || vKind == kSubNode2Kind) && oneWay_[v] && l.TimeBA > 99998 && l.Code >= 0) {
            weight[k] = 0;
        }
    }
    // order keeps the settling sequence so LoadZone can walk from the latest node back to the
    // root.
    order.push_back(w);
    settled[static_cast<std::size_t>(w)] = 1;
    candidate_[static_cast<std::size_t>(w)] = 0;
    return w;
}

void TransitTree::AddStopWaits(int root) {
    // Labels of nodes 1..FileNodeCount are raised in place, so ImpedanceZone reads labels that
    // already include the wait at the first boarding.
    for (int i = 1; i <= net_.FileNodeCount; ++i) {
        const TransitNode& node = net_.Nodes[static_cast<std::size_t>(i)];
        double& x = label[static_cast<std::size_t>(i)];
        if (node.Kind == kStopKind || node.Kind == kRuleStopKind) {
            x += node.Headway * p_.WaitW + p_.WaitP;
        } else if (node.Kind <= kMaxTransferRoutes) {
            if (i == root) {
                x += node.Headway * p_.WaitW + p_.WaitP;
            } else if (node.TransferKind == 1) {
                x += node.Headway * p_.WaitW - net_.WaitThresholdExcess;
            } else {
                // Other transfer points add up the access links' frequencies, each 60/Headway
                // scaled by the link's tree weight, into one headway 60/f. Example: weight 1 on
                // headways 10 and 20 gives f = 9 and h ≈ 6.67; weight 0.5 on the second gives f =
                // 7.5 and h = 8. With no weighted access link, h is 0 and only WaitThresholdExcess
                // is subtracted.
                double f = 0;
                for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
                    const auto k = static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)]);
                    const TransitLink& l = net_.Links[k];
                    if (l.Code == kAccessLinkCode && l.Headway > 0) f += 60 / l.Headway * weight[k];
                }
                const double h = f > 0 ? 60 / f : 0;
                x += h * p_.WaitW - net_.WaitThresholdExcess;
            }
        }
    }
}

namespace {

// One worker's loading: node volumes for the current root in doubles, and fixed-point sums per
// link direction, per stop and overall, added to the shared sums when the worker ends. overflow
// records any Add that failed.
struct WorkerLoads {
    std::vector<double> nodeVolume;
    std::vector<FixedVolume> volumeAB, volumeBA, boardings;
    FixedVolume assigned;
    bool overflow = false;
};

// The shared state of one run of the workers.
class PathStep {
public:
    PathStep(Context& ctx, TransitNetwork& net, int mode) : ctx_(ctx), net_(net), mode_(mode) {}
    void Run();

private:
    void Worker(int index);
    void ImpedanceZone(TransitTree& tree, int z, std::vector<double>& row);
    void StoreTransitTime(double value, int row, int column);
    // Whether a zone before `z` has a negative disutility: the step stops there.
    bool NegativeBefore(int z);
    // "Negative disutility detected!" naming the transit file and the first such cell.
    void StopOnNegative();
    void LoadZone(TransitTree& tree, int z, std::vector<double>& trips, WorkerLoads& loads);
    void AssignNodeRoutes();

    Context& ctx_;
    TransitNetwork& net_;
    int mode_;
    // lock_ serializes the reads of trips_, the writes to tranDis_ and the final merge of the
    // worker sums.
    std::mutex lock_;
    // Each fetch_add hands a zone to exactly one worker, so each row of timeRows_ is written by
    // one thread and needs no lock.
    std::atomic<int> nextZone_{1};
    // The first cell (by origin zone, then destination) with a negative disutility;
    // 0: none so far.
    std::mutex negativeLock_;
    int negativeRow_ = 0, negativeColumn_ = 0;
    // WalkWIn / 100, the multiplier of connector access times in the impedances.
    double accessFactor_ = 0;
    int zones_ = 0;
    std::vector<std::int16_t> timeRows_;  // [(z - 1) * zones + (y - 1)]
    ODRowFile tranDis_;
    bool writeTranDis_ = false;
    ODRowFile trips_;
    // The trip table's zone count, taken from the ZoneCount that step 1 stored; it must be at
    // least zones_.
    int tripZones_ = 0;
    // Loading sums, after the join.
    std::vector<FixedVolume> volumeAB_, volumeBA_, boardings_;
    FixedVolume assigned_;
    bool overflow_ = false;
};

void PathStep::StoreTransitTime(double value, int row, int column) {
    if (value < 0) {
        // One stop for the run, however many cells are negative, and it names the
        // first of them whatever the thread count: the zones before the first row
        // found are all worked out (NegativeBefore), and the rest of its row too.
        const std::lock_guard<std::mutex> guard(negativeLock_);
        if (negativeRow_ == 0 || row < negativeRow_ || (row == negativeRow_ && column < negativeColumn_)) {
            negativeRow_ = row;
            negativeColumn_ = column;
        }
        return;
    }
    // Times above 7200 are held at 7200, then rounded half to even into the int16 cell; for
    // example, 12.5 becomes 12 and 13.5 becomes 14.
    if (value > 7200) value = 7200;
    timeRows_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(zones_) + static_cast<std::size_t>(column - 1)] =
        static_cast<std::int16_t>(RoundHalfEven(value));
}

bool PathStep::NegativeBefore(int z) {
    const std::lock_guard<std::mutex> guard(negativeLock_);
    // Zones after the first negative row found are skipped; zones before it still run, since they
    // may hold an earlier negative cell.
    return negativeRow_ != 0 && negativeRow_ < z;
}

void PathStep::StopOnNegative() {
    // Centroid labels are shown with their trailing spaces trimmed.
    auto label = [&](int zone) {
        std::string text = net_.Centroids[static_cast<std::size_t>(net_.ZoneCentroid[static_cast<std::size_t>(zone)])].Label;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    // The centroids' connectors (their access times weighted by WalkWIn) and the
    // route links lead to the disutility.
    ShowFatalError(ctx_, LoadMessage(ctx_, 74),  // "Negative disutility detected!"
                   FileDetail(ProjectFilePath(ctx_, ctx_.params.TransitName), 0,
                              "from centroid " + label(negativeRow_) + " to centroid " + label(negativeColumn_)),
                   0);
}

void PathStep::ImpedanceZone(TransitTree& tree, int z, std::vector<double>& row) {
    std::fill(row.begin(), row.end(), 0.0);
    double shareSum = 0;
    const int c = net_.ZoneCentroid[static_cast<std::size_t>(z)];
    // A zone without a centroid (0) keeps a row of zeros.
    if (c > 0) {
        const TransitCentroid& centroid = net_.Centroids[static_cast<std::size_t>(c)];
        for (int r = centroid.FirstConnector; r < centroid.FirstConnector + centroid.ConnectorCount; ++r) {
            if (ctx_.Stopped()) break;
            const TransitConnector& root = net_.Connectors[static_cast<std::size_t>(r)];
            // One tree is built per connector of the origin centroid, rooted at that connector's
            // stop, and the boarding waits are added before any label is read.
            tree.Build(root.Stop);
            tree.AddStopWaits(root.Stop);
            for (int y = 1; y <= zones_; ++y) {
                const int cy = net_.ZoneCentroid[static_cast<std::size_t>(y)];
                if (cy == 0) continue;
                const TransitCentroid& other = net_.Centroids[static_cast<std::size_t>(cy)];
                double s = 0, t = 0;
                // For destination y the cost is the share-weighted mean, over y's connectors, of
                // stop label plus access times accessFactor_; the origin connector's access is
                // added and the result weighted by its share. Example: origin shares 60 and 40
                // giving 10 and 20 yield (600 + 800) / 100 = 14 after the division below.
                for (int q = other.FirstConnector; q < other.FirstConnector + other.ConnectorCount; ++q) {
                    const TransitConnector& cq = net_.Connectors[static_cast<std::size_t>(q)];
                    s += cq.Share;
                    t += (tree.label[static_cast<std::size_t>(cq.Stop)] + cq.Access * accessFactor_) * cq.Share;
                }
                // A destination whose connector shares sum to 0 gets nothing from this root.
                if (s > 0) row[static_cast<std::size_t>(y)] += root.Share * (t / s + root.Access * accessFactor_);
            }
            shareSum += root.Share;
        }
    }
    for (int y = 1; y <= zones_; ++y) {
        double& v = row[static_cast<std::size_t>(y)];
        // With no origin share (no centroid, no connectors or all shares zero), the values are
        // stored undivided.
        if (shareSum > 0) v /= shareSum;
        StoreTransitTime(v, z, y);
    }
    if (writeTranDis_) {
        // All workers share the one file, so each write holds lock_ and passes its zone number z;
        // a failed write is reported unless the run has already stopped.
        std::lock_guard<std::mutex> g(lock_);
        try {
            tranDis_.WriteRow(row, z, RecordsPerRowFor(zones_), zones_);
        } catch (const FileError& e) {
            if (!ctx_.Stopped()) ShowFatalError(ctx_, e.what(), e.file(), 0);
        }
    }
}

void PathStep::LoadZone(TransitTree& tree, int z, std::vector<double>& trips, WorkerLoads& w) {
    {
        std::lock_guard<std::mutex> g(lock_);
        try {
            // Row z is read under lock_ because the workers share the file; on a failure the zone
            // is dropped after the report.
            trips_.ReadRow(trips, z, RecordsPerRowFor(tripZones_), tripZones_);
        } catch (const FileError& e) {
            if (!ctx_.Stopped()) ShowFatalError(ctx_, e.what(), e.file(), 0);
            return;
        }
    }
    const int c = net_.ZoneCentroid[static_cast<std::size_t>(z)];
    // A zone without a centroid loads nothing, although its row was read.
    if (c <= 0) return;
    const TransitCentroid& centroid = net_.Centroids[static_cast<std::size_t>(c)];
    for (int r = centroid.FirstConnector; r < centroid.FirstConnector + centroid.ConnectorCount; ++r) {
        if (ctx_.Stopped()) return;
        const TransitConnector& root = net_.Connectors[static_cast<std::size_t>(r)];
        tree.Build(root.Stop);
        // nodeVolume is per root: trips are placed at the destination stops and then pushed toward
        // the root.
        std::fill(w.nodeVolume.begin(), w.nodeVolume.end(), 0.0);
        for (int y = 1; y <= zones_; ++y) {
            const int cy = net_.ZoneCentroid[static_cast<std::size_t>(y)];
            if (cy == 0) continue;
            const TransitCentroid& other = net_.Centroids[static_cast<std::size_t>(cy)];
            for (int q = other.FirstConnector; q < other.FirstConnector + other.ConnectorCount; ++q) {
                const TransitConnector& cq = net_.Connectors[static_cast<std::size_t>(q)];
                // Each destination's trips are split by the destination connector's share times
                // the origin connector's share, divided by 1000000; trips placed at the root stop
                // itself count as assigned but not as boardings.
                const double x = trips[static_cast<std::size_t>(y)] * cq.Share * root.Share / 1000000.0;
                w.nodeVolume[static_cast<std::size_t>(cq.Stop)] += x;
                if (!w.assigned.Add(x)) w.overflow = true;
                if (cq.Stop != root.Stop && !w.boardings[static_cast<std::size_t>(cq.Stop)].Add(x)) w.overflow = true;
            }
        }
        // Push the trips back toward the root, the latest settled node first.
        for (std::size_t i = tree.order.size(); i-- > 1;) {
            // order[0] is the root, which is not walked; it keeps whatever reaches it.
            const int node = tree.order[i];
            const TransitNode& n = net_.Nodes[static_cast<std::size_t>(node)];
            double total = 0;
            for (int e = n.NeighbourFirst; e < n.NeighbourFirst + n.NeighbourCount; ++e) {
                total += tree.weight[static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)])];
            }
            const double volume = w.nodeVolume[static_cast<std::size_t>(node)];
            for (int e = n.NeighbourFirst; e < n.NeighbourFirst + n.NeighbourCount; ++e) {
                const auto k = static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)]);
                const auto v = static_cast<std::size_t>(net_.NeighbourNodes[static_cast<std::size_t>(e)]);
                // Each link takes the node's volume in proportion to its weight: volume 10 over
                // weights 1 and 0.37 gives about 7.3 and 2.7. A node whose links all weigh 0
                // passes nothing on.
                const double s = total > 0 ? volume * tree.weight[k] / total : 0;
                w.nodeVolume[v] += s;
                if (s != 0) {
                    // The sum goes under AB when the node passing the volume is the link's A end,
                    // else under BA.
                    FixedVolume& sum = net_.Links[k].A == node ? w.volumeAB[k] : w.volumeBA[k];
                    if (!sum.Add(s)) w.overflow = true;
                }
                // Zeroing the weight after use stops the link's earlier-settled end, met later in
                // this walk, from sending volume back over it, and leaves the weights at 0 for the
                // next root.
                tree.weight[k] = 0;
            }
        }
    }
}

void PathStep::Worker(int index) {
    // Each worker has its own tree and row buffer; the loading accumulators are allocated only in
    // step 2.
    TransitTree tree(net_, ctx_.params);
    // The buffer holds the larger zone count plus slot 0, because it serves both as the impedance
    // row and as the trips row.
    std::vector<double> row(static_cast<std::size_t>(std::max(zones_, tripZones_)) + 1, 0.0);
    WorkerLoads loads;
    if (mode_ == 2) {
        loads.nodeVolume.assign(static_cast<std::size_t>(net_.NodeCount()) + 1, 0.0);
        loads.volumeAB.assign(static_cast<std::size_t>(net_.LinkCount()) + 1, FixedVolume());
        loads.volumeBA.assign(static_cast<std::size_t>(net_.LinkCount()) + 1, FixedVolume());
        loads.boardings.assign(static_cast<std::size_t>(net_.NodeCount()) + 1, FixedVolume());
    }
    for (;;) {
        if (ctx_.Stopped()) break;
        const int z = nextZone_.fetch_add(1);
        // A worker ends when the zones run out, the run stops, or a negative row lies before z.
        if (z > zones_ || NegativeBefore(z)) break;
        // Only worker 0 updates the status line, with the zone it has just taken.
        if (index == 0) ShowStatusText(ctx_, LoadMessage(ctx_, 75) + std::to_string(z) + ".");
        if (mode_ == 1) {
            ImpedanceZone(tree, z, row);
        } else {
            LoadZone(tree, z, row, loads);
        }
    }
    if (mode_ == 2) {
        std::lock_guard<std::mutex> g(lock_);
        // The merge stops at the first failed Add, and a worker's own overflow skips it entirely;
        // only boardings of nodes 1..FileNodeCount, the size of boardings_, are merged.
        bool ok = !loads.overflow && assigned_.Add(loads.assigned);
        for (std::size_t k = 1; ok && k < volumeAB_.size(); ++k) {
            ok = volumeAB_[k].Add(loads.volumeAB[k]) && volumeBA_[k].Add(loads.volumeBA[k]);
        }
        for (std::size_t v = 1; ok && v < boardings_.size(); ++v) ok = boardings_[v].Add(loads.boardings[v]);
        if (!ok) overflow_ = true;
    }
}

void PathStep::AssignNodeRoutes() {
    // A node's route is that of its last neighbour link with Code >= 0, or 0 when there is none.
    auto routeOf = [&](int v) {
        const TransitNode& n = net_.Nodes[static_cast<std::size_t>(v)];
        int route = 0;
        for (int e = n.NeighbourFirst; e < n.NeighbourFirst + n.NeighbourCount; ++e) {
            const TransitLink& l = net_.Links[static_cast<std::size_t>(net_.NeighbourLinks[static_cast<std::size_t>(e)])];
            if (l.Code >= 0) route = l.Route;
        }
        return route;
    };
    for (int i = 1; i <= net_.FileNodeCount; ++i) {
        TransitNode& n = net_.Nodes[static_cast<std::size_t>(i)];
        // Transfer points set the route of each of their sub-nodes; stops and rule stops set their
        // own.
        if (n.Kind <= kMaxTransferRoutes) {
            for (int j = 1; j <= n.Kind; ++j) {
                net_.Nodes[static_cast<std::size_t>(n.SubNodeBase + j)].Route = routeOf(n.SubNodeBase + j);
            }
        } else if (n.Kind == kStopKind || n.Kind == kRuleStopKind) {
            n.Route = routeOf(i);
        }
    }
}

void PathStep::Run() {
    const ParameterStore& p = ctx_.params;
    accessFactor_ = p.WalkWIn / 100;
    zones_ = net_.LabelledZoneCount;
    NetworkState& network = ctx_.model.network;
    if (mode_ == 1) {
        // One int16 per zone pair, origin-major.
        timeRows_.assign(static_cast<std::size_t>(zones_) * static_cast<std::size_t>(zones_), 0);
        // Step 2 takes its trip-table zone count from the network ZoneCount set here.
        network.ZoneCount = zones_;
        ctx_.model.odRows.RecordsPerRow = RecordsPerRowFor(zones_);
        writeTranDis_ = p.Disutilities == 'Y';
        if (writeTranDis_) {
            try {
                tranDis_.Create(ctx_.outputs, ReportsPath(ctx_, "TranDis.bin"));
            } catch (const FileError& e) {
                ShowFatalError(ctx_, e.what(), e.file(), 0);
                return;
            }
        }
        // Headways are computed once, before any worker reads the network.
        ComputeNodeHeadways(net_);
    } else {
        AssignNodeRoutes();
        tripZones_ = network.ZoneCount;
        const std::string path = TemporaryPath(ctx_, "TranTrip.tmp");
        const std::string file = ctx_.files.Resolve(path);
        try {
            trips_.OpenReadOnly(file);
        } catch (const FileError& e) {
            ShowFatalError(ctx_, e.what(), e.file(), 0);
            return;
        }
        // Every labelled zone needs a full row: zones_ rows of RecordsPerRowFor(tripZones_)
        // records, with the zone count held at 1 or more for that record count.
        const std::int64_t need =
            static_cast<std::int64_t>(zones_) * RecordsPerRowFor(std::max(tripZones_, 1)) * kRecordBytes;
        if (tripZones_ < zones_ || trips_.SizeInBytes() < need) {
            trips_.Close();
            ShowFatalError(ctx_, "Transit trip table short of the labelled zones", file, 0);
            return;
        }
        // The end-of-run conversions still read the table; Intermediate 'N' removes it then.
        if (p.Intermediate == 'N') DeleteAtRunEnd(ctx_, file);
        volumeAB_.assign(static_cast<std::size_t>(net_.LinkCount()) + 1, FixedVolume());
        volumeBA_.assign(static_cast<std::size_t>(net_.LinkCount()) + 1, FixedVolume());
        boardings_.assign(static_cast<std::size_t>(net_.FileNodeCount) + 1, FixedVolume());
    }

    // The results below are read after the workers end, so negativeRow_ and the sums are used
    // there without their locks.
    RunWorkers(ctx_, std::max(0, ctx_.run.ThreadCount), [this](int t) { Worker(t); });

    if (mode_ == 1) {
        tranDis_.Close();
        // The negative stop is raised once, after all workers end, and not when the run was
        // already stopped.
        if (negativeRow_ != 0 && !ctx_.Stopped()) StopOnNegative();
        if (ctx_.Stopped()) return;
        WriteTransitTimes(ctx_, net_, timeRows_);
        if (ctx_.Stopped()) return;
        WriteTransitSplits(ctx_, net_);
        return;
    }
    trips_.Close();
    if (overflow_) {
        // The transit trips put more on a link, a stop or the network as a whole than
        // a volume holds: the trips of the network named.
        ShowFatalError(ctx_, "Transit volume out of range",
                       FileDetail(ProjectFilePath(ctx_, ctx_.params.TransitName), 0,
                                  "the transit trips loaded on a link, at a stop or in all exceed " +
                                      ShortestText(FixedVolume::kLimit) + " trips, or are not numbers"),
                       0);
        return;
    }
    if (ctx_.Stopped()) return;  // partial volumes: no result files
    TransitLoads loads;
    loads.VolumeAB.assign(volumeAB_.size(), 0.0);
    loads.VolumeBA.assign(volumeBA_.size(), 0.0);
    // The fixed-point sums become doubles only here, after every worker's share is in.
    for (std::size_t k = 1; k < volumeAB_.size(); ++k) {
        loads.VolumeAB[k] = volumeAB_[k].Vehicles();
        loads.VolumeBA[k] = volumeBA_[k].Vehicles();
    }
    for (int v = 1; v <= net_.FileNodeCount; ++v) {
        // Boardings are stored on the file nodes themselves for the writers below.
        net_.Nodes[static_cast<std::size_t>(v)].Boardings = boardings_[static_cast<std::size_t>(v)].Vehicles();
    }
    loads.TripsAssigned = assigned_.Vehicles();
    ShowStatus(ctx_, 76);  // "Creating TRESULT.DTA."
    WriteTransitResults(ctx_, net_, loads);
    if (ctx_.Stopped()) return;
    // A false return ends the step before the system statistics.
    if (!WriteRouteRidership(ctx_, net_, loads)) return;
    if (p.SystemStat == 'Y') WriteSystemStatistics(ctx_, loads);
}

}  // namespace

void RunTransitPathStep(Context& ctx, TransitNetwork& net, int mode) {
    // Mode 1 computes the impedances and mode 2 the loading, each with a fresh PathStep.
    PathStep(ctx, net, mode).Run();
}

}  // namespace kez
