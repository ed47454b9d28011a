#include "run/main_sequence.h"

#include "model/context.h"
#include "model/history.h"
#include "model/messages.h"
#include "run/user_hooks.h"

namespace kez {

// Stand-in: of the main sequence only the hook PostPaths runs; the steps after it
// (generation, distribution, loading, the networks and reports of the pass) come
// with the main sequence.
void RunModelPass(Context& ctx) {
    if (!ApplyHookAnswer(ctx, ctx.run.Hooks.PostPaths())) {
        AddHistoryLine(ctx, LoadMessage(ctx, 328));  // "PostPaths termination."
        return;
    }
}

}  // namespace kez
