// The transit step that the run drivers call: step 1 builds the transit network
// and its paths, step 2 loads the transit trips and writes the transit reports.
#pragma once

#include "model/context.h"

namespace kez {

// Failures through RunStopped. Takes its node table and link pages from
// RunDestroyList and returns them when it completes (ReleaseAll frees them after a stop).
void RunTransit(Context& ctx, int Step);

}  // namespace kez
