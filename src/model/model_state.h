// Process-wide model state shared by the steps of a run: the network as read,
// intersection and turning-movement records, trip ends and trip tables.
#pragma once

#include <array>
#include <vector>

#include "model/network_state.h"
#include "model/od_rows.h"
#include "model/skim_tables.h"

namespace kez {

// A zones x zones table of Single, used from index 1 (origin, then destination).
using TripTableArray = std::vector<std::vector<float>>;

// Per class 1..10 and interval 1..255 a block of LinkCount + 1 Doubles taken
// from RunDestroyList (nullptr while not allocated); the registry owns the blocks.
using ClassVolumeBlocks = std::array<std::array<double*, 256>, 11>;

struct ModelState {
    NetworkState network;
    TripTableArray TripTable;
    ODRowState odRows;
    SkimTableState skims;
    // [mode 0..7][purpose 0..7]: the mode is available to the purpose (filled by the pass preparation).
    std::array<std::array<bool, 8>, 8> PurposeModes{};
};

}  // namespace kez
