// The run-start check of every name the run will touch: what stands at the names
// it writes, replaces, moves, deletes and reads back, and the folders it writes
// in, looked at before the run writes anything but its History.
#pragma once

#include <string>
#include <vector>

namespace kez {

struct Context;

// False after the fatal error "Cannot write file!" naming the first name, or
// folder, that would stop the run once it had begun, with the cause:
// - a folder the run writes in (reports, temporary, cascade) whose mode gives
//   the run's user no write permission (for root: no write bit at all), or that
//   is marked immutable or append-only;
// - at a name of the catalogue (every spelling of a stale result or a left work
//   file, which the run deletes; for any other name the file a read finds):
//   a regular file (behind a link, the file it leads to) protected by its mode,
//   or marked immutable or append-only; a folder, pipe, socket, block device or
//   a loop of links, standing there or behind a link; a character device where
//   the run reads back what it writes (a report written only may be thrown away
//   through one); a link whose chain ends at a file the run reads (the
//   networks, and the project's inputs of IsRunInput), or at the name of one
//   in any spelling in its folder, a file there yet or not (a name of the
//   project folder that IsRunInput gives included), unless the input has the
//   output's own name, which hands the output over to the next run
//   ("AddSplits.txt"); a link whose chain ends at another name the run writes
//   in one of its folders (an output, a work file), or at the file another
//   such link, or the History's, leads to (the run's two files would end in
//   one); a mount point at a name the run moves to another name or deletes
//   (IsMovedOrDeleted: a mount point is only ever written in place);
// - beside a link the run sets aside and puts back at its end (at every such
//   name, "Param.txt" included), at the names the door makes there, the
//   link's ("." + name + ".link") and the work name beside the file the
//   link leads to (WorkNameBeside), on any file system:
//   anything at all standing there, a file of the planner's too, as the
//   door makes these only where nothing stands and never takes what stands
//   there for its own (a work file a killed run made there went at the
//   start, as its record said); at the run's text kept (KeptNameBeside): a
//   folder, a file marked immutable or append-only, or a mount point, none
//   of which the door can clear;
// - at the record of the links the run sets aside (".kez-set-aside" in each
//   folder it writes in): anything but a regular file, a link included.
// A link at a work name (refused after these checks: the run's start takes
// nothing at its work names for its own) or one the run deletes itself (a
// stale result the run does not write again) is not looked behind. "Param.txt" and its save's work
// name are not refused (the run leaves a protected "Param.txt" as written, and
// the save names what stops it), but for a mount point at the save's work name
// (".Param.txt.part"), which no save can move; "History.txt" was made before
// (CheckHistoryLink).
// Call it before the run writes or deletes anything.
bool CheckOutputNames(Context& ctx);

// False after the fatal error "Cannot write file!" when a symbolic link at the
// History ("History.txt" of the reports folder) leads where the History must
// not be written: to a file the run reads, or a name of one (as
// CheckOutputNames says), or to another name the run writes in one of its
// folders. A link to a file of the planner's own (a log kept elsewhere) gets
// the History. Call it before the History is made: the History is written
// through its link from its first line, so a refusal leaves the file behind
// the link as it was and is told on the error output alone.
bool CheckHistoryLink(Context& ctx);

// The names `folder` ("" the current folder) holds, each spelling of a name on
// its own, sorted; none when it cannot be listed. What stands at each is the
// door's to say (OutputFiles::Look).
std::vector<std::string> NamesListedIn(const std::string& folder);

}  // namespace kez
