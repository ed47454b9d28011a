// Process-wide model state shared by the steps of a run: the network as read,
// intersection and turning-movement records, trip ends and trip tables.
#pragma once

#include "model/network_state.h"

namespace kez {

struct ModelState {
    NetworkState network;
};

}  // namespace kez
