// What the network preparation of a pass leaves for path building beside the
// adjacency blocks of PassState and the node records: the number of turn
// penalties each link carries into its turns.
//
// Where the prepared network lives (every pass, after the network read):
// - adjacency: PassState::AdjacentLinks, AdjacentNodes, AdjacentRanks, positions
//   1 .. 2 x LinkCount (element 0 unused); node n's entries are the positions
//   NodeRecord::Ll .. Ll + Nl, in ascending link number, a link's A end before its
//   B end. A rank is 0 .. m - 1 in ascending bearing for the m non-connector links
//   of a node, 251 for a connector, and is set only for nodes with Nl > 1.
// - zones: the centroid node's IntersectionList, ZoneSplit and PixelCount (entries
//   1 .. NumberIntersections); every other node's CentroidNumber.
// - added link times: ModelState::LinkExtraTimes and LinkClockTimes
//   [class 1..10][direction 0 A to B, 1 B to A][slot][link 0..LinkCount].
// - turn penalties: ModelState::LinkPenalties[in-link], the first
//   LinkPenaltyCounts[in-link] entries, sorted by OutLink and then PInterval
//   (paths/preparation/turn_penalties.h).
#pragma once

#include <vector>

namespace kez {

struct NetworkPrepState {
    // Turn penalty entries of each in-link 0 .. LinkCount in LinkPenalties (LoadTurnPenalties).
    std::vector<int> LinkPenaltyCounts;
};

}  // namespace kez
