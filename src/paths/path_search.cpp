// The tree search: expansion with the turn and simple branches, the link step,
// relaxation, selection in the candidate order, and the reliability iteration.
// Every step is summed in double in the order written here, so that equal
// impedances are exact ties.
#include "paths/path_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kez {

namespace {

// State bits of a label. kLabeled means settled or closed; Expand skips such labels, so they are
// never relaxed again. kInCandidates means the label has a list position and a heap entry.
// kTouched means the label is in touched_ for Reset.
constexpr std::uint8_t kLabeled = 1;
constexpr std::uint8_t kInCandidates = 2;
constexpr std::uint8_t kTouched = 4;

// Every zone starts at this distance and keeps it while its centroid is unreached.
constexpr double kUnreachedZoneDistance = 7200.0;
// The value partner keeps when no other link at the node shares the arriving link's through code.
constexpr int kNoThroughPartner = -251;

// Trunc(t / minutes), held in an int.
int IntervalOffset(double t, double minutes) {
    // Minutes of zero or less give 0. Trunc goes toward zero: 37 over 15 gives 2, and -5 over 15
    // gives 0. Results clamp to plus or minus 1e9, and a NaN quotient fails the first test and
    // gives -1e9.
    if (!(minutes > 0)) return 0;
    const double q = std::trunc(t / minutes);
    if (!(q > -1e9)) return -1000000000;
    if (!(q < 1e9)) return 1000000000;
    return static_cast<int>(q);
}

}  // namespace

// Sizes every per-label, per-node and per-zone array once per network. The distance, interval and
// reliability arrays exist only when their switch is on, and the templated steps read them only
// then.
PathSearch::PathSearch(const PathNetwork& network) : network_(network) {
    const auto labels = At(network.LabelCount());
    travelTime_.assign(labels, kInfiniteImpedance);
    noExtra_.assign(labels, 0.0);
    clock_.assign(labels, 0.0);
    previous_.assign(labels, 0);
    state_.assign(labels, 0);
    position_.assign(labels, 0);
    heapIndex_.assign(labels, -1);
    // List positions start at 1 because Append increments count_ first, hence one more slot than
    // labels.
    list_.assign(labels + 1, 0);
    if (network.TripDistance) distance_.assign(labels, 0.0);
    if (network.TimeIntervals) {
        firstIntervalTime_.assign(labels, 0.0);
        firstInterval_.assign(labels, 0);
    }
    if (network.Reliable) {
        reliabilityTotal_.assign(labels, 0.0);
        reliabilityCorrect_.assign(labels, 0.0);
        charged_.assign(labels, 0.0);
        fresh_.assign(labels, 0.0);
        original_.assign(labels, 0.0);
    }
    // Labels closed in the network start labeled, so no search enters them.
    for (std::size_t l = 0; l < labels; ++l) state_[l] = network.InitiallyClosed[l] != 0 ? kLabeled : 0;
    // The root link: both labels settled at impedance 0.
    travelTime_[0] = travelTime_[1] = 0;
    previous_[0] = previous_[1] = 16000000;

    const auto nodes = At(network.NodeCount + 1);
    arrivalLink_.assign(nodes, 0);
    nodeTime_.assign(nodes, kInfiniteImpedance);
    nodeClock_.assign(nodes, kInfiniteImpedance);
    nodeDistance_.assign(nodes, kInfiniteImpedance);
    const auto zones = At(network.ZoneCount + 1);
    zoneTime_.assign(zones, kInfiniteImpedance);
    zoneClock_.assign(zones, kInfiniteImpedance);
    zoneDistance_.assign(zones, kUnreachedZoneDistance);
}

// ---- Reset to an empty tree, only where the last tree wrote ----

void PathSearch::Touch(int label) {
    // Each label enters touched_ once per tree, so Reset restores only what this tree changed.
    std::uint8_t& s = state_[At(label)];
    if ((s & kTouched) == 0) {
        s |= kTouched;
        touched_.push_back(label);
    }
}

void PathSearch::TouchNode(int node) {
    // A node is listed only while still untouched. Select sets arrivalLink_ right after its call,
    // so Record's later call for the same node adds no duplicate.
    if (arrivalLink_[At(node)] == 0 && nodeTime_[At(node)] >= kInfiniteImpedance) touchedNodes_.push_back(node);
}

