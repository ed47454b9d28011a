// The "Terminated" end line and what the Run command keeps of it: that a run of
// it ended so, and the project folder of that run, for the front ends to say
// which and to set their exit status (a later project of a cascade may still end
// "Done", since a hook's answer clears RunStopped).
#pragma once

namespace kez {

struct Context;

// Append "Terminated" and the clock to the History; RunCommandTerminated is set
// and the project folder is added to TerminatedProjects.
void WriteTerminatedLine(Context& ctx);

}  // namespace kez
