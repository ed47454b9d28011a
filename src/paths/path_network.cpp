// The class's flat network for the trees.
#include "paths/path_network.h"

#include <algorithm>
#include <cmath>

#include "model/context.h"
#include "paths/prepared_network.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The added-time table of the class in one direction and slot, or nullptr when it holds no link values.
const std::vector<double>* AddedTable(const LinkTimeSlotTable& table, int vehicleClass, int label, int slot,
                                      int linkCount) {
    // The table is indexed [class][direction][slot]. A class past its end has no added times.
    if (table.size() <= At(vehicleClass)) return nullptr;
    // The tables hold direction ab (travel from A to B) first.
    const int direction = (label & 1) == 1 ? 0 : 1;
    const std::vector<double>& values = table[At(vehicleClass)][At(direction)][At(slot)];
    // Values are read at the link number, so a row must reach index linkCount. A shorter row
    // counts as holding no link values.
    return values.size() > At(linkCount) ? &values : nullptr;
}

// Fills out slot by slot, as out[s * labels + label], so slot 1 of label 7 sits at labels + 7.
// Labels 0 and 1 of the root link, and labels whose table is missing, stay 0.
void FillAdded(const LinkTimeSlotTable& table, PathNetwork& n, int slots, double factor, std::vector<double>& out) {
    const auto labels = At(n.LabelCount());
    out.assign(labels * At(slots), 0.0);
    for (int s = 0; s < slots; ++s) {
        for (int label = 2; label < n.LabelCount(); ++label) {
            const std::vector<double>* values = AddedTable(table, n.VehicleClass, label, s, n.LinkCount);
            if (values == nullptr) continue;
            // A label is 2 * link + a direction bit. Label 7 is link 3 and odd, so it reads the ab
            // table (direction 0) at index 3.
            const double x = (*values)[At(label >> 1)];
            out[At(s) * labels + At(label)] = factor == 1.0 ? x : factor * x;
        }
    }
}

}  // namespace

// Free-flow trees, unusable directions, non-positive lengths or times, and any power that
// overflows or is not a number all give 0, so such cases add nothing to an impedance.
double PathNetwork::ReliabilityTerm(int label, double time) const {
    if (FreeFlowTree) return 0;
    const int l = label >> 1;
    const int type = LinkType[At(l)];
    // Odd (ab) labels may use link types 1, 2 and 4, and even (ba) labels only 2 and 4. This
    // matches type 1 links having their ba label closed when the network is built.
    const bool usable = (label & 1) == 1 ? (type == 1 || type == 2 || type == 4) : (type == 2 || type == 4);
    const double len = Length[At(l)];
    if (!usable || !(len > 0)) return 0;
    // A power of a time that is not positive is no term (a zero time with a
    // negative exponent has no value).
    if (!(time > 0)) return 0;
    const int f = FunctionalIndex[At(l)];
    const double lengthPower = std::pow(len, ReliabilityDExp[At(f)]);
    if (!std::isfinite(lengthPower)) return 0;
    // Worked: weight 1, time 2, constant 0.5, and length 4 with exponent 0.5 give 1*2*0.5*2 = 2 on
    // the first pass. On a later pass, a free time of 1 and a time exponent of 1 multiply this by
    // (2/1)^1, giving 4.
    if (FirstPass) return ReliabilityWeight * time * ReliabilityConstant[At(f)] * lengthPower;
    const double free = FreeTime[At(label)];
    if (!(free > 0)) return 0;
    const double ratioPower = std::pow(time / free, ReliabilityTToExp[At(f)]);
    if (!std::isfinite(ratioPower)) return 0;
    return ReliabilityWeight * time * ReliabilityConstant[At(f)] * ratioPower * lengthPower;
}

