// Added link times by vehicle class and direction, read from the project folder's
// "AddETime.txt" and "AddCTime.txt" (or the per-interval "AddETime<n>.txt" and
// "AddCTime<n>.txt") into ModelState::LinkExtraTimes and LinkClockTimes
// [class][direction 0 A to B, 1 B to A][slot][link], which the pass preparation
// sizes and clears before; and the up-node file of the loaded-network steps.
#pragma once

#include "model/context.h"

namespace kez {

// Slot -1: the file without interval number into slot 0; slot k >= 0: the file of
// interval CurrentInterval + k into slot k (nothing when that interval is past the
// last or the file does not exist). Adds the values and sets ClassOwnTimes of the
// classes that receive times. Format errors stop the run (messages 629-636).
void ReadLinkTimeTable(Context& ctx, int slot, bool extra);
// "UpNodes.tmp" (temporary folder): every node of type 4 with exactly two
// non-connector links, with its two neighbours, lengths, directions and links.
void WriteUpNodes(Context& ctx);

}  // namespace kez
