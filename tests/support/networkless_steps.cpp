/*
 * Sets the model steps so that each model pass only adds one to the caller's counter, pass
 * preparation only counts passes down, and the run notice does nothing.
 */
#include "support/networkless_steps.h"

#include <algorithm>

#include "model/context.h"

namespace kez::fixture {

void UseNetworklessSteps(ModelSteps& steps, int& runs) {
    steps.RunModelPass = [&runs](Context&) { ++runs; };
    steps.PreparePass = [](Context& c) {
        // A negative count means no pass is prepared yet; it starts at EquilibriumIter, or at 0
        // when that is negative, then falls by one each pass until 0.
        if (c.run.RemainingPasses < 0) {
            c.run.RemainingPasses = std::max(c.params.EquilibriumIter, 0);
        } else if (c.run.RemainingPasses > 0) {
            --c.run.RemainingPasses;
        }
    };
    steps.SendRunNotice = [](Context&) {};
}

}  // namespace kez::fixture
