// Where a run stands among its equilibrium passes. A run makes EquilibriumIter + 1
// passes: RemainingPasses starts at EquilibriumIter when the run starts and goes
// down by one at every later pass (with intervals, at interval 1 of the pass), so
// it is 0 on the last pass. Steps ask these questions rather than compare the two.
#pragma once

#include "model/context.h"

namespace kez {

// The run's first pass (no loaded network of an earlier pass to read yet).
inline bool FirstPass(const Context& ctx) { return ctx.run.RemainingPasses == ctx.params.EquilibriumIter; }

// A pass after the first: an earlier pass's loaded network and averages exist.
inline bool LaterPass(const Context& ctx) { return !FirstPass(ctx); }

// The run's last pass: no pass follows this one.
inline bool PassesDone(const Context& ctx) { return ctx.run.RemainingPasses == 0; }

// The number of passes before this one (0 on the first pass).
inline int PassesBefore(const Context& ctx) { return ctx.params.EquilibriumIter - ctx.run.RemainingPasses; }

}  // namespace kez
