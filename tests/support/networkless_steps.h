// Model steps for the run-control tests whose runs have no network: the pass
// preparation only counts the passes down, each model pass is counted, and no
// run notice goes out.
#pragma once

#include "run/model_steps.h"

namespace kez::fixture {

// Puts these steps into `steps`; every RunModelPass adds one to `runs`, which
// must outlive the steps.
void UseNetworklessSteps(ModelSteps& steps, int& runs);

}  // namespace kez::fixture
