// Micro trips: single trips given as longitude/latitude point pairs with a departure
// minute and a class letter ("AddMTrips.txt" of the project folder), counted by
// interval, class, origin and destination into "BigMicroODTable.txt" (temporary
// folder), which the trip loading reads back.
#pragma once

#include "model/context.h"

namespace kez {

// Without zone spreading: per interval, class and origin zone the destination zones
// with their trips.
void ReadMicroTrips(Context& ctx);
// With zone spreading: per interval, class, origin zone and origin loading node the
// destination loading nodes and zones with their trips.
void ReadMicroTripsSpread(Context& ctx);

}  // namespace kez
