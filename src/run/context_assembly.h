// The run context made whole: every subsystem's state that the context holds
// through a pointer and a run's steps use is made before a run starts, on the
// run's own thread, so that no worker thread is the first to ask for one. (The
// file conversion tool's controls are the window's alone, made on first use.)
#pragma once

namespace kez {

struct Context;

void AssembleContext(Context& ctx);

}  // namespace kez