// Restores only touched labels, nodes and zones, so a reset costs the size of the last tree, not
// of the network. charged_, fresh_ and original_ are left alone; BuildReliableTrees carries them
// between iterations.
void PathSearch::Reset() {
    const bool distance = network_.TripDistance;
    const bool intervals = network_.TimeIntervals;
    const bool reliable = network_.Reliable;
    for (const int label : touched_) {
        const std::size_t l = At(label);
        travelTime_[l] = kInfiniteImpedance;
        noExtra_[l] = 0;
        clock_[l] = 0;
        previous_[l] = 0;
        if (distance) distance_[l] = 0;
        if (intervals) {
            firstIntervalTime_[l] = 0;
            firstInterval_[l] = 0;
        }
        if (reliable) reliabilityTotal_[l] = reliabilityCorrect_[l] = 0;
        state_[l] = network_.InitiallyClosed[l] != 0 ? kLabeled : 0;
    }
    touched_.clear();
    for (const int node : touchedNodes_) {
        const std::size_t n = At(node);
        arrivalLink_[n] = 0;
        nodeTime_[n] = nodeClock_[n] = nodeDistance_[n] = kInfiniteImpedance;
    }
    touchedNodes_.clear();
    for (const int zone : touchedZones_) {
        const std::size_t z = At(zone);
        zoneTime_[z] = zoneClock_[z] = kInfiniteImpedance;
        zoneDistance_[z] = kUnreachedZoneDistance;
    }
    touchedZones_.clear();
    count_ = 0;
    holes_.clear();
    // Labels still in the heap get their index cleared before the heap empties.
    for (const HeapEntry& e : heap_) heapIndex_[At(e.label)] = -1;
    heap_.clear();
}

// ---- Indexed 4-ary heap keyed by (impedance, list position) ----

bool PathSearch::HeapLess(std::size_t a, std::size_t b) const {
    // Ties in impedance go to the lower list position, so selection among equal labels follows the
    // candidate list order.
    const HeapEntry& x = heap_[a];
    const HeapEntry& y = heap_[b];
    return x.time < y.time || (x.time == y.time && x.position < y.position);
}

void PathSearch::HeapPlace(std::size_t i, int label) { heapIndex_[At(label)] = static_cast<int>(i); }

// The children of i are 4i+1..4i+4 and its parent is (i-1)/4, so entry 5's parent is 1. The moving
// entry is held aside and written once, and HeapPlace keeps heapIndex_ in step for each shifted
// entry.
void PathSearch::HeapUp(std::size_t i) {
    const HeapEntry moving = heap_[i];
    while (i > 0) {
        const std::size_t parent = (i - 1) / 4;
        const HeapEntry& p = heap_[parent];
        if (!(moving.time < p.time || (moving.time == p.time && moving.position < p.position))) break;
        heap_[i] = p;
        HeapPlace(i, p.label);
        i = parent;
    }
    heap_[i] = moving;
    HeapPlace(i, moving.label);
}

void PathSearch::HeapDown(std::size_t i) {
    const std::size_t size = heap_.size();
    const HeapEntry moving = heap_[i];
    for (;;) {
        const std::size_t first = 4 * i + 1;
        if (first >= size) break;
        std::size_t best = first;
        const std::size_t last = std::min(first + 4, size);
        for (std::size_t c = first + 1; c < last; ++c) {
            if (HeapLess(c, best)) best = c;
        }
        const HeapEntry& b = heap_[best];
        if (!(b.time < moving.time || (b.time == moving.time && b.position < moving.position))) break;
        heap_[i] = b;
        HeapPlace(i, b.label);
        i = best;
    }
    heap_[i] = moving;
    HeapPlace(i, moving.label);
}

int PathSearch::HeapPop() {
    const int label = heap_.front().label;
    heapIndex_[At(label)] = -1;
    const HeapEntry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_.front() = last;
        HeapDown(0);
    }
    return label;
}

// A label not in the heap is ignored. The last entry fills the freed slot, is sifted up, then down
// from wherever it ended; at most one of the two moves it.
void PathSearch::HeapRemove(int label) {
    const int index = heapIndex_[At(label)];
    if (index < 0) return;
    heapIndex_[At(label)] = -1;
    const auto i = At(index);
    const HeapEntry last = heap_.back();
    heap_.pop_back();
    if (i == heap_.size()) return;
    heap_[i] = last;
    HeapPlace(i, last.label);
    HeapUp(i);
    HeapDown(At(heapIndex_[At(last.label)]));
}

