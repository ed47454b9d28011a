// Method B: the zone-to-zone table built from the district-to-district table
// ("AddDTrips.txt") and the ground counts. Each cell takes its district pair's
// trips times a disaggregation weight W_od (zone trip-end weights, and with
// TimeAdjust a preference for cells that are quick for their district pair),
// times an origin and a destination factor (plus, with an OD mask, a free
// addition of its own). The factors come from the gradient search; its
// "AddRTrips" holds the refined table itself.
#pragma once

#include <vector>

namespace kez {

struct Context;
struct RefinementData;

// exp(u) for u > -80, else exp(-80).
double BoundedExp(double u);
// The time weighting of a cell of time t in a district pair of mean time tm.
inline double TimeRatio(double constant, double t, double tm) {
    return BoundedExp(-constant * t) / BoundedExp(-constant * tm);
}

// The zone-to-zone times t_od, [o * (zones + 1) + d], from the path workers'
// files "HTimes" k ".tmp", k = 0..PathThreadCount, of the temporary folder: lines
// of an origin zone and its times. A time missing from a short line is 7200, as
// are the times of a zone without a line. A missing file is a fatal error naming it.
bool ReadZoneTimes(Context& ctx, int zones, std::vector<float>& times);

void RefineByDisaggregation(Context& ctx, RefinementData& d);

}  // namespace kez
