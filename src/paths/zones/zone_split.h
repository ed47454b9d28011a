// Zone-area split: with zone spreading a zone's trips load at its loading nodes,
// each with a share of the zone. The zone polygon is rasterised on the integer grid
// of network coordinates, every grid point goes to the end node of the nearest
// eligible link, and each loading node's point count is weighed by its AreaWeight.
// Computed once per run on worker threads into "ZoneSplit.tmp", read back on every
// later pass and interval.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/context.h"

namespace kez {

// The distance from a grid point P to a link A-B, from the exact squared distances
// a = |PA|^2, b = |PB|^2 and c = |AB|^2: to the nearer end when the foot of the
// perpendicular falls outside the link, else along the perpendicular. Every
// comparison of distances in the split uses this value.
inline double SegmentDistance(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (b >= a + c) return std::sqrt(static_cast<double>(a));
    if (a >= b + c) return std::sqrt(static_cast<double>(b));
    const double s = static_cast<double>(a + c - b);
    // Rounding of a point on the link's line must not give the root of a negative number.
    const double r = static_cast<double>(a) - s * s / (4.0 * static_cast<double>(c));
    return std::sqrt(r > 0 ? r : 0.0);
}

// The search value of the nearest distance: a point farther from every link goes to nobody.
inline constexpr double kFarthestDistance = 9999999.0;

// The weighted grid-point counts of zone k's loading nodes (entries 1 ..
// NumberIntersections; entry 0 unused); empty for a zone without polygon. The
// points are visited column by column (x outer, y inner), so the sums are those
// of the plain per-point procedure. Worker 0 (the calling thread) shows the status
// text and lets the host process messages; a stop ends the zone early.
std::vector<double> FindIntersectionAreas(Context& ctx, int zone, int worker);

// Runs the workers over the zones (each zone summed by one thread), computes
// ZoneSplit and PixelCount of every zone with a polygon and writes "ZoneSplit.tmp".
// A stop writes no file.
void ComputeZoneSplit(Context& ctx);
// Reads "ZoneSplit.tmp" into ZoneSplit and PixelCount. When the file is missing or
// does not match the zones' loading nodes (zone, count, nodes), the split is
// computed afresh and the file rewritten.
void ReadZoneSplit(Context& ctx);

}  // namespace kez
