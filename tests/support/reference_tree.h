// The reference tree: the label-setting search written plainly, with the
// candidate list as an unordered array scanned for its least impedance on every
// selection (settled entries replaced by the last one as the scan meets them).
// It reads the node and link tables, the adjacency blocks, TurnPenaltyNodes and
// the loaded turn penalties straight from the context. Single-period trees only
// (no time intervals, pauses, free-flow times, added times or reliability);
// the tests and the benchmark compare the path search with it.
#pragma once

#include <array>
#include <vector>

#include "model/context.h"

namespace kez::fixture {

struct ReferenceTree {
    std::vector<std::array<int, 2>> previous;  // [link][direction 0 B to A, 1 A to B]
    std::vector<int> arrival;                  // [node]
    std::vector<double> zoneTime, zoneClock, zoneDistance;  // [zone]
    std::vector<double> nodeTime, nodeClock;                // [node]
};

ReferenceTree BuildReferenceTree(const Context& ctx, int root, int vehicleClass);

}  // namespace kez::fixture
