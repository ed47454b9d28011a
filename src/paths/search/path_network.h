// The network as the trees of one vehicle class see it: flat, read-only arrays
// built once per class from the node and link tables, the adjacency blocks, the
// turn penalties and the added times, and shared by every path worker of the
// class.
//
// A label is a link direction. Outside the search a label is named 2l + 1 for
// travel on link l from its A node to its B node and 2l from B to A (labels 0
// and 1 belong to the virtual root link 0). Inside, labels are numbered in the
// order of the adjacency entries that leave a node, so that the labels a node
// expands lie together in memory; InternalLabel maps one numbering to the other.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/huge_pages.h"

namespace kez {

struct Context;

// Node flags.
inline constexpr std::uint8_t kNodeIntersection = 1;  // node type 1
inline constexpr std::uint8_t kNodeCentroid = 2;      // node type 2 or 5: ends paths
inline constexpr std::uint8_t kNodeTurnPriced = 4;    // turns at the node are priced
inline constexpr std::uint8_t kNodeUTurnPermit = 8;

// Impedance and time of an impossible move.
inline constexpr double kInfiniteImpedance = 999999.0;

struct NodeInfo {
    int Begin = 0;  // adjacency entries [Begin, End)
    int End = 0;
    int Zone = 0;        // zone of a centroid node (1..ZoneCount), else 0
    int Connectors = 0;  // entries ranked as connectors
    std::uint8_t Flags = 0;
};

// One adjacency entry of a node: a link leaving it, with what a relaxation of
// that link reads (kept to 40 bytes: an expansion reads every entry of its node).
struct AdjacencyEntry {
    int Label = 0;     // internal label leaving the node on the link
    int Arriving = 0;  // internal label arriving at the node on the link
    int Link = 0;
    int Head = 0;         // the (internal) node the leaving label reaches
    std::uint8_t Rank = 0;  // turn rank (nodes of three or more links): 1 .. 250, 251 a connector
    std::uint8_t LinkType = 0;
    std::uint8_t ThroughCode = 0;
    std::uint8_t Leaving = 0;  // direction of the leaving label: 1 when the node is the link's A node
    std::uint8_t InitiallyClosed = 0;  // the leaving label is B to A of a one-way link
    // With vines closed, the leaving label is closed once Head is settled from
    // another link: Head's turns are not priced and the label arrives there by
    // one of Head's entries.
    bool ClosesAtHead = false;
    double BaseTime = 0;  // PathNetwork::BaseTime of the leaving label
    double BaseCost = 0;  // PathNetwork::BaseCost of the leaving label
};

// What the search reads of the label it has settled (by internal label).
struct LabelInfo {
    int Head = 0;  // the (internal) node the label reaches
    int Link = 0;
    int PenaltyBegin = 0;  // the link's turn penalties as in-link: [PenaltyBegin, PenaltyEnd)
    int PenaltyEnd = 0;
    std::uint8_t LinkType = 0;
    std::uint8_t ThroughCode = 0;
    std::uint8_t Direction = 0;  // 1 A to B
    std::uint8_t InitiallyClosed = 0;  // B to A of a one-way link, and the root link
};

struct TurnPenaltyEntry {
    int OutLink = 0;
    int PInterval = 0;
    double Penalty = 0;
    double TrueLeftPenalty = 0;
};

struct PathNetwork {
    // ---- Sizes ----
    int NodeCount = 0;   // nodes 1..NodeCount (NodesRead)
    int LinkCount = 0;   // links 1..LinkCount
    int LinksRead = 0;   // links written to the tree files
    int ZoneCount = 0;   // zones 1..ZoneCount (CentroidCount)
    int LabelCount() const { return 2 * LinkCount + 2; }

