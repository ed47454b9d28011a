// The run-start test of what stands at the names the run writes, replaces or
// deletes: a file the planner protected from writing, and a folder, pipe, socket,
// block device or loop of links where the run writes a file, are refused before
// the run writes anything but its History, naming the file.
#pragma once

namespace kez {

struct Context;

// False after the fatal error "Cannot write file!" naming the first such name of
// the folders the run writes in: a regular file (behind a link, the file it leads
// to) whose mode gives the run's user no write permission, and, at a name the run
// writes or replaces, a link to anything but a regular file, a character device
// or nothing, or a pipe, socket or block device standing there itself (a folder
// there fails the write that meets it, which names it). A link at a stale result or a left work file
// is not looked behind: the run deletes the link itself. "Param.txt" is not
// refused (the run leaves a protected one as written); "History.txt" was made
// before. Call it before the run writes or deletes anything.
bool CheckOutputNames(Context& ctx);

}  // namespace kez
