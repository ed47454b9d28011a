// The tree search: expansion with the turn and simple branches, the link step,
// relaxation, selection in the candidate order, and the reliability iteration.
// Every step is summed in double in the order written here, so that equal
// impedances are exact ties.
#include "paths/search/path_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "paths/search/path_files.h"

namespace kez {

namespace {

// Label flags; the bits above them hold the tree (generation) they belong to.
constexpr std::uint32_t kLabeled = 1;
constexpr std::uint32_t kInCandidates = 2;
constexpr std::uint32_t kFlagBits = 8;
constexpr std::uint32_t kLastGeneration = (1u << (32 - kFlagBits)) - 1;

constexpr double kUnreachedZoneDistance = 7200.0;
constexpr int kNoThroughPartner = -251;
constexpr std::size_t kArity = 4;

// The child of least impedance of slot i, or 0 when slot i has none.
template <class Entry>
[[gnu::always_inline]] inline std::size_t LeastChild(const Entry* h, std::size_t i, std::size_t size) {
    const std::size_t first = kArity * i + 1;
    if (first >= size) return 0;
    std::size_t best = first;
    const std::size_t last = std::min(first + kArity, size);
    for (std::size_t c = first + 1; c < last; ++c) best = h[c].time < h[best].time ? c : best;
    return best;
}

// Trunc(t / minutes), held in an int.
int IntervalOffset(double t, double minutes) {
    if (!(minutes > 0)) return 0;
    const double q = std::trunc(t / minutes);
    if (!(q > -1e9)) return -1000000000;
    if (!(q < 1e9)) return 1000000000;
    return static_cast<int>(q);
}

template <class T>
void Prefetch(const T* p) {
    __builtin_prefetch(static_cast<const void*>(p));
}

}  // namespace

PathSearch::PathSearch(const PathNetwork& network) { Use(network); }

void PathSearch::Use(const PathNetwork& network) {
    network_ = &network;
    const auto labels = At(network.LabelCount());
    // Every record of an earlier tree (of this network or another) carries an
    // older generation and reads as empty, so only the network's own facts are
    // copied in; the arrays keep their storage.
    labels_.resize(labels);
    states_.resize(labels, 0);
    for (std::size_t l = 0; l < labels; ++l) {
        labels_[l].info = l < network.Labels.size() ? network.Labels[l] : LabelInfo{};
    }
    externalLabel_.assign(labels, 0);
    for (std::size_t external = 0; external < labels && external < network.InternalLabel.size(); ++external) {
        const int internal = network.InternalLabel[external];
        if (internal >= 0 && At(internal) < labels) externalLabel_[At(internal)] = static_cast<int>(external);
    }
    list_.resize(labels + 1, 0);
    if (network.TimeIntervals) {
        firstIntervalTime_.resize(labels, 0.0);
        firstInterval_.resize(labels, 0);
    }
    if (network.Reliable) {
        reliabilityTotal_.resize(labels, 0.0);
        reliabilityCorrect_.resize(labels, 0.0);
        charged_.resize(labels, 0.0);
        fresh_.resize(labels, 0.0);
        original_.resize(labels, 0.0);
        for (std::size_t l = 0; l < 2 && l < labels; ++l) reliabilityTotal_[l] = reliabilityCorrect_[l] = 0;
    }
    // The root link: both labels settled at impedance 0, in every tree.
    for (std::size_t l = 0; l < 2 && l < labels; ++l) {
        LabelState& root = labels_[l];
        root.travelTime = root.noExtra = root.clock = root.distance = 0;
        root.previous = 16000000;
        root.position = 0;
    }
    reached_.clear();

    const auto nodes = At(network.NodeCount + 1);
    nodes_.resize(nodes);
    for (std::size_t v = 0; v < nodes; ++v) {
        nodes_[v].entriesBegin = v < network.Nodes.size() ? network.Nodes[v].Begin : 0;
    }
    nodeValues_.resize(nodes);
    // The zones the last tree wrote go back to unreached before the table's size changes.
    UnreachTouchedZones();
    const auto zones = At(network.ZoneCount + 1);
    zoneTime_.resize(zones, kInfiniteImpedance);
    zoneClock_.resize(zones, kInfiniteImpedance);
    zoneDistance_.resize(zones, kUnreachedZoneDistance);
    settled_ = 0;
    relaxations_ = 0;
}

// ---- Labels of the current tree ----

// A label whose state carries another generation has not been reached in this
// tree: its values are those of an empty tree.
bool PathSearch::Current(int label) const { return (states_[At(label)] >> kFlagBits) == generation_; }

std::uint32_t PathSearch::Flags(int label) const {
    const std::uint32_t s = states_[At(label)];
    if ((s >> kFlagBits) == generation_) return s & ((1u << kFlagBits) - 1);
    return labels_[At(label)].info.InitiallyClosed != 0 ? kLabeled : 0;
}

int PathSearch::PreviousLink(int label) const {
    const std::size_t l = Inside(label);
    return l < 2 || Current(static_cast<int>(l)) ? labels_[l].previous : 0;
}
double PathSearch::TravelTime(int label) const {
    const std::size_t l = Inside(label);
    return l < 2 || Current(static_cast<int>(l)) ? labels_[l].travelTime : kInfiniteImpedance;
}
double PathSearch::TravelTimeNoExtra(int label) const {
    const std::size_t l = Inside(label);
    return l < 2 || Current(static_cast<int>(l)) ? labels_[l].noExtra : 0.0;
}
double PathSearch::FirstIntervalTime(int label) const {
    const std::size_t l = Inside(label);
    return network_->TimeIntervals && l >= 2 && Current(static_cast<int>(l)) ? firstIntervalTime_[l] : 0.0;
}
int PathSearch::FirstInterval(int label) const {
    const std::size_t l = Inside(label);
    return network_->TimeIntervals && l >= 2 && Current(static_cast<int>(l)) ? firstInterval_[l] : 0;
}

void PathSearch::PlainLabelRecords(int links, char* skims, char* slices, std::uint32_t none, double reachLimit) const {
    // Every label as an unreached one (as PreviousLink and TravelTimeNoExtra give
    // it: no previous link, time 0), then the labels this tree reached.
    const std::size_t count = At(2 * links);
    if (unreachedRecords_.size() != 3 * count || unreachedRecord_ != none) {
        // Made once for the search: the records of `count` unreached labels.
        unreachedRecords_.resize(3 * count);
        for (std::size_t i = 0; i < count; ++i) PutRecord3(unreachedRecords_.data() + 3 * i, none);
        unreachedRecord_ = none;
    }
    std::memcpy(skims, unreachedRecords_.data(), 3 * count);
    std::memset(slices, 0.0 <= reachLimit ? 1 : 0, count);
    for (const int l : reached_) {
        const int external = externalLabel_[At(l)];
        if (external < 2 || external >= 2 * links + 2) continue;
        const std::size_t i = At(external - 2);
        const LabelState& label = labels_[At(l)];
        PutRecord3(skims + 3 * i, label.previous == 0 ? none : static_cast<std::uint32_t>(label.previous));
        slices[i] = static_cast<char>(label.noExtra <= reachLimit ? 1 : 0);
    }
}

// An empty tree: a new generation for the labels and the nodes' records (a
// record of another generation reads as empty); zones reset where the last tree
// wrote.
void PathSearch::UnreachTouchedZones() {
    for (const int zone : touchedZones_) {
        const std::size_t z = At(zone);
        zoneTime_[z] = zoneClock_[z] = kInfiniteImpedance;
        zoneDistance_[z] = kUnreachedZoneDistance;
    }
    touchedZones_.clear();
}

void PathSearch::Reset() {
    if (++generation_ > kLastGeneration) {
        std::fill(states_.begin(), states_.end(), 0u);
        for (NodeState& v : nodes_) v.generation = 0;
        for (NodeValues& v : nodeValues_) v.generation = 0;
        generation_ = 1;
    }
    reached_.clear();
    UnreachTouchedZones();
    count_ = 0;
    holes_.clear();
    heap_.clear();
}

// ---- 4-ary heap keyed by impedance ----
//
// The heap holds an entry for every impedance a candidate has had; only the one
// matching the candidate's present impedance counts, outdated ones are passed
// over when they reach the top. A candidate's impedance only ever decreases, so
// its present entry comes out first. Among equal impedances the candidate at the
// lowest list position is taken (Select), so positions need no heap order.

// `entry` rises from the free slot i to its place.
[[gnu::always_inline]] inline void PathSearch::HeapRise(std::size_t i, const HeapEntry& entry) {
    HeapEntry* h = heap_.data();
    while (i > 0) {
        const std::size_t parent = (i - 1) / kArity;
        if (!(entry.time < h[parent].time)) break;
        h[i] = h[parent];
        i = parent;
    }
    h[i] = entry;
}

[[gnu::always_inline]] inline void PathSearch::HeapPush(const HeapEntry& entry) {
    heap_.push_back(entry);
    HeapRise(heap_.size() - 1, entry);
}

// The hole left at the top sinks along the least children to the bottom, and
// the last entry rises from there (it most often belongs near the bottom).
[[gnu::always_inline]] inline void PathSearch::HeapPop() {
    const HeapEntry moving = heap_.back();
    heap_.pop_back();
    const std::size_t size = heap_.size();
    if (size == 0) return;
    HeapEntry* h = heap_.data();
    std::size_t i = 0;
    for (std::size_t best; (best = LeastChild(h, i, size)) != 0; i = best) h[i] = h[best];
    HeapRise(i, moving);
}

[[gnu::always_inline]] inline bool PathSearch::Present(const HeapEntry& e) const {
    const std::uint32_t s = states_[At(e.label)];
    return (s & kInCandidates) != 0 && (s >> kFlagBits) == generation_ && labels_[At(e.label)].travelTime == e.time;
}

// Removes the entry at slot i: the last entry takes its place and rises or sinks from there.
void PathSearch::HeapRemove(std::size_t i) {
    if (i == 0) {
        HeapPop();
        return;
    }
    const HeapEntry moving = heap_.back();
    heap_.pop_back();
    const std::size_t size = heap_.size();
    if (i == size) return;
    HeapEntry* h = heap_.data();
    if (moving.time < h[(i - 1) / kArity].time) {
        HeapRise(i, moving);
        return;
    }
    for (std::size_t best; (best = LeastChild(h, i, size)) != 0 && h[best].time < moving.time; i = best) h[i] = h[best];
    h[i] = moving;
}

// The candidate of least impedance, ties to the lowest list position; false when none is left.
// The entries of the least impedance are the top of the heap and those below it
// of the same impedance: they are looked through in place, and only the one taken
// leaves the heap.
bool PathSearch::TakeBest(HeapEntry& best) {
    while (!heap_.empty() && !Present(heap_.front())) HeapPop();
    if (heap_.empty()) return false;
    const HeapEntry* h = heap_.data();
    const std::size_t size = heap_.size();
    const double least = h[0].time;
    std::size_t taken = 0;
    const std::size_t children = std::min<std::size_t>(kArity + 1, size);
    bool tie = false;
    for (std::size_t c = 1; c < children; ++c) tie = tie || h[c].time == least;
    if (tie) {
        int position = labels_[At(h[0].label)].position;
        scan_.clear();
        for (std::size_t c = 1; c < children; ++c) {
            if (h[c].time == least) scan_.push_back(c);
        }
        while (!scan_.empty()) {
            const std::size_t i = scan_.back();
            scan_.pop_back();
            if (Present(h[i]) && labels_[At(h[i].label)].position < position) {
                position = labels_[At(h[i].label)].position;
                taken = i;
            }
            const std::size_t first = kArity * i + 1;
            const std::size_t last = std::min(first + kArity, size);
            for (std::size_t c = first; c < last; ++c) {
                if (h[c].time == least) scan_.push_back(c);
            }
        }
    }
    best = h[taken];
    HeapRemove(taken);
    return true;
}

// ---- Candidate list ----

// A candidate's new impedance enters the heap, unless the label will be closed
// before it could be taken: with vines closed, the first label settled at a
// node closes every other candidate reaching it (from another link), and a
// candidate reaching the node at a lower impedance is settled before this one.
// Such a label stays on the list (its position and values count) and enters
// the heap if it improves far enough.
[[gnu::always_inline]] inline void PathSearch::Enter(const AdjacencyEntry& entry, int label, double time) {
    NodeState& head = nodes_[At(entry.Head)];
    if (entry.ClosesAtHead && time > head.leastEntered) return;
    if (time < head.leastEntered) head.leastEntered = time;
    HeapPush({time, label, head.entriesBegin});
}

[[gnu::always_inline]] inline void PathSearch::Append(const AdjacencyEntry& entry, int label) {
    ++count_;
    list_[At(count_)] = label;
    labels_[At(label)].position = count_;
    states_[At(label)] |= kInCandidates;
    NodeState& head = nodes_[At(entry.Head)];
    if (head.generation != generation_) {
        // The node's first candidate of the tree.
        head.generation = generation_;
        head.arrivalLink = 0;
        head.pending = 0;
    }
    if (head.pending++ == 0) head.leastEntered = kInfiniteImpedance;
    Enter(entry, label, labels_[At(label)].travelTime);
}

// A candidate arriving at the current node leaves the list here, at its
// position, and stays there as a hole until the next selection fills it
// (FillHoles). A label that is not a candidate is closed where it would be
// relaxed (Closed).
[[gnu::always_inline]] inline void PathSearch::Close(int label) {
    if ((Flags(label) & kInCandidates) == 0) return;
    std::uint32_t& s = states_[At(label)];
    s = (s & ~kInCandidates) | kLabeled;
    holes_.push_back(labels_[At(label)].position);
    --nodes_[At(currentNode_)].pending;
}

// The holes in ascending position, each taking the entry then last; holes at
// the end drop off.
void PathSearch::FillHoles() {
    if (holes_.empty()) return;
    if (holes_.size() > 1) std::sort(holes_.begin(), holes_.end());
    for (const int hole : holes_) {
        if (hole > count_) continue;  // dropped off the end already
        for (;;) {
            const int last = list_[At(count_)];
            --count_;
            if (hole > count_) break;  // the hole was the last entry
            if ((states_[At(last)] & kInCandidates) == 0) continue;  // a hole at the end drops off
            list_[At(hole)] = last;
            labels_[At(last)].position = hole;
            break;
        }
    }
    holes_.clear();
}

// ---- Expansion ----

// The label leaving by the entry is settled, or closed because its head was
// settled with vines closed from another link.
// (The head's small record is looked at first: most labels leaving a node reach
// one settled before it, and so need no load of their own line.)
[[gnu::always_inline]] inline bool PathSearch::Closed(const AdjacencyEntry& entry) const {
    if (entry.ClosesAtHead) {
        const int arrival = ArrivalLink(entry.Head);
        if (arrival != 0 && arrival != entry.Link) return true;
    }
    const std::uint32_t s = states_[At(entry.Label)];
    return (s >> kFlagBits) == generation_ ? (s & kLabeled) != 0 : entry.InitiallyClosed != 0;
}

// The per-turn penalty of the turn from the arriving label onto `outLink`: the
// first of the in-link's entries for that out-link (and, with time intervals, for
// the interval the turn is made in), weighted into the impedance, its true-left
// delay into the time. A free-flow tree has none.
void PathSearch::AddTurnPenalty(const LabelInfo& in, int outLink, double& impedance, double& time) const {
    const PathNetwork& n = *network_;
    const int interval = n.CurrentInterval + penaltyOffset_;
    for (int i = in.PenaltyBegin; i < in.PenaltyEnd; ++i) {
        const TurnPenaltyEntry& e = n.Penalties[At(i)];
        if (e.OutLink == outLink && (!n.TimeIntervals || e.PInterval == interval)) {
            impedance += n.TimeWeight * e.Penalty;
            time += e.TrueLeftPenalty;
            return;
        }
    }
    // None matches: the turn costs (0, 0), added as the matching entry would be.
    impedance += n.TimeWeight * 0.0;
    time += 0.0;
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Expand() {
    const PathNetwork& n = *network_;
    const int node = currentNode_;
    const LabelInfo& arriving = labels_[At(currentLabel_)].info;
    const int c = arriving.Link;
    const NodeInfo& nodeInfo = n.Nodes[At(node)];
    const int begin = nodeInfo.Begin;
    const int nl = nodeInfo.End - begin - 1;
    const std::uint8_t flags = nodeInfo.Flags;
    const int arrivingType = arriving.LinkType;
    const double w = n.TimeWeight;
    const bool perTurn = arriving.PenaltyEnd > arriving.PenaltyBegin;
    const bool intersection = (flags & kNodeIntersection) != 0;
    const AdjacencyEntry* entries = n.Entries.data() + begin;

    if ((flags & kNodeTurnPriced) != 0 && nl > 1 && arrivingType != 3) {
        // Turn branch.
        const std::array<double, 4>& pen = n.NodePenalties[At(node)];
        const double through = pen[0];
        const double left = arrivingType == 4 ? kInfiniteImpedance : pen[1];
        const double rightOKRed = pen[2];
        const double rightNoRed = pen[3];
        const double uTurn = intersection && (flags & kNodeUTurnPermit) == 0 ? kInfiniteImpedance : 0.0;
        const int arrivingCode = arriving.ThroughCode;
        int a = -1;
        int partner = kNoThroughPartner;
        for (int k = 0; k <= nl; ++k) {
            const int l = entries[k].Link;
            if (l == c) {
                a = k;
                continue;
            }
            if (entries[k].ThroughCode != arrivingCode) continue;
            const int type = entries[k].LinkType;
            if (type == 2 || type == 4) {
                partner = k;
            } else if (type == 1) {
                // (Its B node is the node when it does not leave the node, or when
                // both its ends are the node.)
                if (entries[k].Leaving == 0 || entries[k].Head == node) {
                    partner = k;
                } else {
                    partner = -k;
                }
            }
        }
        if (a >= 0) {
            const int m = (nl + 1) - nodeInfo.Connectors;
            const int rankA = entries[a].Rank;
            auto relative = [&](int k) {
                const int r = entries[k].Rank;
                return r < rankA ? r + m : r;
            };
            const int relA = rankA;
            const int relP = partner >= 0 ? relative(partner) : 0;
            for (int k = 0; k <= nl; ++k) {
                const AdjacencyEntry& entry = entries[k];
                const int l = entry.Link;
                if (Closed(entry)) continue;
                double impedance = 0;
                double time = 0;
                if (perTurn) AddTurnPenalty(arriving, l, impedance, time);
                if (k == a) impedance += w * uTurn;
                bool isThrough = k != a;
                if (entry.LinkType != 3) {
                    const int relK = relative(k);
                    double movement;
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
                LinkStep<kReliable, kIntervals, kDistance>(entry, impedance, time, isThrough);
            }
            return;
        }
    }

    // Simple branch.
    const double u = intersection && arrivingType != 3 ? n.NodePenalties[At(node)][0] : 0.0;
    const bool uTurnAllowed = intersection && (flags & kNodeUTurnPermit) != 0;
    for (int k = 0; k <= nl; ++k) {
        const AdjacencyEntry& entry = entries[k];
        const int l = entry.Link;
        if (Closed(entry)) continue;
        double impedance = w * (entry.LinkType == 3 ? 0.0 : u);
        double time = 0;
        if (perTurn) AddTurnPenalty(arriving, l, impedance, time);
        if (l == c && !uTurnAllowed) {
            time = kInfiniteImpedance;
            impedance = kInfiniteImpedance;
        }
        LinkStep<kReliable, kIntervals, kDistance>(entry, impedance, time, true);
    }
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::LinkStep(const AdjacencyEntry& entry, double impedance, double time, bool through) {
    const PathNetwork& n = *network_;
    const int label = entry.Label;
    const double distance = kDistance ? n.Length[At(entry.Link)] : 0.0;
    double entryTime = 0;
    int entryInterval = 0;
    int timeSlot = 0;
    int extraSlot = 0;
    int clockSlot = 0;
    if constexpr (kIntervals) {
        entryTime = arrivalTime_ + time;
        entryInterval = IntervalOffset(entryTime, n.IntervalMinutes);
        if (n.DynamicTree) {
            const int slot = std::max(entryInterval, 0);
            if (n.LinkTimeSlots > 1) timeSlot = std::min(slot, n.LinkTimeSlots - 1);
            if (n.DynamicExtraSlots) extraSlot = std::min(slot, n.ExtraSlotCount - 1);
            if (n.DynamicClockSlots) clockSlot = std::min(slot, n.ClockSlotCount - 1);
        }
    }
    const double linkTime = timeSlot == 0 ? entry.BaseTime : n.SlotTime(timeSlot, label);
    time += linkTime;
    const double w = n.TimeWeight;
    const double own = timeSlot == 0 ? entry.BaseCost
                                     : w * (n.ExtraTime[At(label)] + linkTime) + n.DistanceWeight * n.Length[At(entry.Link)];
    if constexpr (!kReliable) impedance += own;
    if (n.ExtraSlotCount > 0) impedance += n.Added(n.AddedExtra, extraSlot, label);
    if (n.ClockSlotCount > 0) time += n.Added(n.AddedClock, clockSlot, label);
    if (impedance < 0) impedance = 0;
    if (time < 0) time = 0;

    // Relaxation.
    ++relaxations_;
    const int cur = currentLabel_;
    double noExtra = labels_[At(cur)].noExtra + time;
    if (n.Pauses && time < 999998) {
        const double after = n.PauseAfter;
        const double pause = n.PauseTime;
        for (int i = 0; i < 20; ++i) {
            const double g = (i + 1) * after + i * pause;
            if (noExtra <= g) break;
            if (labels_[At(cur)].noExtra <= g) {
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
        if (iteration_ == 1) {
            reliabilityStep = r;
            original_[At(label)] = r;
        } else {
            reliabilityStep = charged_[At(label)];
        }
        impedance += own + reliabilityStep;
        // The current link's own term in the direction of the next link.
        const double q = original_[At(n.InternalLabel[At(2 * currentLink_ + entry.Leaving)])];
        const int f = n.FunctionalIndex[At(entry.Link)];
        varianceStep = r * r + 2 * (through ? 1 : 0) * n.ReliabilityCorrelation[At(f)] * r * q;
    } else {
        (void)through;
    }
    const double t = labels_[At(cur)].travelTime + impedance;
    const bool current = Current(label);
    if (!(t < (current ? labels_[At(label)].travelTime : kInfiniteImpedance))) return;
    if (!current) {
        states_[At(label)] = generation_ << kFlagBits;
        reached_.push_back(label);
    }
    labels_[At(label)].travelTime = t;
    labels_[At(label)].noExtra = noExtra;
    labels_[At(label)].clock = labels_[At(cur)].clock + time;
    if constexpr (kDistance) labels_[At(label)].distance = labels_[At(cur)].distance + distance;
    labels_[At(label)].previous = currentLink_;
    if constexpr (kIntervals) {
        firstInterval_[At(label)] = entryInterval;
        firstIntervalTime_[At(label)] = entryTime;
    }
    if constexpr (kReliable) {
        reliabilityTotal_[At(label)] = reliabilityTotal_[At(cur)] + reliabilityStep;
        reliabilityCorrect_[At(label)] = reliabilityCorrect_[At(cur)] + varianceStep;
        fresh_[At(label)] =
            std::max(0.0, std::sqrt(reliabilityCorrect_[At(label)]) - std::sqrt(reliabilityCorrect_[At(cur)]));
    }
    if ((states_[At(label)] & kInCandidates) == 0) {
        Append(entry, label);
    } else {
        Enter(entry, label, t);
    }
}

// ---- Selection ----

// The first settlement of a zone's centroid node (by zone) or of any other node.
template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Record(int label, int node) {
    const PathNetwork& n = *network_;
    const NodeInfo& info = n.Nodes[At(node)];
    const bool centroid = (info.Flags & kNodeCentroid) != 0;
    const int zone = centroid ? info.Zone : 0;
    const bool first = centroid ? zone > 0 && zoneTime_[At(zone)] >= kInfiniteImpedance
                                : NodeValuesOf(node).time >= kInfiniteImpedance;
    if (!first) return;
    double best = labels_[At(label)].travelTime;
    if constexpr (kReliable) {
        // The charged terms give way to the path's true spread.
        const double total = reliabilityTotal_[At(label)];
        const double spread = std::sqrt(reliabilityCorrect_[At(label)]);
        best = best - total + spread;
        pathError_ += std::fabs(total - spread);
    }
    const double bestClock = labels_[At(label)].clock;
    if (centroid) {
        touchedZones_.push_back(zone);
        zoneTime_[At(zone)] = best;
        zoneClock_[At(zone)] = bestClock;
        if constexpr (kDistance) zoneDistance_[At(zone)] = labels_[At(label)].distance;
    } else {
        NodeValues& values = nodeValues_[At(node)];
        values.generation = generation_;
        values.time = best;
        values.clock = bestClock;
        values.distance = kDistance ? labels_[At(label)].distance : kInfiniteImpedance;
    }
}

template <bool kReliable, bool kIntervals, bool kDistance>
void PathSearch::Select() {
    const PathNetwork& n = *network_;
    do {
        FillHoles();
        HeapEntry best{};
        if (!TakeBest(best) || !(best.time < kInfiniteImpedance)) {
            treeDone_ = true;
            return;
        }
        if (!heap_.empty()) {
            // The next label to settle is most often the one now on top: fetch
            // what its settlement and expansion read while this one is handled.
            const HeapEntry& next = heap_.front();
            Prefetch(&labels_[At(next.label)]);
            Prefetch(n.Entries.data() + next.headBegin);
            Prefetch(labels_.data() + next.headBegin + 2);
        }
        const int label = best.label;
        const LabelInfo& info = labels_[At(label)].info;
        currentLabel_ = label;
        currentLink_ = info.Link;
        arrivalTime_ = labels_[At(label)].noExtra;
        if constexpr (kIntervals) {
            penaltyOffset_ = IntervalOffset(arrivalTime_, n.IntervalMinutes);
            if (penaltyOffset_ >= n.ExtraTimeSlots) penaltyOffset_ = n.ExtraTimeSlots - 1;
        }
        ++settled_;
        std::uint32_t& s = states_[At(label)];
        s = (s | kLabeled) & ~kInCandidates;
        holes_.push_back(labels_[At(label)].position);
        const int node = info.Head;
        --nodes_[At(node)].pending;
        currentNode_ = node;
        // (The node is fresh in this tree: the label was appended as a candidate reaching it.)
        if (nodes_[At(node)].arrivalLink == 0) nodes_[At(node)].arrivalLink = currentLink_;
        const NodeInfo& nodeInfo = n.Nodes[At(node)];
        atCentroid_ = (nodeInfo.Flags & kNodeCentroid) != 0;
        Record<kReliable, kIntervals, kDistance>(label, node);
        if (!n.ForceVines && (nodeInfo.Flags & kNodeTurnPriced) == 0 && nodes_[At(node)].pending > 0) {
            // Vines closed: the first arrival at the node is its only one. The
            // other arrivals on the list leave it now; the rest are closed where
            // they would be relaxed (Closed).
            // (Once none is left on the list, the rest are not candidates.)
            for (int p = nodeInfo.Begin; p < nodeInfo.End && nodes_[At(node)].pending > 0; ++p) {
                const AdjacencyEntry& entry = n.Entries[At(p)];
                if (entry.Link != currentLink_) Close(entry.Arriving);
            }
        }
    } while (atCentroid_);
}

// ---- Trees ----

template <bool kReliable, bool kIntervals, bool kDistance>
double PathSearch::Run(int root) {
    Reset();
    pathError_ = 0;
    currentLabel_ = 1;
    currentLink_ = 0;
    currentNode_ = 0;
    arrivalTime_ = 0;
    penaltyOffset_ = 0;
    treeDone_ = false;
    const PathNetwork& n = *network_;
    if (root < 1 || root > n.NodeCount) return 0;
    currentNode_ = n.InternalNode[At(root)];
    if (n.Nodes[At(currentNode_)].End <= n.Nodes[At(currentNode_)].Begin) return 0;
    do {
        Expand<kReliable, kIntervals, kDistance>();
        Select<kReliable, kIntervals, kDistance>();
    } while (!treeDone_);
    return pathError_;
}

void PathSearch::BuildTree(int root) {
    const PathNetwork& n = *network_;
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

double PathSearch::BuildReliableTrees(int root) {
    const PathNetwork& n = *network_;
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
        std::copy(fresh_.begin() + 2, fresh_.end(), charged_.begin() + 2);
    } while (!(iteration_ >= n.ReliabilityIterations || converged));
    return error;
}

}  // namespace kez
