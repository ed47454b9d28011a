// Adjacency lists and turn ranks of the prepared network: for every node the
// links that touch it with the node at each link's other end, and for nodes of
// three or more links each link's rank in the order of the links' bearings.
// The blocks are PassState::AdjacentLinks, AdjacentNodes and AdjacentRanks
// (layout in paths/preparation/network_prep_state.h).
#pragma once

#include "model/context.h"

namespace kez {

// Most links at one node.
inline constexpr int kMostNodeLinks = 250;
// The rank of a connector.
inline constexpr int kConnectorRank = 251;

// Fills AdjacentLinks, AdjacentNodes, Ll and Nl of nodes 1 .. NodesRead from links
// 1 .. LinksRead: entries packed by ascending node number, within a node by
// ascending link number, a link's A end entry (other end: B) before its B end
// entry. A link whose ends are one node gives that node two entries, A end then
// B end. A node of more than 250 links stops the run with message 241 naming the
// first such node in node order. Node 0 gets Ll 1 and Nl -1.
void AnalyzeConnections(Context& ctx);
// Fills AdjacentRanks for nodes 1 .. NodesRead with Nl > 1.
void RankLinksByBearing(Context& ctx);
// Direction from the first point to the second in degrees: 0 <= value < 360, or
// with left-hand traffic 0 < value <= 360 (the order around a node reversed).
double Bearing(int x1, int y1, int x2, int y2, bool leftHand);

}  // namespace kez
