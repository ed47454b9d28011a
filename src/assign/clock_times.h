// The added clock times of the links (the "AddCTime" files), as the class volume
// networks and the loaded network read them.
#pragma once

#include <cstddef>

#include "model/context.h"

namespace kez {

// The added clock time of link `link` for a vehicle class and direction (0: A to
// B, 1: B to A) in time slot `slot` (0..254); 0 where the table holds none.
inline double ClockTime(const Context& ctx, int vehicleClass, int direction, int slot, int link) {
    const auto& table = ctx.model.LinkClockTimes;
    if (static_cast<std::size_t>(vehicleClass) >= table.size() || slot < 0 || slot >= 255) return 0;
    const auto& times = table[static_cast<std::size_t>(vehicleClass)][static_cast<std::size_t>(direction)]
                             [static_cast<std::size_t>(slot)];
    return static_cast<std::size_t>(link) < times.size() ? times[static_cast<std::size_t>(link)] : 0.0;
}

}  // namespace kez
