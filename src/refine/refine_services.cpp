// Stand-ins for the steps of trip-table refinement.
#include "refine/refine_services.h"

#include <algorithm>

namespace kez {

// Stand-in until the refinement is built: leaves the table as it is.
void DisaggregateDistrictTrips(Context&, int, int, TripTableArray&) {}
// Stand-in until the count splits are built: no link is split.
void ReadSplitLinks(Context&, std::vector<bool>& Flags, int) { std::fill(Flags.begin(), Flags.end(), false); }
// Stand-in until the refinement is built: does nothing.
void RefineIntervalTables(Context&) {}
// Stand-in until the refinement is built: does nothing.
void RefineTripTable(Context&) {}
// Stand-in until the refinement is built: converts nothing (no count file is written).
void ConvertCountFile(Context&, bool) {}
// Stand-in until the refinement is built: splits nothing.
void ApplyCountSplits(Context&) {}

}  // namespace kez
