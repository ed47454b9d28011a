/*
 * Each statement dereferences one subsystem state that the context holds through a pointer,
 * discarding the result, so that every state named here is first asked for on the calling thread,
 * before any step of a run reaches it.
 */
#include "run/context_assembly.h"

#include "assign/loading/loading_state.h"
#include "assign/network/loaded_network_state.h"
#include "demand/demand_state.h"
#include "intersections/delay_methods.h"
#include "model/context.h"
#include "paths/path_state.h"
#include "paths/preparation/network_prep_state.h"
#include "refine/refine_state.h"
#include "run/model_steps.h"
#include "run/project/user_hooks.h"

namespace kez {

void AssembleContext(Context& ctx) {
    *ctx.paths;
    *ctx.prep;
    *ctx.demand;
    *ctx.loading;
    *ctx.loadedNetwork;
    *ctx.delayMethods;
    *ctx.refine;
    *ctx.run.handOvers.approaches;
    *ctx.run.handOvers.intersectionRows;
    *ctx.steps;
    *ctx.hooks;
}

}  // namespace kez
