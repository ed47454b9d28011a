// Heavy-vehicle shares of the interval: the volume of the lettered vehicle classes
// 2..10 on every link direction with their heavy-vehicle share and mean passenger-car
// equivalent (LinkClassVolume, LinkHVShare, LinkHVPce of the model state, sized by the
// caller), and their blend into the heavy-vehicle proportion of every lane group.
#pragma once

namespace kez {

struct Context;

void ComputeLinkClassShares(Context& ctx, int interval);
// Lane group volume a, class volume d of its approach direction in vehicles per hour
// (the interval's class volume times IntervalHourFactors, at most a): the proportion
// becomes (HVProportion (a - d) + LinkHVShare d) / a. A group without volume keeps its own.
void BlendLaneGroupHVShares(Context& ctx, int interval);

}  // namespace kez
