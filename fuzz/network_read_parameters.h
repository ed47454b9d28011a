// The parameters under which the network-reading fuzz targets read a network: every
// class allowed, land use, select links and all link kinds on, so that the read
// takes each of its paths and writes each of its work files.
#pragma once

#include "model/context.h"

namespace kez::fuzz {

inline void SetNetworkReadParameters(Context& ctx) {
    ctx.params.ActualSpeedMultiplier = 1;
    ctx.params.ValTimeLU = 10;
    ctx.params.AutoCostRate = 1;
    ctx.params.DoLandUse = 'Y';
    ctx.params.Select = 'Y';
    ctx.params.LinksInclude = 'A';
    ctx.params.AllowClass.fill('Y');
    ctx.params.ClassList.fill('-');
    ctx.params.ClassDynamicPaths.fill('Y');
    ctx.run.RemainingPasses = 0;
}

}  // namespace kez::fuzz
