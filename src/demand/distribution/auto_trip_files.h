// The vehicle trip table of the temporary folder that the demand steps write and
// read in a pass, and the factor of the added tables of a class.
#pragma once

#include <string>

namespace kez {

struct Context;

// Writes TripTable rows and columns 1..ZoneCount as the vehicle trip table of the
// temporary folder (AutoTripPath); a file that cannot be written is a fatal error naming it.
void WriteAutoTrip(Context& ctx);
// "AutoTrip" + CurrentInterval + ".tmp" with time intervals and AverageTable 'Y', else "AutoTrip.tmp".
std::string AutoTripPath(const Context& ctx);

// The factor of the added tables of a class by IntervalAddVTrips; a value other
// than 'S', 'M' and 'T' is taken as 'S' (the caller notes it in the History).
double AddedTableFactor(const Context& ctx, int vehicleClass);

}  // namespace kez
