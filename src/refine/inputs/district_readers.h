// The readers of the district work files, shared by the district trip
// disaggregation and by method B. Each fills arrays of ctx.model that the caller
// has sized for zones 0..N, and answers false after a fatal error naming the file.
#pragma once

namespace kez {

struct Context;

// Origin and destination weights of every zone ("Zonal.tmp", "External.tmp");
// weights that are all 0 become 1.
bool ReadZoneTripEndWeights(Context& ctx, int zones);
// "DistList.tmp": the district of every listed zone; `districts` gets their number.
bool ReadDistrictList(Context& ctx, int zones, int& districts);
// The district tables of `tableClass` in "AddDTrips.txt" into ctx.model.DistrictTrips.
bool ReadDistrictTrips(Context& ctx, int tableClass, int districts);

}  // namespace kez
