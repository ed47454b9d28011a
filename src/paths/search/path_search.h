// The shortest-path tree of one root over link directions (labels), with turn
// penalties, vines, class pauses, time-interval slots and the reliability
// iteration. A PathSearch is one worker's arrays (a cache line per internal
// label, small records per label and node): allocated once and reused for
// every tree, also of a later class or of the pass's later intervals (Use); a new tree starts a new
// generation of the label and node records, and zone values are reset only
// where the last tree wrote.
//
// Which of equal paths wins is part of the result (every tree byte depends on
// it), so the search keeps the candidate order of a plain candidate list scanned
// for its least impedance: a label reached for the first time is appended; an
// improved label keeps its place; a settled or closed label leaves a hole that
// the next selection fills, holes in ascending position, each with the entry
// then last (holes at the end drop off); the least impedance is taken, ties to
// the lowest position. The list itself is kept (positions only matter among
// equal impedances); the least impedance comes from a 4-ary heap keyed by
// impedance that holds an entry per impedance a candidate has had (outdated
// entries are passed over; with vines closed, none for a candidate that a
// cheaper one reaching the same node will close), and the candidates of equal
// least impedance are compared by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paths/search/path_network.h"
#include "platform/huge_pages.h"

namespace kez {

class PathSearch {
public:
    // A candidate's key and what its settlement reads first.
    struct HeapEntry {
        double time;
        int label;
        int headBegin;  // the first adjacency entry of the node the label reaches
    };

    explicit PathSearch(const PathNetwork& network);
    // Searches `network` from now on (which must outlive its use), keeping the
    // arrays' storage: every tree after is as that of a new PathSearch of the
    // network, and the work counts start again from 0.
    void Use(const PathNetwork& network);

    // One plain tree from `root`.
    void BuildTree(int root);
    // The reliability iteration of `root`: trees until converged or
    // ReliabilityIterations; the path error of the last tree.
    double BuildReliableTrees(int root);
    // The tree of the network's kind: reliability trees when the class uses
    // them (returning the path error), else a plain tree (returning 0).
    double BuildRootTree(int root) { return network_->Reliable ? BuildReliableTrees(root) : (BuildTree(root), 0.0); }

    // ---- The last tree ----
    // The link whose label this label was reached from (0: from the root or never reached).
    // Labels are named 2l + 1 (A to B) and 2l (B to A) here.
    int PreviousLink(int label) const;
    double TravelTime(int label) const;
    double TravelTimeNoExtra(int label) const;
    double FirstIntervalTime(int label) const;
    int FirstInterval(int label) const;
    // The records of labels 2 .. 2 links + 1 of a tree without time intervals,
    // written for the labels the tree reached over those of an unreached label:
    // at `skims` the 3-byte previous link of each
    // (`none` when reached from the root or not reached), at `slices` a byte, 1
    // when its time without extra times is at most `reachLimit`, else 0.
    void PlainLabelRecords(int links, char* skims, char* slices, std::uint32_t none, double reachLimit) const;
    // The link of the first settled label that reached the node (0: not reached).
    int NodeArrivalLink(int node) const { return ArrivalLink(static_cast<int>(Place(node))); }
    // Impedance, clock time and distance of the first settled arrival: at a zone's
    // centroid node by zone, at any other node by node (999999 or, for zone
    // distances, 7200 when not reached).
    double ZoneTime(int zone) const { return zoneTime_[At(zone)]; }
    double ZoneClock(int zone) const { return zoneClock_[At(zone)]; }
    double ZoneDistance(int zone) const { return zoneDistance_[At(zone)]; }
    double NodeTime(int node) const { return NodeValuesOf(static_cast<int>(Place(node))).time; }
    double NodeClock(int node) const { return NodeValuesOf(static_cast<int>(Place(node))).clock; }
    double NodeDistance(int node) const { return NodeValuesOf(static_cast<int>(Place(node))).distance; }

    // Work of the trees built so far: labels settled and links relaxed.
    std::int64_t SettledLabels() const { return settled_; }
    std::int64_t Relaxations() const { return relaxations_; }

private:
    static std::size_t At(int i) { return static_cast<std::size_t>(i); }
    std::size_t Inside(int label) const { return At(network_->InternalLabel[At(label)]); }
    std::size_t Place(int node) const { return At(network_->InternalNode[At(node)]); }

