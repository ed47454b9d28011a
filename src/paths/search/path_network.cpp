// The class's flat network for the trees.
#include "paths/search/path_network.h"

#include <algorithm>
#include <cmath>

#include "model/context.h"
#include "model/pass_count.h"
#include "paths/path_state.h"
#include "paths/preparation/prepared_network.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The added-time values of the class in one slot into `out` (internal label order).
void FillAdded(const LinkTimeSlotTable& table, PathNetwork& n, int slots, double factor, std::vector<double>& out) {
    // Out holds one block of LabelCount values per slot, slot-major, all starting at 0. A slot or
    // class that has no table data keeps its zeros.
    const auto labels = At(n.LabelCount());
    out.assign(labels * At(slots), 0.0);
    // A table with no entry for this class leaves every added time at 0.
    if (table.size() <= At(n.VehicleClass)) return;
    for (int s = 0; s < slots; ++s) {
        // Labels 0 and 1 belong to the root link and have no added time. For example, external
        // label 7 is link 7 >> 1 = 3, and since 7 is odd it reads direction 0 (ab), values[3].
        for (int external = 2; external < n.LabelCount(); ++external) {
            // The tables hold direction ab (travel from A to B) first.
            const int direction = (external & 1) == 1 ? 0 : 1;
            const std::vector<double>& values = table[At(n.VehicleClass)][At(direction)][At(s)];
            // A slot vector must reach index LinkCount to be read, so a shorter one leaves this
            // slot's labels at 0.
            if (values.size() <= At(n.LinkCount)) continue;  // no values for this slot
            const double x = values[At(external >> 1)];
            // The value is stored under the internal label so that a relaxation reads it next to
            // the entry's own label. The factor carries the time weight into extra times.
            out[At(s) * labels + At(n.InternalLabel[At(external)])] = factor == 1.0 ? x : factor * x;
        }
    }
}

// The order in which the nodes are stored: breadth first over the adjacency
// blocks, from a node at the edge of each connected part (the last node reached
// from the part's lowest-numbered node), so that nodes near each other in the
// network lie near each other in memory. order[i] is the node stored at i.
std::vector<int> StorageOrder(const NetworkState& net, const PassState& pass, int nodes) {
    // order[0] stays 0, so node 0 keeps place 0. Without adjacency blocks the order is the
    // identity.
    std::vector<int> order(At(nodes + 1), 0);
    if (pass.AdjacentLinks == nullptr) {
        for (int v = 0; v <= nodes; ++v) order[At(v)] = v;
        return order;
    }
    auto neighbour = [&](int v, int k) {
        // Nl is one less than the node's entry count (k runs 0..Nl). The neighbour is the link's
        // other end.
        const LinkRecord& link = net.NetworkLinks[At(pass.AdjacentLinks[AdjacencyIndex(net.NetworkNodes[At(v)].Ll + k)])];
        return link.ANode == v ? link.BNode : link.ANode;
    };
    std::vector<int> mark(At(nodes + 1), 0);  // the last search that reached the node
    std::vector<int> queue;
    queue.reserve(At(nodes));
    // Breadth first from `start` over the nodes not yet stored, marking them with
    // `search`; the nodes reached are queue[from..].
    auto search = [&](int start, int tag, std::size_t from) {
        // Truncating to `from` discards the nodes reached by this part's previous search, so the
        // second search rewrites the same stretch of the queue.
        queue.resize(from);
        queue.push_back(start);
        mark[At(start)] = tag;
        for (std::size_t i = from; i < queue.size(); ++i) {
            const int v = queue[i];
            for (int k = 0; k <= net.NetworkNodes[At(v)].Nl; ++k) {
                const int w = neighbour(v, k);
                // Node 0 and numbers outside 1..nodes are skipped, as are stored nodes (mark -1)
                // and nodes this search has already queued.
                if (w < 1 || w > nodes || mark[At(w)] < 0 || mark[At(w)] == tag) continue;
                mark[At(w)] = tag;
                queue.push_back(w);
            }
        }
    };
    // Each search gets a new tag, so the second search of a part does not mistake the first
    // search's marks for its own.
    int tag = 0;
    for (int v = 1; v <= nodes; ++v) {
        if (mark[At(v)] < 0) continue;
        const std::size_t from = queue.size();
        // v is the lowest-numbered unstored node, so it starts a new connected part. The second
        // search starts from the last node reached. For example, on the chain 1-2-3 the first
        // search gives [1,2,3], the second gives [3,2,1], and so order[1..3] = 3,2,1.
        search(v, ++tag, from);
        search(queue.back(), ++tag, from);
        // Once stored, the part's nodes are never queued again by later parts.
        for (std::size_t i = from; i < queue.size(); ++i) mark[At(queue[i])] = -1;  // stored
    }
    for (std::size_t i = 0; i < queue.size(); ++i) order[i + 1] = queue[i];
    return order;
}

}  // namespace

