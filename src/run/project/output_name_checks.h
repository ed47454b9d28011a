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
//   through one); a link whose chain ends at a file the run reads (the networks,
//   and the project's inputs of IsRunInput), unless the input has the output's
//   own name, which hands the output over to the next run ("AddSplits.txt");
//   a link whose chain ends at another name the run writes in one of its
//   folders (an output, a work file), or at the file another such link leads
//   to (the run's two files would end in one); a mount point at a name the run
//   moves to another name or deletes (IsMovedOrDeleted: a mount point is only
//   ever written in place);
// - at the record of the links the run sets aside (".kez-set-aside" in each
//   folder it writes in): anything but a regular file, a link included.
// A link the run deletes itself (at a left work file, or a stale result the run
// does not write again) is not looked behind. "Param.txt" and its save's work
// name are not refused (the run leaves a protected "Param.txt" as written, and
// the save names what stops it); "History.txt" was made before.
// Call it before the run writes or deletes anything.
bool CheckOutputNames(Context& ctx);

// The names `folder` ("" the current folder) holds, each spelling of a name on
// its own, sorted; none when it cannot be listed. What stands at each is the
// door's to say (OutputFiles::Look).
std::vector<std::string> NamesListedIn(const std::string& folder);

}  // namespace kez
