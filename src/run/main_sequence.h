// The main sequence of one pass for the interval in hand: the user hooks at their
// fixed points, the added tables, generation and distribution, the loading of
// every class, the loaded networks and link-volume files, the cascade tables of a
// run without passes, the labelled reports and the History line of trip times.
#pragma once

#include <string>

namespace kez {

struct Context;
struct PassSteps;

// The model chain of one pass for CurrentInterval; called only while RunStopped is clear.
void RunModelPass(Context& ctx);
// The same through a given step table.
void RunModelPassWith(Context& ctx, const PassSteps& steps);

// The pass gives its class and select link volumes back.
void ReleaseClassVolumes(Context& ctx);

// Writes TripTable rows and columns 1..ZoneCount as the vehicle trip table of the
// temporary folder (AutoTripPath); a file that cannot be written is a fatal error naming it.
void WriteAutoTrip(Context& ctx);
// "AutoTrip" + CurrentInterval + ".tmp" with time intervals and AverageTable 'Y', else "AutoTrip.tmp".
std::string AutoTripPath(const Context& ctx);

// The factor of the added tables of a class by IntervalAddVTrips; a value other
// than 'S', 'M' and 'T' is taken as 'S' (the caller notes it in the History).
double AddedTableFactor(const Context& ctx, int vehicleClass);
// One line of a link-volume file (without its line end): the link in 6
// characters, then both directions' volumes in 12 characters with 1 decimal.
std::string LinkVolumeLine(int link, double volumeAB, double volumeBA);

}  // namespace kez
