// "Result.dta": a copy of the pass's network file that shows one origin's tree:
// every node, the tree's times in the zone records, and only the links the tree
// used to reach a node.
#pragma once

#include <string>

namespace kez {

struct Context;
class PathSearch;

// Writes "Result.dta" (with time intervals "Result<interval>.dta") in the reports
// folder from the tree of origin zone `origin` held by `search`. Safe on any
// worker thread: it reads the network file afresh and writes only its own file.
// Throws FileError naming the file that could not be read or written.
void WriteResultNetwork(Context& ctx, const PathSearch& search, int origin, double intrazonalTime);

}  // namespace kez
