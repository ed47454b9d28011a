// The files the class loading reads before its workers start: the tree header,
// the link tags, the counted link directions, the zones' loading nodes and the
// path workers' origin lists.
// Internal to the class loading.
#pragma once

#include <cstdint>
#include <vector>

#include "assign/loading/class_loading_worker.h"

namespace kez::class_loading {

// "LkHead.tmp": the link ends and the zones' tree nodes; counts other than the
// network's, or a number out of range, stop the run naming the file.
void ReadTreeHeader(Context& ctx, LoadJob& job);
// The tag code of every link from "LinkLabl.txt".
void ReadLinkTags(Context& ctx, std::vector<std::uint8_t>& tags);
// The counted link directions of every interval, from "grdcount" + k + ".tmp".
void ReadGroundFlags(Context& ctx, LoadJob& job);
// "ZoneSplit.tmp": the loading nodes of each zone and their shares, in file order.
// A number out of range stops the run naming the file and the line.
void ReadZoneLoadingNodes(Context& ctx, LoadJob& job);

// The origin lists of path workers 0 .. lastWorker ("PathThread" k), each
// worker's tree files opened: job.origins in ascending origin order (a file's own
// order among equal origins), each origin with the place of its first tree in its
// worker's files (an origin has one tree, or with zone spreading one a loading
// node). A missing file or a line that is not an origin stops the run naming the
// file, before any origin is loaded. Also sets job.treePrefix (after the zone
// loading nodes are read).
void ReadOriginLists(Context& ctx, LoadJob& job, int lastWorker);

}  // namespace kez::class_loading
