// Working values shared by the some-way methods.
#include <algorithm>

#include "intersections/delay_call.h"
#include "intersections/gap_acceptance.h"
#include "intersections/someway_methods.h"
#include "model/context.h"

namespace kez {

SomeWayApproaches::SomeWayApproaches(DelayCall& call, double volumeShare)
    : r(call.Scratch()), n(call.Scratch().NumberApproaches) {
    call.SizeScratchArrays(n);
    const auto size = static_cast<std::size_t>(n) + 1;
    minor.assign(size, 0);
    lanes.assign(size, 1);
    left.assign(size, 0);
    for (auto* v : {&R, &T, &L, &p0R, &p0T, &p0L}) v->assign(size, 0.0);
    const double oneLane = call.ctx.params.OneLaneOfVolume;
    for (int k = 1; k <= n; ++k) {
        const LaneGroupRecord& g = G(k);
        At(minor, k) = IsSignedCode(g.Exclusive);
        At(lanes, k) = LaneCount(g.Saturation, oneLane);
        At(R, k) = g.Right * volumeShare;
        At(T, k) = g.Through * volumeShare;
        At(L, k) = g.Left * volumeShare;
        for (auto* c : {&call.MajorLeftCapacity, &call.MinorRightCapacity, &call.MinorThroughCapacity,
                        &call.MinorLeftCapacity}) {
            At(*c, k) = 0;
        }
    }
}

int SomeWayApproaches::MajorLanes() const {
    int M = 1;
    for (int k = 1; k <= n; ++k) {
        if (!At(minor, k)) M = std::max(M, At(lanes, k));
    }
    return M;
}

double SharedLaneLeftQueueFree(double p0, double T, double R, double S5, double S6) {
    const double load = T / S5 + R / S6;
    if (load >= 1) return p0 < 1 ? 0 : 1;
    return std::clamp(1 - (1 - p0) / (1 - load), 0.0, 1.0);
}

}  // namespace kez
