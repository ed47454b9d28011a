// The run-start test that no file the run reads is a file it writes or deletes:
// a network saved under an output's name (a planner takes the last run's
// "Output.dta" as the next scenario's network) would be replaced or deleted by
// the very run that reads it.
#pragma once

namespace kez {

struct Context;

// False after the fatal error "Illegal values." naming the key and the file when
// the highway network (HighwayName) or, when the run reads it, the transit
// network (TransitName) is in the reports folder under a name the run writes,
// moves or deletes there, or in the temporary folder under a work file's name.
// The folders are compared on disk, so that a folder written two ways is one.
// Call it before the run writes or deletes anything.
bool CheckInputClashes(Context& ctx);

}  // namespace kez
