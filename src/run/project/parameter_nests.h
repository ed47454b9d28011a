// The store side of the logit-nest tables: whether a mode stands in a
// purpose's level-1 nests, and the transit flags that follow from them.
#pragma once

#include <string>

#include "model/context.h"
#include "params/parameter_questions.h"

namespace kez {

// ModeSplit 'Y' and TransitRequired and TransitModelled true when transit stands
// in the level-1 nests of at least one of the eight purposes, else 'N' and false.
// The window is told (Host::ShowTransitUse): its transit box and marker follow
// after every parameter load and after the Logit Nests dialog.
void UpdateTransitUse(Context& ctx);

// The first place of the level-1 nests that holds transit ('T'), as "Param.txt"
// writes it, and whether DoPurpose turns its purpose on: "NestLevel1[3,2]
// (purpose 3, off)". Empty when no nest holds transit.
std::string TransitNestPlace(const ParameterStore& params);

}  // namespace kez
