// All-way stop intersections: the service time of every approach from a conflict
// model iterated over the approaches, then the lane delays by AllWayDelayF: an
// M/G/1 queue ('M'), the exponential formula ('4') or the control-delay formula
// ('7'); another letter computes no lane delay.
#pragma once

namespace kez {

struct DelayCall;

// The scratch record's approaches for one hour (zero volumes in a free-flow call):
// AllWayServiceTime and LaneGroupDelay of every approach; Delay, DelayL and DelayTR
// increased by the hour's values times its hour fraction. Stops the run when
// AllWayIterations is below 1, or, for '7', UnSigPeriod is not above 0.
void AnalyseAllWayStop(DelayCall& call, int hour, bool freeFlow);

}  // namespace kez
