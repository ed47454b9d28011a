// The distribution step of a pass: friction factors, the gravity model of every
// distributed purpose, the mode split into the OD row files of the modes, and
// the class-1 vehicle trip table "AutoTrip.tmp" with the trip-length report.
#pragma once

#include <string>

namespace kez {

struct Context;

// "LengthDs.txt" (or the interval's file) of the reports folder when Lengthds is 'Y'.
void WriteLengthDistributions(Context& ctx);

// "Distance.txt" of the reports folder into TripDistances: ZoneCount lines of
// ZoneCount fields of 10 characters. A missing or short file is a fatal error
// naming it; false then. The values handed over by path building, when held for
// ZoneCount zones, take the place of the file.
bool ReadTripDistances(Context& ctx);

}  // namespace kez
