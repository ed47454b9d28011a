// Path building of a pass: the free-flow times, the worker count, the nodes at
// which turns are priced, the tree header, the trees of class 1 and of every
// lettered class that needs its own, and "NotReachable.tmp". BuildAllPaths
// itself is declared with the other pass-preparation steps (paths_services.h).
#pragma once

#include "model/work_file_names.h"

namespace kez {

struct Context;
struct ParameterStore;
struct RunState;

// Workers besides the calling thread: the least of the processor count,
// MaxThreads - 1 and the zone count, at most 63 and at least 0.
int PathWorkerCount(int processorCount, int maxThreads, int centroidCount);
// TurnPenaltyNodes: intersections with a movement penalty (all of them with
// reliability trees), and every node of a link of type 4.
void MarkTurnPenaltyNodes(Context& ctx);
// The seed checks, the turn penalties and the trees of one class.
void BuildClassPaths(Context& ctx, int vehicleClass);
// The workers of one class, the "Path Error" line and the distance merge.
void RunPathThreads(Context& ctx, int vehicleClass);

}  // namespace kez
