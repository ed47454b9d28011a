// Heavy-vehicle shares of the interval: the volume of the lettered vehicle classes
// 2..10 on every link direction with their heavy-vehicle share and mean passenger-car
// equivalent (LinkClassVolume, LinkHVShare, LinkHVPce of the model state, sized by the
// caller), and their blend into the heavy-vehicle proportion of every lane group.
#pragma once

#include <array>

#include "model/class_volumes.h"

namespace kez {

struct Context;

// From the class volumes the pass loaded at the interval.
void ComputeLinkClassShares(Context& ctx, int interval);
// From the averaged volumes of the classes (by class 1..10 and direction) in the network update.
void ComputeLinkClassShares(Context& ctx, const std::array<DirectedLinkVolumes, 11>& averaged);
// Lane group volume a, class volume d of its approach direction in vehicles per hour
// (the interval's class volume times IntervalHourFactors, at most a): the proportion
// becomes (HVProportion (a - d) + LinkHVShare d) / a. A group without volume keeps its own.
void BlendLaneGroupHVShares(Context& ctx, int interval);

}  // namespace kez