double PathNetwork::ReliabilityTerm(int label, double time) const {
    // A free-flow tree carries no reliability term.
    if (FreeFlowTree) return 0;
    const LabelInfo& info = Labels[At(label)];
    const int type = info.LinkType;
    // In direction 0 (B to A) link type 1 is left out; in direction 1 (A to B) types 1, 2 and 4
    // count.
    const bool usable = info.Direction == 1 ? (type == 1 || type == 2 || type == 4) : (type == 2 || type == 4);
    const double len = Length[At(info.Link)];
    // !(len > 0) also turns away a NaN length.
    if (!usable || !(len > 0)) return 0;
    // A power of a time that is not positive is no term (a zero time with a
    // negative exponent has no value).
    if (!(time > 0)) return 0;
    const int f = FunctionalIndex[At(info.Link)];
    const double lengthPower = std::pow(len, ReliabilityDExp[At(f)]);
    if (!std::isfinite(lengthPower)) return 0;
    // On the first pass the time-ratio factor is left out, so the free time is not read.
    if (FirstPass) return ReliabilityWeight * time * ReliabilityConstant[At(f)] * lengthPower;
    const double free = FreeTime[At(label)];
    // A free time that is not positive would make the ratio undefined, so it gives no term.
    if (!(free > 0)) return 0;
    const double ratioPower = std::pow(time / free, ReliabilityTToExp[At(f)]);
    if (!std::isfinite(ratioPower)) return 0;
    return ReliabilityWeight * time * ReliabilityConstant[At(f)] * ratioPower * lengthPower;
}