// Copies what a search reads into flat per-node, per-link and per-label arrays. Node and link
// arrays are indexed from 1, and link 0 is the root link.
PathNetwork BuildPathNetwork(const Context& ctx, int vehicleClass) {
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
    n.DynamicTree = run.DynamicRun && p.ClassDynamicPaths[c] == 'Y';
    n.FreeFlowTree = !n.DynamicTree && p.ClassDynamicPaths[c] == 'F';
    n.TripDistance = p.TripDistance == 'Y';
    // ForceVines is on for any value other than 'N'.
    n.ForceVines = p.ForceVines != 'N';
    n.Pauses = run.ClassPauses[c];
    n.PauseAfter = p.ClassAfterTime[c];
    n.PauseTime = p.ClassPauseTime[c];
    n.IntervalMinutes = p.IntervalMinutes;
    n.CurrentInterval = run.CurrentInterval;
    n.ExtraTimeSlots = run.pass.ExtraTimeSlots;
    // At least one slot, so slot 0 always exists.
    n.LinkTimeSlots = std::max(net.LinkTimeSlots, 1);
    n.Reliable = p.ReliabilityImpedance == 'Y' && p.Signalized94 == '7' && (p.Someway94 == '0' || p.Someway94 == '7');
    // FirstPass holds while RemainingPasses still equals EquilibriumIter. ReliabilityTerm then
    // leaves out the free-time ratio.
    n.FirstPass = run.RemainingPasses == p.EquilibriumIter;
    n.ReliabilityIterations = p.ReliabilityIterations;
    n.ReliabilityWeight = p.ReliabilityWeight;
    n.ReliabilityConstant = p.ReliabilityConstant;
    n.ReliabilityTToExp = p.ReliabilityTToExp;
    n.ReliabilityDExp = p.ReliabilityDExp;
    n.ReliabilityCorrelation = p.ReliabilityCorrelation;

    // Nodes and adjacency.
    const auto nodes = At(n.NodeCount + 1);
    // Index 0 is never filled by the loop below, so it keeps an empty adjacency range and no
    // flags.
    n.AdjacencyBegin.assign(nodes, 0);
    n.AdjacencyEnd.assign(nodes, 0);
    n.NodeFlags.assign(nodes, 0);
    n.NodeZone.assign(nodes, 0);
    n.NodePenalties.assign(nodes, {0, 0, 0, 0});
    n.NodeConnectors.assign(nodes, 0);
    const std::vector<std::uint8_t>& priced = ctx.paths.TurnPenaltyNodes;
    const PassState& pass = run.pass;
    for (int v = 1; v <= n.NodeCount; ++v) {
        const NodeRecord& node = net.NetworkNodes[At(v)];
        std::uint8_t flags = 0;
        if (node.NodeType == 1) {
            flags |= kNodeIntersection;
            if (node.Penalties.UTurnPermit) flags |= kNodeUTurnPermit;
            n.NodePenalties[At(v)] = {node.Penalties.ThroughPenalty, node.Penalties.LeftPenalty,
                                      node.Penalties.RightOKRedPenalty, node.Penalties.RightNoRedPenalty};
        }
        // Node types 2 and 5 are centroids. A centroid number outside 1..ZoneCount leaves NodeZone
        // at 0, and Record never records zone 0.
        if (node.NodeType == 2 || node.NodeType == 5) {
            flags |= kNodeCentroid;
            if (node.CentroidNumber >= 1 && node.CentroidNumber <= n.ZoneCount) n.NodeZone[At(v)] = node.CentroidNumber;
        }
        // TurnPenaltyNodes may be shorter than the node count; a missing entry means the node is
        // not priced.
        if (At(v) < priced.size() && priced[At(v)] != 0) flags |= kNodeTurnPriced;
        n.NodeFlags[At(v)] = flags;
        // A node without links gets an empty range at the current end of EntryLink. Begin never
        // exceeds End, and Run treats such a root as an empty tree.
        if (node.Nl < 0 || pass.AdjacentLinks == nullptr) {
            n.AdjacencyBegin[At(v)] = n.AdjacencyEnd[At(v)] = static_cast<int>(n.EntryLink.size());
            continue;
        }
        n.AdjacencyBegin[At(v)] = static_cast<int>(n.EntryLink.size());
        for (int k = 0; k <= node.Nl; ++k) {
            const std::size_t position = AdjacencyIndex(node.Ll + k);
            const int link = pass.AdjacentLinks[position];
            // EntryLeaving is 1 when this node is the link's A node: the entry leaves along ab and
            // its label is 2 * link + 1.
            n.EntryLink.push_back(link);
            n.EntryLeaving.push_back(net.NetworkLinks[At(link)].ANode == v ? 1 : 0);
            // Ranks are kept only at nodes of three or more links, which is the only case where
            // Expand's turn branch reads them. Ranks above 250 are counted into NodeConnectors.
            const int rank = node.Nl > 1 ? pass.AdjacentRanks[position] : 0;
            n.EntryRank.push_back(rank);
            if (rank > 250) ++n.NodeConnectors[At(v)];
        }
        n.AdjacencyEnd[At(v)] = static_cast<int>(n.EntryLink.size());
    }

    // Links and labels.
    const auto links = At(n.LinkCount + 1);
    const auto labels = At(n.LabelCount());
    n.LinkA.assign(links, 0);
    n.LinkB.assign(links, 0);
    n.LinkType.assign(links, 0);
    n.ThroughCode.assign(links, 0);
    n.Length.assign(links, 0.0);
    n.FunctionalIndex.assign(links, 1);
    n.Head.assign(labels, 0);
    n.InitiallyClosed.assign(labels, 0);
    n.ExtraTime.assign(labels, 0.0);
    n.BaseTime.assign(labels, 0.0);
    n.BaseCost.assign(labels, 0.0);
    n.FreeTime.assign(labels, 0.0);
    // Link 0 is the root link of type 3, and both of its labels start closed.
    n.LinkType[0] = 3;  // the virtual root link
    n.InitiallyClosed[0] = n.InitiallyClosed[1] = 1;
    const int dynamicSlots = n.DynamicTree ? n.LinkTimeSlots : 1;
    // Slot 0 lives in BaseTime, so SlotTimes holds slots 1..dynamicSlots-1 slot by slot. With 3
    // slots, slot 2 of label 9 sits at labels + 9.
    if (dynamicSlots > 1) n.SlotTimes.assign(At(dynamicSlots - 1) * labels, 0.0);
    for (int l = 1; l <= n.LinkCount; ++l) {
        const LinkRecord& link = net.NetworkLinks[At(l)];
        n.LinkA[At(l)] = link.ANode;
        n.LinkB[At(l)] = link.BNode;
        n.LinkType[At(l)] = link.LinkType;
        n.ThroughCode[At(l)] = link.ThroughCode;
        n.Length[At(l)] = link.LLength;
        // FunctionalIndex is the functional class plus 1, and the reliability arrays are read at
        // that index. Link 0 keeps the default 1.
        n.FunctionalIndex[At(l)] = static_cast<std::uint8_t>(static_cast<int>(link.FunctionalClass) + 1);
        // A type 1 link has its ba label (even) closed before any search, so it is traversed only
        // from A to B.
        if (link.LinkType == 1) n.InitiallyClosed[At(2 * l)] = 1;
        for (int e = 0; e <= 1; ++e) {
            const auto label = At(2 * l + e);
            // e == 1 is the ab label: its head is BNode and its times are TimeAB.
            const std::vector<double>& times = e == 1 ? link.TimeAB : link.TimeBA;
            n.Head[label] = e == 1 ? link.BNode : link.ANode;
            n.ExtraTime[label] = e == 1 ? link.ExtraTimeAB : link.ExtraTimeBA;
            n.FreeTime[label] = e == 1 ? link.FreeTimeAB : link.FreeTimeBA;
            n.BaseTime[label] = n.FreeFlowTree ? n.FreeTime[label] : (times.empty() ? 0.0 : times[0]);
            // Worked: time weight 1, extra 0.5, base 2, distance weight 0.1 and length 3 give
            // 1*(0.5+2) + 0.1*3 = 2.8. LinkStep uses this value for slot 0.
            n.BaseCost[label] = n.TimeWeight * (n.ExtraTime[label] + n.BaseTime[label]) +
                                n.DistanceWeight * n.Length[At(l)];
            for (int s = 1; s < dynamicSlots; ++s) {
                // A slot past the end of the link's time vector reads 0.
                n.SlotTimes[At(s - 1) * labels + label] = At(s) < times.size() ? times[At(s)] : 0.0;
            }
        }
    }

    // Added times of the class.
    if (run.ClassOwnTimes[c]) {
        if (p.AddETimes == 'Y') {
            const bool perInterval = p.IntervalETimes == 'Y' && run.DynamicRun;
            n.DynamicExtraSlots = perInterval && n.DynamicTree && n.ExtraTimeSlots > 1;
            n.ExtraSlotCount = n.DynamicExtraSlots ? n.ExtraTimeSlots : 1;
            // Extra times are scaled by the class time weight because LinkStep adds them to
            // impedance. Clock times (factor 1) are added to time instead.
            FillAdded(ctx.model.LinkExtraTimes, n, n.ExtraSlotCount, n.TimeWeight, n.AddedExtra);
        }
        if (p.AddCTimes == 'Y' || pass.QueueDelaysActive) {
            const bool perInterval = p.IntervalCTimes == 'Y' && run.DynamicRun;
            n.DynamicClockSlots = perInterval && n.DynamicTree && pass.ClockTimeSlots > 1;
            n.ClockSlotCount = n.DynamicClockSlots ? pass.ClockTimeSlots : 1;
            FillAdded(ctx.model.LinkClockTimes, n, n.ClockSlotCount, 1.0, n.AddedClock);
        }
    }

    // Turn penalties by in-link, in their stored order.
    n.PenaltyBegin.assign(At(n.LinkCount + 2), 0);
    // PenaltyBegin is a prefix index: link l's penalties are Penalties[PenaltyBegin[l],
    // PenaltyBegin[l+1]). Its LinkCount+2 size keeps l+1 valid for every link, including the last.
    if (!n.FreeFlowTree) {
        for (int l = 0; l <= n.LinkCount; ++l) {
            n.PenaltyBegin[At(l)] = static_cast<int>(n.Penalties.size());
            for (const LinkPenaltyRecord& r : TurnPenaltiesOf(ctx, l)) {
                n.Penalties.push_back({r.OutLink, r.PInterval, r.Penalty, r.TrueLeftPenalty});
            }
        }
    }
    n.PenaltyBegin[At(n.LinkCount + 1)] = static_cast<int>(n.Penalties.size());
    // A free-flow tree gets every range empty, so Expand finds no per-turn penalties.
    if (n.FreeFlowTree) std::fill(n.PenaltyBegin.begin(), n.PenaltyBegin.end(), 0);
    return n;
}

}  // namespace kez
