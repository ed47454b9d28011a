// The keys the delay methods divide by or loop over, checked where a node or a
// ramp first needs them: a value the formulas cannot use stops the run with
// "Illegal values." naming the key, its value, its line of "Param.txt" and why
// (RefuseParameter), instead of giving link times that are not numbers. Each
// check is false after that stop.
#pragma once

namespace kez {

struct Context;
struct DelayCall;

// The four acceleration and deceleration rates of the speed-change delay.
bool CheckSpeedChangeKeys(Context& ctx);
// OneLaneOfVolume, which turns saturation flows into lane counts.
bool CheckLaneVolumeKey(Context& ctx);
// The floor capacity F of the scratch record: its MinimumCapacity raised to
// MinimumStopCapacity; F not above 0 names MinimumStopCapacity.
bool StopCapacityFloor(DelayCall& call, double& F);

}  // namespace kez
