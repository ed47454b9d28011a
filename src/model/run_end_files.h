// Work files that a step has consumed but that a later step of the same run
// still reads: instead of deleting them as it goes (Intermediate 'N', a label
// switch 'N'), the step puts them on the run's end list, and the project run
// deletes them after its last reader, stopped or not.
#pragma once

#include <string>

namespace kez {

struct Context;

// Put `path` (a full file name) on the run's end list; a name already on it
// (without regard to case) is not added twice.
void DeleteAtRunEnd(Context& ctx, const std::string& path);
// Delete every file on the end list (any case; a file already gone is no fault)
// and empty the list.
void DeleteRunEndFiles(Context& ctx);

}  // namespace kez
