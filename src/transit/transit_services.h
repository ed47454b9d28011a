// The transit step that the run drivers call: step 1 builds the transit network
// and its paths, step 2 loads the transit trips and writes the transit reports.
#pragma once

#include "model/context.h"

namespace kez {

// Failures through RunStopped. The network it builds lives for the call only.
void RunTransit(Context& ctx, int Step);

}  // namespace kez
