// State of the refinement subsystem that lives across steps of a run: what the
// count conversion last left in the interval-1 count file, so that a second
// conversion in one pass replaces the user's counts instead of adding a copy.
#pragma once

#include <string>

namespace kez {

struct RefineState {
    // The network's own lines of "GrdCount1.tmp" as the conversion found them.
    std::string NetworkCounts;
    // The whole file as the conversion (or the split rewrite) last wrote it; when
    // the file still holds exactly this, NetworkCounts is its network part.
    std::string LastWrittenCounts;
    bool CountsRemembered = false;
    // The uniform scale of the last refinement (method S: its factor).
    double UniformScale = 1;
};

}  // namespace kez
