// The run-start test that no file the run reads is a file it writes or deletes:
// a network saved under an output's name (a planner takes the last run's
// "Output.dta" as the next scenario's network) would be replaced or deleted by
// the very run that reads it. Files are compared as the system knows them, so a
// symbolic or hard link to an output is that output.
#pragma once

namespace kez {

struct Context;

// False after the fatal error "Illegal values." naming the key, the file and its
// line of "Param.txt" (RefuseParameter) when
// the highway network (HighwayName) or, when the run reads it, the transit
// network (TransitName) is a file the run writes, moves or deletes: one of the
// reports folder's files under a name the run writes, moves or deletes there, one
// of the temporary folder's under a work file's name, or the run's History
// (ctx.run.HistoryFile). The network's own name is tested too, and the folders
// are compared on disk, so that a folder written two ways is one.
// Call it before the run writes or deletes anything.
bool CheckInputClashes(Context& ctx);

// False after the same fatal error when a network the run reads is the file
// "History.txt" of the reports folder, which creating the History would empty.
// Call it before the History is created.
bool CheckHistoryClash(Context& ctx);

}  // namespace kez
