// Upstream chains: the approach of a lane group reaches back through pass-through
// nodes (nodes with exactly two street links, listed in "UpNodes.tmp") to the
// previous real node, so that queue and delay computations see the whole section.
#pragma once

namespace kez {

struct Context;

// Reads "UpNodes.tmp" of the temporary folder and lengthens the upstream reach of
// every lane group of every record in Intersections: UpStreamNode, UpStreamLink and
// LLength follow the chain while traffic can enter each pass-through node from its
// far side; a walk that comes back to a node it has passed ends there. The file is
// read on the calling thread, the lane groups walked by the run's workers by node
// ranges; a file without a line leaves the records as they are. False, with the run
// stopped, when the file is missing or holds a bad line.
bool ExtendUpstreamChains(Context& ctx);

}  // namespace kez
