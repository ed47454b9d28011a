// The main sequence of one pass: the user hooks at their fixed points and the
// demand, loading and output steps of the interval in hand. (Stand-in until the
// main sequence is built: only its first hook, PostPaths, runs.)
#pragma once

namespace kez {

struct Context;

// The model chain of one pass for CurrentInterval; called only while RunStopped is clear.
void RunModelPass(Context& ctx);

}  // namespace kez
