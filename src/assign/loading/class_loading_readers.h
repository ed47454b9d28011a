// The files the class loading reads before its workers start: the tree header,
// the link tags, the counted link directions and the zones' loading nodes.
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

}  // namespace kez::class_loading
