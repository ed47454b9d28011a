// The main sequence of one pass for the interval in hand: the user hooks at their
// fixed points, the added tables, generation and distribution, the loading of
// every class, the loaded networks and link-volume files, the cascade tables of a
// run without passes, the labelled reports and the History line of trip times.
#pragma once

namespace kez {

struct Context;
struct PassSteps;

// The model chain of one pass for CurrentInterval; called only while RunStopped is clear.
void RunModelPass(Context& ctx);
// The same through a given step table.
void RunModelPassWith(Context& ctx, const PassSteps& steps);

// The pass gives its class and select link volumes back.
void ReleaseClassVolumes(Context& ctx);

}  // namespace kez