// ---- Candidate list ----

void PathSearch::Append(int label) {
    ++count_;
    list_[At(count_)] = label;
    position_[At(label)] = count_;
    state_[At(label)] |= kInCandidates;
    // The heap entry copies the impedance now; LinkStep updates it whenever the label improves.
    heap_.push_back({travelTime_[At(label)], count_, label});
    HeapUp(heap_.size() - 1);
}

// A settled or closed label leaves the list here, at its position, and stays
// there as a hole until the next selection fills it (Close and Select).
void PathSearch::Close(int label) {
    // Closing also marks the label labeled and touched, so Reset reopens it. A label already
    // labeled keeps its state.
    std::uint8_t& s = state_[At(label)];
    if ((s & kInCandidates) != 0) {
        s &= static_cast<std::uint8_t>(~kInCandidates);
        holes_.push_back(position_[At(label)]);
        HeapRemove(label);
    }
    if ((s & kLabeled) == 0) {
        s |= kLabeled;
        Touch(label);
    }
}

// The holes in ascending position, each taking the entry then last; holes at
// the end drop off.
void PathSearch::FillHoles() {
    if (holes_.empty()) return;
    if (holes_.size() > 1) std::sort(holes_.begin(), holes_.end());
    // Worked: with count 5 and holes {2, 5}, hole 2 first pops entry 5, itself a hole, which
    // drops; entry 4 then moves into position 2 and count ends at 3. Hole 5 is then past the end
    // and skipped.
    for (const int hole : holes_) {
        if (hole > count_) continue;  // dropped off the end already
        for (;;) {
            const int last = list_[At(count_)];
            --count_;
            if (hole > count_) break;  // the hole was the last entry
            if ((state_[At(last)] & kInCandidates) == 0) continue;  // a hole at the end drops off
            list_[At(hole)] = last;
            position_[At(last)] = hole;
            const int index = heapIndex_[At(last)];
            heap_[At(index)].position = hole;
            // The position only decreased, so the entry can only rise in the heap.
            HeapUp(At(index));
            break;
        }
    }
    holes_.clear();
}

// ---- Expansion ----

