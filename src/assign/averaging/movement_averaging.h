// Averaging of the movement files between passes.
#pragma once

namespace kez {

struct Context;

// Blends the averaged movements ("Move1", the interval before ".tmp" with time
// intervals) with this pass's ("Move2"): left, right and through become
// x1 + w (x2 - x1), the node, links and through code stay those of Move1, the total
// base and the A-to-B flag are Move2's. The blend is written to "Move3.tmp", which
// then takes the Move1 name. Nothing to do without a Move1 file. A missing Move2 file,
// files of unequal length or an unreadable line stop the run naming the file, and
// leave Move1 as it was. False when the run is stopped.
bool AverageMovementFiles(Context& ctx, int interval, double w);

}  // namespace kez
