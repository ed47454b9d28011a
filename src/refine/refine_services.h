// The steps of trip-table refinement from ground counts that the run drivers and
// the demand steps call.
#pragma once

#include <string>
#include <vector>

#include "model/context.h"
#include "refine/inputs/count_files.h"

namespace kez {

// When districts exist ("DistList.tmp" names at least one), replaces Table[i][j]
// by the district trips of the class ("AddDTrips.txt") spread over the zones of
// each district pair with the zones' origin and destination weights.
void DisaggregateDistrictTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table);
// Whether refinement method `method` has a per-interval form ('L', 'S', 'W'). In a
// time-interval run the others refine nothing and write no factor files.
bool RefinesPerInterval(char method);
// The refinement's changes that a run writes into the project folder for a
// later run, under the switches in force: "AddRTrips" + the refined class's
// letter (none for class 1) + ".txt", in a time-interval run by departure
// interval ("AddRTrips1.txt" .. up to ReportIntervalEnd) and only by a method
// with a per-interval form; none with TableRefine 'N'.
std::vector<std::string> RefinedChangeTables(const Context& ctx);
// OD-table refinement from ground counts for a time-interval run; failures through
// RunStopped. A method with a per-interval form writes the factor file "ODFactors"
// + t + ".txt" of every departure interval t = 1..ReportIntervalEnd; any other
// method refines nothing, which the History says once in a run.
void RefineIntervalTables(Context& ctx);
// The same for a single-period run.
void RefineTripTable(Context& ctx);

}  // namespace kez