void PathSearch::TurnPenalty(int inLink, int outLink, double& penalty, double& trueLeft) const {
    // Scans the in-link's penalty range and takes the first entry for the out link. With
    // intervals, the entry must also be for interval CurrentInterval + penaltyOffset_. With no
    // match, both outputs are 0.
    const PathNetwork& n = network_;
    const int begin = n.PenaltyBegin[At(inLink)];
    const int end = n.PenaltyBegin[At(inLink + 1)];
    const int interval = n.CurrentInterval + penaltyOffset_;
    for (int i = begin; i < end; ++i) {
        const TurnPenaltyEntry& e = n.Penalties[At(i)];
        if (e.OutLink == outLink && (!n.TimeIntervals || e.PInterval == interval)) {
            penalty = e.Penalty;
            trueLeft = e.TrueLeftPenalty;
            return;
        }
    }
    penalty = 0;
    trueLeft = 0;
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Expand() {
    const PathNetwork& n = network_;
    const int node = currentNode_;
    // c is the link the current label arrived on; nl is the node's entry count less one.
    const int c = currentLabel_ >> 1;
    const int begin = n.AdjacencyBegin[At(node)];
    const int end = n.AdjacencyEnd[At(node)];
    const int nl = end - begin - 1;
    const std::uint8_t flags = n.NodeFlags[At(node)];
    const int arrivingType = n.LinkType[At(c)];
    const double w = n.TimeWeight;
    // perTurn is true when the arriving link has a non-empty penalty range.
    const bool perTurn = n.PenaltyBegin[At(c + 1)] > n.PenaltyBegin[At(c)];
    const bool intersection = (flags & kNodeIntersection) != 0;

    // The turn branch runs only at priced nodes with three or more links, and not from the root
    // link. If the arriving link is not among the node's entries, control falls through to the
    // simple branch.
    if ((flags & kNodeTurnPriced) != 0 && nl > 1 && arrivingType != 3) {
        // Turn branch.
        const std::array<double, 4>& pen = n.NodePenalties[At(node)];
        const double through = pen[0];
        // An arriving link of type 4 may not turn left. A U-turn costs infinite at an intersection
        // without a permit and nothing at any other node.
        const double left = arrivingType == 4 ? kInfiniteImpedance : pen[1];
        const double rightOKRed = pen[2];
        const double rightNoRed = pen[3];
        const double uTurn = intersection && (flags & kNodeUTurnPermit) == 0 ? kInfiniteImpedance : 0.0;
        const int arrivingCode = n.ThroughCode[At(c)];
        int a = -1;
        int partner = kNoThroughPartner;
        // The partner is the last other entry sharing the arriving through code. Types 2 and 4
        // give k; type 1 gives k when it ends here and -k when it starts here.
        for (int k = 0; k <= nl; ++k) {
            const int l = n.EntryLink[At(begin + k)];
            if (l == c) {
                a = k;
                continue;
            }
            if (n.ThroughCode[At(l)] != arrivingCode) continue;
            const int type = n.LinkType[At(l)];
            if (type == 2 || type == 4) {
                partner = k;
            } else if (type == 1) {
                if (n.LinkB[At(l)] == node) {
                    partner = k;
                } else if (n.LinkA[At(l)] == node) {
                    partner = -k;
                }
            }
        }
        if (a >= 0) {
            const int m = (nl + 1) - n.NodeConnectors[At(node)];
            const int rankA = n.EntryRank[At(begin + a)];
            // Ranks below the arriving one are shifted up by m (entries less connectors), so ranks
            // count on from the arriving link. With ranks 1..4, m 4 and the arrival at rank 3:
            // rank 4 stays 4, rank 1 becomes 5 and rank 2 becomes 6.
            auto relative = [&](int k) {
                const int r = n.EntryRank[At(begin + k)];
                return r < rankA ? r + m : r;
            };
            const int relA = rankA;
            const int relP = partner >= 0 ? relative(partner) : 0;
            for (int k = 0; k <= nl; ++k) {
                const int l = n.EntryLink[At(begin + k)];
                const int label = 2 * l + n.EntryLeaving[At(begin + k)];
                if ((state_[At(label)] & kLabeled) != 0) continue;
                double impedance = 0;
                double time = 0;
                if (perTurn && !n.FreeFlowTree) {
                    double v = 0;
                    double t = 0;
                    TurnPenalty(c, l, v, t);
                    impedance += w * v;
                    time += t;
                }
                if (k == a) impedance += w * uTurn;
                bool isThrough = k != a;
                if (n.LinkType[At(l)] != 3) {
                    const int relK = relative(k);
                    double movement;
                    // The partner gets the through penalty. With no partner, or a negative one,
                    // every other link is a right turn. Otherwise links up to the partner's
                    // relative rank are right turns and those past it are left turns. A right turn
                    // at the next rank pays pen[2] and other right turns pay pen[3]. isThrough
                    // stays true only for the partner and for type 3 links other than the arriving
                    // one.
                    if (partner == kNoThroughPartner) {
                        movement = relK == relA + 1 ? rightOKRed : rightNoRed;
                        isThrough = false;
                    } else if ((partner < 0 && -partner == k) || partner == k) {
                        movement = through;
                    } else if (partner < 0 || (relK <= relP && k != a)) {
                        movement = relK == relA + 1 ? rightOKRed : rightNoRed;
                        isThrough = false;
                    } else {
                        movement = left;
                        isThrough = false;
                    }
                    impedance += w * movement;
                }
                LinkStep<kReliable, kIntervals, kDistance>(label, impedance, time, n.Length[At(l)], isThrough);
            }
            return;
        }
    }

    // Simple branch.
    const double u = intersection && arrivingType != 3 ? n.NodePenalties[At(node)][0] : 0.0;
    const bool uTurnAllowed = intersection && (flags & kNodeUTurnPermit) != 0;
    for (int k = 0; k <= nl; ++k) {
        const int l = n.EntryLink[At(begin + k)];
        const int label = 2 * l + n.EntryLeaving[At(begin + k)];
        if ((state_[At(label)] & kLabeled) != 0) continue;
        double impedance = w * (n.LinkType[At(l)] == 3 ? 0.0 : u);
        double time = 0;
        if (perTurn && !n.FreeFlowTree) {
            double v = 0;
            double t = 0;
            TurnPenalty(c, l, v, t);
            impedance += w * v;
            time += t;
        }
        // Going back out on the arriving link costs infinite unless the intersection permits
        // U-turns. A node that is not an intersection never permits it here.
        if (l == c && !uTurnAllowed) {
            time = kInfiniteImpedance;
            impedance = kInfiniteImpedance;
        }
        LinkStep<kReliable, kIntervals, kDistance>(label, impedance, time, n.Length[At(l)], true);
    }
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::LinkStep(int label, double impedance, double time, double distance, bool through) {
    const PathNetwork& n = network_;
    const int l = label >> 1;
    double entryTime = 0;
    int entryInterval = 0;
    int timeSlot = 0;
    int extraSlot = 0;
    int clockSlot = 0;
    if constexpr (kIntervals) {
        // The entry time is the current label's accumulated time plus the turn time. Worked: 47
        // minutes at 15-minute intervals is offset 3, clamped to slot 2 when there are 3 link
        // slots.
        entryTime = arrivalTime_ + time;
        entryInterval = IntervalOffset(entryTime, n.IntervalMinutes);
        if (n.DynamicTree) {
            const int slot = std::max(entryInterval, 0);
            if (n.LinkTimeSlots > 1) timeSlot = std::min(slot, n.LinkTimeSlots - 1);
            if (n.DynamicExtraSlots) extraSlot = std::min(slot, n.ExtraSlotCount - 1);
            if (n.DynamicClockSlots) clockSlot = std::min(slot, n.ClockSlotCount - 1);
        }
    }
    const double linkTime = n.SlotTime(timeSlot, label);
    time += linkTime;
    const double w = n.TimeWeight;
    // Slot 0 reuses the precomputed BaseCost; other slots rebuild the cost from that slot's own
    // time.
    const double own = timeSlot == 0 ? n.BaseCost[At(label)]
                                     : w * (n.ExtraTime[At(label)] + linkTime) + n.DistanceWeight * n.Length[At(l)];
    // Reliability trees add the own cost later, together with the reliability step, keeping their
    // summing order.
    if constexpr (!kReliable) impedance += own;
    if (n.ExtraSlotCount > 0) impedance += n.Added(n.AddedExtra, extraSlot, label);
    if (n.ClockSlotCount > 0) time += n.Added(n.AddedClock, clockSlot, label);
    // Negative steps clamp to 0 so a relaxed label never undercuts the label it came from.
    if (impedance < 0) impedance = 0;
    if (time < 0) time = 0;

    // Relaxation.
    ++relaxations_;
    const int cur = currentLabel_;
    double noExtra = noExtra_[At(cur)] + time;
    // The pause thresholds are after, 2*after+pause, 3*after+2*pause, and so on. The first
    // threshold the step crosses (old time at or below it, new time above) adds one pause. With
    // after 60 and pause 10: 50 to 70 crosses 60 and becomes 80, and 70 to 140 crosses 130 and
    // becomes 150. At most one pause is added per step, and steps of 999998 or more get none.
    if (n.Pauses && time < 999998) {
        const double after = n.PauseAfter;
        const double pause = n.PauseTime;
        for (int i = 0; i < 20; ++i) {
            const double g = (i + 1) * after + i * pause;
            if (noExtra <= g) break;
            if (noExtra_[At(cur)] <= g) {
                noExtra += pause;
                break;
            }
        }
    }
    double reliabilityStep = 0;
    double varianceStep = 0;
    if constexpr (kReliable) {
        // (A free-flow tree charges no term.)
        const double r = n.ReliabilityTerm(label, linkTime);
        // On the first iteration, the link's own term is charged and kept in original_. Later
        // iterations charge charged_, which holds the spread increase the previous tree found for
        // this label.
        if (iteration_ == 1) {
            reliabilityStep = r;
            original_[At(label)] = r;
        } else {
            reliabilityStep = charged_[At(label)];
        }
        impedance += own + reliabilityStep;
        // q is the original term of the arriving link in this label's direction. A through
        // movement adds twice the functional class's correlation times r times q to the variance.
        const double q = original_[At(2 * (cur >> 1) + (label & 1))];
        const int f = n.FunctionalIndex[At(l)];
        varianceStep = r * r + 2 * (through ? 1 : 0) * n.ReliabilityCorrelation[At(f)] * r * q;
    } else {
        (void)through;
    }
    const double t = travelTime_[At(cur)] + impedance;
    // Only a strictly smaller impedance replaces a label, so an equal one keeps its first path.
    if (!(t < travelTime_[At(label)])) return;
    Touch(label);
    travelTime_[At(label)] = t;
    noExtra_[At(label)] = noExtra;
    clock_[At(label)] = clock_[At(cur)] + time;
    if constexpr (kDistance) distance_[At(label)] = distance_[At(cur)] + distance;
    // previous_ holds the link the label came from, not that link's label.
    previous_[At(label)] = cur >> 1;
    if constexpr (kIntervals) {
        firstInterval_[At(label)] = entryInterval;
        firstIntervalTime_[At(label)] = entryTime;
    }
    if constexpr (kReliable) {
        reliabilityTotal_[At(label)] = reliabilityTotal_[At(cur)] + reliabilityStep;
        reliabilityCorrect_[At(label)] = reliabilityCorrect_[At(cur)] + varianceStep;
        // fresh_ is the increase in the square root of the variance over this step, at least 0.
        // BuildReliableTrees charges it in the next iteration.
        fresh_[At(label)] =
            std::max(0.0, std::sqrt(reliabilityCorrect_[At(label)]) - std::sqrt(reliabilityCorrect_[At(cur)]));
    }
    // A new candidate is appended. One already listed keeps its list position and only rises in
    // the heap, since its impedance fell.
    if ((state_[At(label)] & kInCandidates) == 0) {
        Append(label);
    } else {
        const auto index = At(heapIndex_[At(label)]);
        heap_[index].time = t;
        HeapUp(index);
    }
}

// ---- Selection ----

// The first settlement of a zone's centroid node (by zone) or of any other node.
template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Record(int label, int node) {
    const PathNetwork& n = network_;
    const bool centroid = (n.NodeFlags[At(node)] & kNodeCentroid) != 0;
    const int zone = centroid ? n.NodeZone[At(node)] : 0;
    const bool first = centroid ? zone > 0 && zoneTime_[At(zone)] >= kInfiniteImpedance
                                : nodeTime_[At(node)] >= kInfiniteImpedance;
    // Only the first settlement counts. A centroid whose zone is 0 is never recorded.
    if (!first) return;
    double best = travelTime_[At(label)];
    if constexpr (kReliable) {
        // The charged terms give way to the path's true spread.
        const double total = reliabilityTotal_[At(label)];
        const double spread = std::sqrt(reliabilityCorrect_[At(label)]);
        // Worked: impedance 10 with charged terms 2 and variance 9 records 10 - 2 + 3 = 11, and
        // adds |2 - 3| = 1 to the path error.
        best = best - total + spread;
        pathError_ += std::fabs(total - spread);
    }
    const double bestClock = clock_[At(label)];
    if (centroid) {
        touchedZones_.push_back(zone);
        zoneTime_[At(zone)] = best;
        zoneClock_[At(zone)] = bestClock;
        if constexpr (kDistance) zoneDistance_[At(zone)] = distance_[At(label)];
    } else {
        TouchNode(node);
        nodeTime_[At(node)] = best;
        nodeClock_[At(node)] = bestClock;
        if constexpr (kDistance) nodeDistance_[At(node)] = distance_[At(label)];
    }
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Select() {
    const PathNetwork& n = network_;
    do {
        FillHoles();
        // The tree ends when no candidate is left or the least impedance is infinite.
        if (heap_.empty() || !(heap_.front().time < kInfiniteImpedance)) {
            treeDone_ = true;
            return;
        }
        const int label = HeapPop();
        currentLabel_ = label;
        arrivalTime_ = noExtra_[At(label)];
        if constexpr (kIntervals) {
            penaltyOffset_ = IntervalOffset(arrivalTime_, n.IntervalMinutes);
            // The penalty interval is clamped only from above, to ExtraTimeSlots - 1.
            if (penaltyOffset_ >= n.ExtraTimeSlots) penaltyOffset_ = n.ExtraTimeSlots - 1;
        }
        ++settled_;
        std::uint8_t& s = state_[At(label)];
        s = static_cast<std::uint8_t>((s | kLabeled) & ~kInCandidates);
        // The settled label leaves a hole at its position, which the next selection's FillHoles
        // fills.
        holes_.push_back(position_[At(label)]);
        const int node = n.Head[At(label)];
        currentNode_ = node;
        // arrivalLink_ keeps the first link to reach the node.
        if (arrivalLink_[At(node)] == 0) {
            TouchNode(node);
            arrivalLink_[At(node)] = label >> 1;
        }
        // A settled centroid is recorded but never expanded: the loop selects again until it
        // settles a non-centroid. Only the root, expanded by Run, starts paths from a centroid.
        atCentroid_ = (n.NodeFlags[At(node)] & kNodeCentroid) != 0;
        Record<kReliable, kIntervals, kDistance>(label, node);
        if (!n.ForceVines && (n.NodeFlags[At(node)] & kNodeTurnPriced) == 0) {
            // Vines closed: the first arrival at the node is its only one.
            const int link = label >> 1;
            const int begin = n.AdjacencyBegin[At(node)];
            const int end = n.AdjacencyEnd[At(node)];
            for (int p = begin; p < end; ++p) {
                const int l = n.EntryLink[At(p)];
                if (l == link) continue;
                // With vines closed, the node's other inbound labels are closed. For an entry with
                // EntryLeaving 1, label 2 * l arrives here; for 0, label 2 * l + 1 does.
                Close(2 * l + (n.EntryLeaving[At(p)] != 0 ? 0 : 1));
            }
        }
    } while (atCentroid_);
}

// ---- Trees ----

template <bool kReliable, bool kIntervals, bool kDistance>
double PathSearch::Run(int root) {
    Reset();
    pathError_ = 0;
    // The search starts as if it arrived at root over root link 0 (label 1), so the first Expand
    // takes the simple branch with no node penalty.
    currentLabel_ = 1;
    currentNode_ = root;
    arrivalTime_ = 0;
    penaltyOffset_ = 0;
    treeDone_ = false;
    const PathNetwork& n = network_;
    // A root that is out of range or has no links gives an empty tree and a path error of 0.
    if (root < 1 || root > n.NodeCount || n.AdjacencyEnd[At(root)] <= n.AdjacencyBegin[At(root)]) return 0;
    do {
        Expand<kReliable, kIntervals, kDistance>();
        Select<kReliable, kIntervals, kDistance>();
    } while (!treeDone_);
    return pathError_;
}

// Picks the instance matching the network's interval and distance switches, so the per-step tests
// are fixed at compile time. Reliability is off here.
void PathSearch::BuildTree(int root) {
    const PathNetwork& n = network_;
    if (n.TimeIntervals && n.TripDistance) {
        Run<false, true, true>(root);
    } else if (n.TimeIntervals) {
        Run<false, true, false>(root);
    } else if (n.TripDistance) {
        Run<false, false, true>(root);
    } else {
        Run<false, false, false>(root);
    }
}

// Runs at least one tree and at most ReliabilityIterations trees (one when that is 1 or less).
// From the second tree on, it stops early once the path error falls below 1e-8.
double PathSearch::BuildReliableTrees(int root) {
    const PathNetwork& n = network_;
    double error = 0;
    iteration_ = 0;
    bool converged = false;
    do {
        ++iteration_;
        if (iteration_ == 1) {
            // Every root starts from no charged terms; the links' own terms are
            // those of this root's first tree.
            std::fill(charged_.begin(), charged_.end(), 0.0);
            std::fill(fresh_.begin(), fresh_.end(), 0.0);
            std::fill(original_.begin(), original_.end(), 0.0);
        }
        if (n.TimeIntervals) {
            error = n.TripDistance ? Run<true, true, true>(root) : Run<true, true, false>(root);
        } else {
            error = n.TripDistance ? Run<true, false, true>(root) : Run<true, false, false>(root);
        }
        converged = iteration_ > 1 && error < 0.00000001;
        // Each tree's spread increases become the next tree's charged terms. Labels 0 and 1 of the
        // root link are not carried over.
        std::copy(fresh_.begin() + 2, fresh_.end(), charged_.begin() + 2);
    } while (!(iteration_ >= n.ReliabilityIterations || converged));
    return error;
}

}  // namespace kez
