// Checks of the keys the delay methods need.
#include "intersections/delay_keys.h"

#include <algorithm>

#include "intersections/delay_call.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

bool RequirePositive(Context& ctx, const char* key, double value) {
    return value > 0 || RefuseParameter(ctx, key, value);
}

bool CheckSpeedChangeKeys(Context& ctx) {
    const ParameterStore& p = ctx.params;
    return RequirePositive(ctx, "AccelRate", p.AccelRate) && RequirePositive(ctx, "DecelRate", p.DecelRate) &&
           RequirePositive(ctx, "HVAccelRate", p.HVAccelRate) && RequirePositive(ctx, "HVDecelRate", p.HVDecelRate);
}

bool CheckLaneVolumeKey(Context& ctx) {
    return RequirePositive(ctx, "OneLaneOfVolume", ctx.params.OneLaneOfVolume);
}

bool StopCapacityFloor(DelayCall& call, double& F) {
    const double minimum = call.ctx.params.MinimumStopCapacity;
    F = std::max(call.Scratch().MinimumCapacity, minimum);
    return F > 0 || RefuseParameter(call.ctx, "MinimumStopCapacity", minimum);
}

}  // namespace kez