PathNetwork BuildPathNetwork(const Context& ctx, int vehicleClass, NodeOrderKept* kept) {
    const ParameterStore& p = ctx.params;
    const NetworkState& net = ctx.model.network;
    const RunState& run = ctx.run;
    const auto c = At(vehicleClass);
    PathNetwork n;
    n.NodeCount = net.NodesRead;
    n.LinkCount = net.LinkCount;
    n.LinksRead = net.LinksRead;
    n.ZoneCount = net.CentroidCount;
    n.VehicleClass = vehicleClass;
    n.TimeWeight = p.ClassTimeWeight[c];
    n.DistanceWeight = p.ClassDistanceWeight[c];
    n.TimeIntervals = run.DynamicRun;
    // A class asks for dynamic paths with 'Y', but they apply only in a dynamic run.
    n.DynamicTree = run.DynamicRun && p.ClassDynamicPaths[c] == 'Y';
    n.FreeFlowTree = !n.DynamicTree && p.ClassDynamicPaths[c] == 'F';
    n.TripDistance = p.TripDistance == 'Y';
    n.ForceVines = p.ForceVines != 'N';
    n.Pauses = run.ClassPauses[c];
    n.PauseAfter = p.ClassAfterTime[c];
    n.PauseTime = p.ClassPauseTime[c];
    n.IntervalMinutes = p.IntervalMinutes;
    n.CurrentInterval = run.CurrentInterval;
    n.ExtraTimeSlots = run.pass.ExtraTimeSlots;
    // At least one slot, so the slot clamps and the SlotTimes sizing below never go negative.
    n.LinkTimeSlots = std::max(net.LinkTimeSlots, 1);
    n.Reliable = p.ReliabilityImpedance == 'Y' && p.Signalized94 == '7' && (p.Someway94 == '0' || p.Someway94 == '7');
    n.FirstPass = FirstPass(ctx);
    n.ReliabilityIterations = p.ReliabilityIterations;
    n.ReliabilityWeight = p.ReliabilityWeight;
    n.ReliabilityConstant = p.ReliabilityConstant;
    n.ReliabilityTToExp = p.ReliabilityTToExp;
    n.ReliabilityDExp = p.ReliabilityDExp;
    n.ReliabilityCorrelation = p.ReliabilityCorrelation;

    // Nodes and adjacency.
    const auto nodes = At(n.NodeCount + 1);
    const std::vector<std::uint8_t>& priced = ctx.paths->TurnPenaltyNodes;
    const PassState& pass = run.pass;
    // Maps an outside node to its internal place. Values outside 0..NodeCount pass through
    // unchanged.
    auto inside = [&](int v) { return v >= 0 && v <= n.NodeCount ? n.InternalNode[At(v)] : v; };
    // The nodes in the given storage order, with their entries; `neighbours`
    // takes every node's neighbours as NodeOrderKept holds them.
    std::vector<int> neighbours;
    // Every array is rebuilt from scratch because this may run twice: once with the kept order,
    // then afresh if that order does not hold.
    auto storeNodes = [&](const std::vector<int>& order) {
        n.Nodes.assign(nodes, NodeInfo{});
        n.NodePenalties.assign(nodes, {0, 0, 0, 0});
        n.Entries.clear();
        neighbours.clear();
        n.InternalNode.assign(nodes, 0);
        // InternalNode is filled before the entries, since inside() reads it for each entry's
        // Head.
        for (int i = 0; i <= n.NodeCount; ++i) n.InternalNode[At(order[At(i)])] = i;
        for (int i = 1; i <= n.NodeCount; ++i) {
            const int v = order[At(i)];
            const NodeRecord& node = net.NetworkNodes[At(v)];
            NodeInfo& info = n.Nodes[At(i)];
            if (node.NodeType == 1) {
                info.Flags |= kNodeIntersection;
                if (node.Penalties.UTurnPermit) info.Flags |= kNodeUTurnPermit;
                n.NodePenalties[At(i)] = {node.Penalties.ThroughPenalty, node.Penalties.LeftPenalty,
                                          node.Penalties.RightOKRedPenalty, node.Penalties.RightNoRedPenalty};
            }
            // A centroid whose number lies outside 1..ZoneCount keeps Zone 0.
            if (node.NodeType == 2 || node.NodeType == 5) {
                info.Flags |= kNodeCentroid;
                if (node.CentroidNumber >= 1 && node.CentroidNumber <= n.ZoneCount) info.Zone = node.CentroidNumber;
            }
            // Nodes beyond the end of TurnPenaltyNodes count as unpriced.
            if (At(v) < priced.size() && priced[At(v)] != 0) info.Flags |= kNodeTurnPriced;
            info.Begin = static_cast<int>(n.Entries.size());
            // Without adjacency blocks every node gets the empty range Begin == End.
            for (int k = 0; k <= node.Nl && pass.AdjacentLinks != nullptr; ++k) {
                const std::size_t position = AdjacencyIndex(node.Ll + k);
                AdjacencyEntry e;
                e.Link = pass.AdjacentLinks[position];
                const LinkRecord& link = net.NetworkLinks[At(e.Link)];
                // A link whose two ends are both this node counts as leaving.
                e.Leaving = link.ANode == v ? 1 : 0;
                const int neighbour = e.Leaving == 1 ? link.BNode : link.ANode;
                neighbours.push_back(neighbour);
                e.Head = inside(neighbour);
                // Label numbers in the outside numbering for now.
                e.Label = 2 * e.Link + e.Leaving;
                // For example, link 5 with this node as A gives Label 11 (A to B, leaving) and
                // Arriving 10 (B to A, arriving).
                e.Arriving = 2 * e.Link + (link.ANode == v ? 0 : 1);
                // Ranks are read only at nodes with three or more entries; otherwise the rank is
                // 0.
                e.Rank = static_cast<std::uint8_t>(node.Nl > 1 ? pass.AdjacentRanks[position] : 0);
                if (e.Rank > 250) ++info.Connectors;
                n.Entries.push_back(e);
            }
            info.End = static_cast<int>(n.Entries.size());
            // The -1 closes each node's list, so two networks whose neighbour lists merely run
            // together in the same sequence still compare different.
            neighbours.push_back(-1);
        }
    };
    // The kept order holds when every node has the neighbours it was made from.
    const bool reuse = kept != nullptr && kept->order.size() == nodes;
    if (reuse) storeNodes(kept->order);
    // Short-circuiting keeps a null `kept` from being read. A kept order whose neighbours differ
    // is replaced by a fresh order, and storeNodes runs again with it.
    if (!reuse || neighbours != kept->neighbours) {
        std::vector<int> order = StorageOrder(net, pass, n.NodeCount);
        storeNodes(order);
        if (kept != nullptr) {
            kept->order = std::move(order);
            // These neighbours were gathered under the fresh order, so the next build compares
            // against the order it will reuse.
            kept->neighbours = std::move(neighbours);
        }
    }

    // Internal labels: the root link's first, then in the order of the entries
    // that leave a node, then any label no entry leaves by.
    const auto labels = At(n.LabelCount());
    n.InternalLabel.assign(labels, -1);
    // The root link's labels keep their numbers 0 and 1.
    n.InternalLabel[0] = 0;
    n.InternalLabel[1] = 1;
    int next = 2;
    for (const AdjacencyEntry& e : n.Entries) {
        // A label gets its internal number at the first entry that leaves by it; later duplicates
        // keep that number.
        if (n.InternalLabel[At(e.Label)] < 0) n.InternalLabel[At(e.Label)] = next++;
    }
    for (std::size_t external = 2; external < labels; ++external) {
        // Labels that no entry leaves by take the remaining numbers in outside order, so
        // InternalLabel is a permutation of 0..LabelCount-1.
        if (n.InternalLabel[external] < 0) n.InternalLabel[external] = next++;
    }
    std::vector<std::uint8_t> arrivingSomewhere(labels, 0);
    for (AdjacencyEntry& e : n.Entries) {
        e.Label = n.InternalLabel[At(e.Label)];
        e.Arriving = n.InternalLabel[At(e.Arriving)];
        arrivingSomewhere[At(e.Arriving)] = 1;
    }
    for (AdjacencyEntry& e : n.Entries) {
        const NodeInfo& head = n.Nodes[At(e.Head)];
        // A leaving label can be closed at its head only if it appears as some entry's Arriving
        // label, because closing works through those entries (PathSearch::Select).
        e.ClosesAtHead = !n.ForceVines && (head.Flags & kNodeTurnPriced) == 0 && arrivingSomewhere[At(e.Label)] != 0;
    }

    // Links and labels.
    const auto links = At(n.LinkCount + 1);
    n.LinkType.assign(links, 0);
    n.Length.assign(links, 0.0);
    n.FunctionalIndex.assign(links, 1);
    n.Labels.assign(labels, LabelInfo{});
    n.ExtraTime.assign(labels, 0.0);
    n.BaseTime.assign(labels, 0.0);
    n.BaseCost.assign(labels, 0.0);
    n.FreeTime.assign(labels, 0.0);
    n.LinkType[0] = 3;  // the virtual root link
    // Both root labels start closed, and their head is node 0.
    n.Labels[0] = {.Head = 0, .Link = 0, .LinkType = 3, .Direction = 0, .InitiallyClosed = 1};
    n.Labels[1] = {.Head = 0, .Link = 0, .LinkType = 3, .Direction = 1, .InitiallyClosed = 1};
    const int dynamicSlots = n.DynamicTree ? n.LinkTimeSlots : 1;
    // Slot 0 lives in BaseTime, so SlotTimes holds only slots 1..N-1. For example, with 3 slots,
    // slot 2 of label L sits at labels + L.
    if (dynamicSlots > 1) n.SlotTimes.assign(At(dynamicSlots - 1) * labels, 0.0);
    for (int l = 1; l <= n.LinkCount; ++l) {
        const LinkRecord& link = net.NetworkLinks[At(l)];
        n.LinkType[At(l)] = link.LinkType;
        n.Length[At(l)] = link.LLength;
        n.FunctionalIndex[At(l)] = static_cast<std::uint8_t>(static_cast<int>(link.FunctionalClass) + 1);
        // e = 1 is external label 2l + 1, travel from A to B, which reads the AB times and reaches
        // the B node.
        for (int e = 0; e <= 1; ++e) {
            const auto label = At(n.InternalLabel[At(2 * l + e)]);
            const std::vector<double>& times = e == 1 ? link.TimeAB : link.TimeBA;
            LabelInfo& info = n.Labels[label];
            info.Head = inside(e == 1 ? link.BNode : link.ANode);
            info.Link = l;
            info.LinkType = link.LinkType;
            info.ThroughCode = link.ThroughCode;
            info.Direction = static_cast<std::uint8_t>(e);
            // Only the B-to-A label of a type-1 link starts closed.
            info.InitiallyClosed = link.LinkType == 1 && e == 0 ? 1 : 0;
            n.ExtraTime[label] = e == 1 ? link.ExtraTimeAB : link.ExtraTimeBA;
            n.FreeTime[label] = e == 1 ? link.FreeTimeAB : link.FreeTimeBA;
            n.BaseTime[label] = n.FreeFlowTree ? n.FreeTime[label] : (times.empty() ? 0.0 : times[0]);
            // For example, with w = 1, d = 0.5, extra time 2, base time 10 and length 4, the cost
            // is 1 × 12 + 0.5 × 4 = 14.
            n.BaseCost[label] = n.TimeWeight * (n.ExtraTime[label] + n.BaseTime[label]) +
                                n.DistanceWeight * n.Length[At(l)];
            for (int s = 1; s < dynamicSlots; ++s) {
                // Slots missing from the link's time list read 0.
                n.SlotTimes[At(s - 1) * labels + label] = At(s) < times.size() ? times[At(s)] : 0.0;
            }
        }
    }
    // These values are copied only now, after the labels are filled. This lets a relaxation read
    // everything it needs from the entry alone.
    for (AdjacencyEntry& e : n.Entries) {
        e.BaseTime = n.BaseTime[At(e.Label)];
        e.BaseCost = n.BaseCost[At(e.Label)];
        e.LinkType = n.LinkType[At(e.Link)];
        e.ThroughCode = n.Labels[At(e.Label)].ThroughCode;
        e.InitiallyClosed = n.Labels[At(e.Label)].InitiallyClosed;
    }

    // Added times of the class.
    if (run.ClassOwnTimes[c]) {
        if (p.AddETimes == 'Y') {
            const bool perInterval = p.IntervalETimes == 'Y' && run.DynamicRun;
            // Per-interval added extra times apply only to a dynamic tree that has more than one
            // extra slot. Otherwise one slot serves every entry time.
            n.DynamicExtraSlots = perInterval && n.DynamicTree && n.ExtraTimeSlots > 1;
            n.ExtraSlotCount = n.DynamicExtraSlots ? n.ExtraTimeSlots : 1;
            // Extra times are multiplied by the time weight here because they are added to
            // impedance. Clock times, below, stay unweighted because they are added to time.
            FillAdded(ctx.model.LinkExtraTimes, n, n.ExtraSlotCount, n.TimeWeight, n.AddedExtra);
        }
        if (p.AddCTimes == 'Y' || pass.QueueDelaysActive) {
            const bool perInterval = p.IntervalCTimes == 'Y' && run.DynamicRun;
            n.DynamicClockSlots = perInterval && n.DynamicTree && pass.ClockTimeSlots > 1;
            n.ClockSlotCount = n.DynamicClockSlots ? pass.ClockTimeSlots : 1;
            FillAdded(ctx.model.LinkClockTimes, n, n.ClockSlotCount, 1.0, n.AddedClock);
        }
    }

    // Turn penalties by in-link, in their stored order; a free-flow tree has none.
    if (!n.FreeFlowTree) {
        // Each link's penalties form one contiguous range of Penalties. Both of its labels share
        // that range.
        for (int l = 1; l <= n.LinkCount; ++l) {
            const int begin = static_cast<int>(n.Penalties.size());
            for (const LinkPenaltyRecord& r : TurnPenaltiesOf(ctx, l)) {
                n.Penalties.push_back({r.OutLink, r.PInterval, r.Penalty, r.TrueLeftPenalty});
            }
            const int end = static_cast<int>(n.Penalties.size());
            for (int e = 0; e <= 1; ++e) {
                LabelInfo& info = n.Labels[At(n.InternalLabel[At(2 * l + e)])];
                info.PenaltyBegin = begin;
                info.PenaltyEnd = end;
            }
        }
    }
    // In a free-flow tree every label keeps the empty penalty range [0, 0).
    return n;
}

}  // namespace kez
