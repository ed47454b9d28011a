// The small text reports of the distribution step: the district-to-district
// trip table, the trip ends per zone of the vehicle and transit tables, and the
// trip ends per zone of each further mode.
#pragma once

#include <string>
#include <vector>

#include "model/model_state.h"
#include "model/tables/mode_labels.h"

namespace kez {

struct Context;

// Kind 0 the vehicle table, kind 1 the transit table: per zone 1..ZoneCount the
// trips leaving and arriving without the intrazonal trips, and the intrazonal
// trips ("VehTrips.txt" or the interval's file, "TranTrip.txt").
void WriteTripEnds(Context& ctx, int kind);
// The trip-end file of every further mode with a trip table, from the mode's
// table file of the pass; named by ModeTripLabel (+ interval number) + ".txt".
void WriteModeTripEnds(Context& ctx);
// Aggregates `table` in place to the districts (each district's rows into its
// first zone's row, then its columns into its first zone's column) and returns
// the D x D district totals.
std::vector<std::vector<double>> AggregateDistricts(TripTableArray& table, const std::vector<std::vector<int>>& districts,
                                                    int zones);

}  // namespace kez
