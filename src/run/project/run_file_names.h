// The names of the files a run writes or deletes in its reports and temporary
// folders, for the current switches: the stale results a fresh run deletes, the
// pass files it moves and the networks and reports it writes. A file the run
// reads must not be one of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kez {

struct Context;

// stem + letter + (number when above 0) + extension: the name of a pass file of
// a class and interval.
std::string Numbered(std::string_view stem, const std::string& letter, int number, std::string_view ext);

// Every name a fresh run deletes from the reports folder when a file of that name
// (any case) is there: the stale results of earlier runs.
void ForEachStaleReportName(const Context& ctx, const std::function<void(const std::string&)>& each);

// Whether the run writes, moves or deletes a file of this name (any case) in its
// reports folder.
bool IsReportsFolderOutput(const Context& ctx, const std::string& name);
// Whether the run writes or deletes a file of this name (any case) in its
// temporary folder: its work files.
bool IsTemporaryFolderOutput(const std::string& name);

}  // namespace kez
