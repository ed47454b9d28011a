// State of one path building: the origins still to claim, the nodes at which
// turns are priced, the path-error total of the reliability trees, the
// node-spread counts and the seed zone, which live for one call of
// BuildAllPaths, and what the worker slots keep from one class's trees to the
// next over the pass's path buildings (see PathWorkerKept). The worker count it leaves for the later steps is
// RunState::PathThreadCount.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "paths/search/path_worker.h"

namespace kez {

struct PathState {
    // [zone 0..CentroidCount]: origin k has not been claimed by a worker of the
    // class being built. Changed only under RunState::ThreadLock.
    std::vector<std::uint8_t> OriginToDo;
    // [node 0..NodesRead]: turns at the node are priced (movement and per-turn penalties).
    std::vector<std::uint8_t> TurnPenaltyNodes;
    // Sum of the path errors of the reliability trees of this path building, over
    // the classes built so far, added in origin order after each class's workers.
    double PathErrorTotal = 0;
    // [node 0..NodeCount]: node-spread pairs leaving / reaching each loading node,
    // and of those the ones whose time exceeded 7200.
    std::vector<int> SpreadOutCount, SpreadInCount;
    std::vector<int> UnreachableOutCount, UnreachableInCount;
    // The origin most recently claimed by any worker (shown in the status text).
    std::atomic<int> StatusZone{0};
    // The zone of the seed tag, found for every class built.
    int SeedZone = 0;
    // The path network's storage order, kept between classes and passes.
    NodeOrderKept NodeOrder;
    // [worker]: what each worker slot keeps from one class, and one interval's
    // path building, to the next; emptied when the pass's last path building
    // ends (ReleasePathWorkerSlots), before its last loading and its averaging.
    std::vector<std::unique_ptr<PathWorkerKept>> WorkerSlots;
    // The worker slots made in the present run (the pass drivers start it at none).
    int WorkerSlotsMade = 0;
};

}  // namespace kez
