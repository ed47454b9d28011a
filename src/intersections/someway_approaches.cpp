// Working values shared by the some-way methods.
#include <algorithm>

#include "intersections/someway_methods.h"

namespace kez {

SomeWayApproaches::SomeWayApproaches(int n) {
    const auto size = static_cast<std::size_t>(n) + 1;
    minor.assign(size, 0);
    lanes.assign(size, 1);
    left.assign(size, 0);
    for (auto* v : {&R, &T, &L, &p0R, &p0T, &p0L}) v->assign(size, 0.0);
}

double SharedLaneLeftQueueFree(double p0, double T, double R, double S5, double S6) {
    const double load = T / S5 + R / S6;
    if (load >= 1) return p0 < 1 ? 0 : 1;
    return std::clamp(1 - (1 - p0) / (1 - load), 0.0, 1.0);
}

}  // namespace kez