    // ---- Settings of the class's trees ----
    int VehicleClass = 1;
    double TimeWeight = 1;      // w
    double DistanceWeight = 0;  // d
    bool TimeIntervals = false;  // the run has time intervals
    bool DynamicTree = false;    // link times from the interval in which the link is entered
    bool FreeFlowTree = false;   // free-flow times, no per-turn penalties, no reliability term
    bool TripDistance = false;
    bool ForceVines = false;
    bool Pauses = false;
    double PauseAfter = 0, PauseTime = 0;
    double IntervalMinutes = 0;
    int CurrentInterval = 0;
    int ExtraTimeSlots = 0;  // of the pass (time intervals)
    int LinkTimeSlots = 1;
    int ExtraSlotCount = 0;   // slots of AddedExtra in use (0: no added extra times)
    int ClockSlotCount = 0;   // slots of AddedClock in use (0: no added clock times)
    bool DynamicExtraSlots = false;  // added extra times by the entry interval
    bool DynamicClockSlots = false;

    // ---- Nodes, by internal node [0..NodeCount] ----
    // Inside, the nodes are stored in an order that keeps neighbours near each
    // other in memory (node 0 stays 0); InternalNode maps a node to its place.
    // No result depends on it: within a node the entries keep their order.
    std::vector<int> InternalNode;  // [node]: the internal node
    std::vector<NodeInfo> Nodes;
    std::vector<std::array<double, 4>> NodePenalties;  // Through, Left, RightOKRed, RightNoRed (type-1 nodes)

    // ---- Adjacency entries, by node ----
    std::vector<AdjacencyEntry, HugePageAllocator<AdjacencyEntry>> Entries;

    // ---- Links [0..LinkCount] ----
    std::vector<std::uint8_t> LinkType;
    std::vector<double> Length;
    std::vector<std::uint8_t> FunctionalIndex;  // FunctionalClass ordinal + 1

    // ---- Labels, by internal label [0..LabelCount) ----
    std::vector<int> InternalLabel;  // [2l + e]: the internal label
    std::vector<LabelInfo> Labels;
    std::vector<double> ExtraTime;  // the link's own extra time
    std::vector<double> BaseTime;   // the time of slot 0 (free-flow time in a free-flow tree)
    std::vector<double> BaseCost;   // w x (extra time + BaseTime) + d x length
    std::vector<double> FreeTime;
    // Link times of slots 1 .. LinkTimeSlots - 1 of a dynamic tree, slot-major.
    std::vector<double> SlotTimes;
    // Added times of the class: w x extra time, and clock time, slot-major.
    std::vector<double> AddedExtra, AddedClock;

    // ---- Turn penalties by in-link (none in a free-flow tree) ----
    std::vector<TurnPenaltyEntry> Penalties;

    // ---- Reliability ----
    bool Reliable = false;
    bool FirstPass = true;
    int ReliabilityIterations = 1;
    double ReliabilityWeight = 0;
    std::array<double, 15> ReliabilityConstant{}, ReliabilityTToExp{}, ReliabilityDExp{}, ReliabilityCorrelation{};

    double SlotTime(int slot, int label) const {
        return slot == 0 ? BaseTime[static_cast<std::size_t>(label)]
                         : SlotTimes[static_cast<std::size_t>(slot - 1) * static_cast<std::size_t>(LabelCount()) +
                                     static_cast<std::size_t>(label)];
    }
    double Added(const std::vector<double>& table, int slot, int label) const {
        return table[static_cast<std::size_t>(slot) * static_cast<std::size_t>(LabelCount()) +
                     static_cast<std::size_t>(label)];
    }
    // The reliability term r of (internal) label whose link time is `time`: 0 for
    // links not usable in the direction, without length, with a time that is not
    // positive, or when a power is not finite.
    double ReliabilityTerm(int label, double time) const;
};

// The nodes' storage order (PathNetwork::InternalNode) kept from one build to
// the next, with what it was made from: every node's neighbours, in the order
// of its adjacency entries, in stored order (each node's closed by -1). It
// depends on nothing else, so a build whose nodes have the same neighbours
// takes it as it is; any other makes it afresh.
struct NodeOrderKept {
    std::vector<int> order;  // [i]: the node stored at i
    std::vector<int> neighbours;
};

// The class's network from the context: the node and link tables, the adjacency
// blocks and ranks, TurnPenaltyNodes, the loaded turn penalties and the added
// times. Reads only the context; with `kept`, takes the storage order from there
// when it holds for this network, and keeps it there.
PathNetwork BuildPathNetwork(const Context& ctx, int vehicleClass, NodeOrderKept* kept = nullptr);

}  // namespace kez
