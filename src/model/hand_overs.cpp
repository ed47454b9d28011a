/*
 * Releases the run's in-memory hand-overs and closes the network reader's file, clearing its line
 * index, when a run starts or ends.
 */
#include "model/hand_overs.h"

#include "model/context.h"

namespace kez {

void ReleaseHandOvers(Context& ctx) {
    HandOvers& h = ctx.run.handOvers;
    DropWorkTexts(ctx);
    h.skims.Drop();
    h.approaches.Reset();
    h.intersectionRows.Reset();
    h.hourFactors = {};
    ctx.model.network.NetworkFile.Close();
    ctx.model.network.NetworkFileLines = {};
}

}  // namespace kez
