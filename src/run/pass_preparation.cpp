#include "run/pass_preparation.h"

#include <algorithm>

#include "model/context.h"

namespace kez {

namespace {

// The pass counter of the run start: EquilibriumIter at a fresh run, one less at
// every later pass (with time intervals at interval 1 only). Stand-in for the run
// start, which also checks the folders, saves the parameters and names the
// network file of the pass.
void AdvancePassCounter(Context& ctx) {
    if (ctx.Stopped()) return;
    RunState& run = ctx.run;
    if (run.RemainingPasses < 0) {
        run.RemainingPasses = std::max(ctx.params.EquilibriumIter, 0);
    } else if (run.CurrentInterval <= 1 && run.RemainingPasses > 0) {
        --run.RemainingPasses;
    }
}

}  // namespace

// Stand-in: the network read, its preparation and path building come with the
// pass preparation; only the pass counter is kept here.
void PreparePass(Context& ctx) { AdvancePassCounter(ctx); }

// Stand-in: as PreparePass.
void PrepareIntervalPass(Context& ctx) { AdvancePassCounter(ctx); }

// Stand-in: no added link times are held yet, so nothing goes back.
void ReleaseAddedTimes(Context&) {}

// Stand-in: as ReleaseAddedTimes.
void ReleaseIntervalAddedTimes(Context&) {}

}  // namespace kez
