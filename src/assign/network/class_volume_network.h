// What the class volume networks (WriteClassVolumeNetwork, assign_services.h) take
// of the network read at the pass.
#pragma once

#include "model/network/link_value_slots.h"

namespace kez {

// The values of a link record a class volume network takes besides writing its
// volumes: the code (its functional class) and, extended, the length of a one-way
// link (8), a two-way link (10) or a connector (5).
inline constexpr LinkValueReach kClassNetworkValues{
    "the class volume networks", {{{}, {1, 8}, {1, 10}, {1, 5}, {1, 10}, {}, {}, {}}}};

}  // namespace kez
