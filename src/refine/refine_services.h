// The steps of trip-table refinement from ground counts that the run drivers
// call. Each is a stand-in until the refinement is built.
#pragma once

#include "model/context.h"

namespace kez {

// When districts exist, replaces Table[i][j] by the district-based value of the
// class and interval (the district table of "AddDTrips.txt").
void DisaggregateDistrictTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table);
// OD-table refinement from ground counts for a time-interval run; failures through RunStopped.
void RefineIntervalTables(Context& ctx);
// The same for a single-period run.
void RefineTripTable(Context& ctx);

}  // namespace kez
