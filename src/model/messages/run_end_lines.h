// The "Terminated" end line and what the Run command keeps of it: that a run of
// it ended so, and the project folder of that run, for the front ends to say
// which and to set their exit status (a later project of a cascade may still end
// "Done", since a hook's answer clears RunStopped).
#pragma once

namespace kez {

struct Context;

// Append "Terminated" and the clock to the History; RunCommandTerminated is set
// and the project folder is added to TerminatedProjects, unless `projectRan` is
// false (a cascade folder whose parameters could not be loaded, where no run was
// made). The window icon turns to the idle one first: the run that ended shows
// no step of its own any more (the command-line bar goes until the next status text).
void WriteTerminatedLine(Context& ctx, bool projectRan = true);

}  // namespace kez
