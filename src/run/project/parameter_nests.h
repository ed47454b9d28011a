// The store side of the logit-nest tables: whether a mode stands in a
// purpose's level-1 nests, and the transit flags that follow from them.
#pragma once

#include "model/context.h"

namespace kez {

// True when the code of `mode` (0 auto "A", 1 transit "T", 2..7 modes "3".."8")
// stands among the 20 places of the level-1 nests of `purpose` (0..7, the
// purpose purpose + 1 of NestLevel1). False for indexes out of range.
bool IsModeInNest(const ParameterStore& params, int mode, int purpose);

// ModeSplit 'Y' and TransitRequired and TransitModelled true when transit stands
// in the level-1 nests of at least one of the eight purposes, else 'N' and false.
// The window is told (Host::ShowTransitUse): its transit box and marker follow
// after every parameter load and after the Logit Nests dialog.
void UpdateTransitUse(Context& ctx);

}  // namespace kez
