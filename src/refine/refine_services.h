// The steps of trip-table refinement from ground counts that the run drivers
// call. Each is a stand-in until the refinement is built.
#pragma once

#include <vector>

#include "model/context.h"

namespace kez {

// When districts exist, replaces Table[i][j] by the district-based value of the
// class and interval (the district table of "AddDTrips.txt").
void DisaggregateDistrictTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table);
// Flags[link] := the link's two-direction count of the interval was split into
// directions (flags 1..LinkCount, cleared first).
void ReadSplitLinks(Context& ctx, std::vector<bool>& Flags, int Interval);
// Converts the project's count file "AddCount.txt" (splits false) or direction-split
// file "AddSplits.txt" (splits true) into the count files "grdcount" + interval +
// ".tmp" of the temporary folder.
void ConvertCountFile(Context& ctx, bool splits);
// Applies the direction splits to the count files of every interval.
void ApplyCountSplits(Context& ctx);
// OD-table refinement from ground counts for a time-interval run; failures through RunStopped.
void RefineIntervalTables(Context& ctx);
// The same for a single-period run.
void RefineTripTable(Context& ctx);

}  // namespace kez
