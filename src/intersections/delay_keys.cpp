// Checks of the keys the delay methods need.
#include "intersections/delay_keys.h"

#include <algorithm>

#include "intersections/delay_call.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

// The && chain stops at the first rate that is not positive, so only that key is reported.
bool CheckSpeedChangeKeys(Context& ctx) {
    using Id = ParameterKeyId;
    constexpr const char* kDelay = "the speed-change delay";
    return RequirePositive(ctx, Id::AccelRate, kDelay) && RequirePositive(ctx, Id::DecelRate, kDelay) &&
           RequirePositive(ctx, Id::HVAccelRate, kDelay) && RequirePositive(ctx, Id::HVDecelRate, kDelay);
}

bool CheckLaneVolumeKey(Context& ctx) {
    return RequirePositive(ctx, ParameterKeyId::OneLaneOfVolume, "the lane count of a saturation flow");
}

// A node below the floor is raised to MinimumStopCapacity; F of 0 or less makes RefuseParameter's
// result the return value.
bool StopCapacityFloor(DelayCall& call, double& F) {
    const double minimum = call.ctx.params.MinimumStopCapacity;
    F = std::max(call.Scratch().MinimumCapacity, minimum);
    return F > 0 || RefuseParameter(call.ctx, ParameterKeyId::MinimumStopCapacity,
                                    "the stop delay divides by it, the node's minimum capacity being " +
                                        ShortestText(call.Scratch().MinimumCapacity) + "; it must be above 0");
}

}  // namespace kez
