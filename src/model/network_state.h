// The highway network as read: node and link records and the counts and flags
// that the network reader leaves for the later steps. (Filled in with the reader.)
#pragma once

namespace kez {

struct NetworkState {
    int NodeCount = -1;
    int LinkCount = -1;
};

}  // namespace kez