    template <bool kReliable, bool kIntervals, bool kDistance>
    double Run(int root);
    template <bool kReliable, bool kIntervals, bool kDistance>
    void Expand();
    template <bool kReliable, bool kIntervals, bool kDistance>
    void LinkStep(const AdjacencyEntry& entry, double impedance, double time, bool through);
    template <bool kReliable, bool kIntervals, bool kDistance>
    void Select();
    template <bool kReliable, bool kIntervals, bool kDistance>
    void Record(int label, int node);
    void Reset();
    // The zones the last tree wrote, unreached again.
    void UnreachTouchedZones();
    bool Current(int label) const;
    std::uint32_t Flags(int label) const;
    bool Closed(const AdjacencyEntry& entry) const;
    void Close(int label);
    void AddTurnPenalty(const LabelInfo& in, int outLink, double& impedance, double& time) const;

    // Candidate list and heap.
    void Append(const AdjacencyEntry& entry, int label);
    void Enter(const AdjacencyEntry& entry, int label, double time);
    void FillHoles();
    void HeapRise(std::size_t i, const HeapEntry& entry);
    void HeapPush(const HeapEntry& entry);
    void HeapPop();
    void HeapRemove(std::size_t i);
    bool Present(const HeapEntry& e) const;
    bool TakeBest(HeapEntry& best);

    const PathNetwork* network_ = nullptr;

    // What a settlement or a relaxation reads and writes of a label, in one
    // cache line: its values in the tree, its list position and the network's
    // facts about it.
    struct alignas(64) LabelState {
        double travelTime = kInfiniteImpedance;
        double noExtra = 0;
        double clock = 0;
        double distance = 0;
        int previous = 0;
        int position = 0;
        LabelInfo info;
    };
    std::vector<LabelState, HugePageAllocator<LabelState>> labels_;
    // The state of each label, apart from its line, so that a label found closed
    // or not on the list costs no load of the line: flags in the low bits, the
    // tree they belong to above (see Current).
    std::vector<std::uint32_t> states_;
    std::uint32_t generation_ = 0;
    // The labels the present tree has reached, and the outside number of each label.
    std::vector<int> reached_;
    std::vector<int> externalLabel_;
    // The records of every label unreached (PlainLabelRecords), and the record of one.
    mutable std::string unreachedRecords_;
    mutable std::uint32_t unreachedRecord_ = 0;
    // Labels with time intervals or the reliability iteration.
    std::vector<double> firstIntervalTime_;
    std::vector<int> firstInterval_;
    std::vector<double> reliabilityTotal_, reliabilityCorrect_;

    // Reliability fields of the links (charged term, new term, own term of the first iteration).
    std::vector<double> charged_, fresh_, original_;
    int iteration_ = 0;
    double pathError_ = 0;

    // Nodes and zones.
    // What a relaxation reads of the node it reaches, kept apart from the values
    // of the first arrival, which only its settlement writes. Each holds the tree
    // (generation) it was written in: a record of another tree is an empty one,
    // so nothing is reset between trees.
    struct NodeState {
        // The least impedance entered in the heap for a candidate reaching
        // the node since its first candidate of the tree.
        double leastEntered = kInfiniteImpedance;
        int arrivalLink = 0;
        int pending = 0;  // candidates on the list that reach the node
        int entriesBegin = 0;  // the node's first adjacency entry (PathNetwork::Nodes)
        std::uint32_t generation = 0;
    };
    struct NodeValues {
        double time = kInfiniteImpedance;
        double clock = kInfiniteImpedance;
        double distance = kInfiniteImpedance;
        std::uint32_t generation = 0;
    };
    std::vector<NodeState> nodes_;
    std::vector<NodeValues> nodeValues_;
    int ArrivalLink(int node) const {
        const NodeState& v = nodes_[At(node)];
        return v.generation == generation_ ? v.arrivalLink : 0;
    }
    const NodeValues& NodeValuesOf(int node) const {
        static constexpr NodeValues kUnreached{};
        const NodeValues& v = nodeValues_[At(node)];
        return v.generation == generation_ ? v : kUnreached;
    }
    std::vector<double> zoneTime_, zoneClock_, zoneDistance_;
    std::vector<int> touchedZones_;

    // Candidate list: positions 1..count_, and each candidate's position.
    std::vector<int> list_;
    int count_ = 0;
    std::vector<int> holes_;
    std::vector<HeapEntry> heap_;
    std::vector<std::size_t> scan_;  // slots of the heap looked through for ties

    // Tree state.
    int currentLabel_ = 1;  // internal
    int currentLink_ = 0;
    int currentNode_ = 0;
    double arrivalTime_ = 0;
    int penaltyOffset_ = 0;
    bool treeDone_ = false;
    bool atCentroid_ = false;

    std::int64_t settled_ = 0;
    std::int64_t relaxations_ = 0;
};

}  // namespace kez
