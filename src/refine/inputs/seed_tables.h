// Seed tables of the refinement from the user's labelled trip tables and the
// previous refinement's smoothed change, and the OD mask of adjustable cells.
#pragma once

#include <vector>

namespace kez {

struct Context;
struct RefinementData;

// The single-period seed (data.seeds[0], zeroed by the caller) of `tableClass`:
// disaggregate (method B): the previous smoothed change, or the district table
// spread over the zones; otherwise the "AddVTrips" tables of every class in use,
// "AddSTrips.txt" when class splits were written, and for a class above 1 the
// previous smoothed change.
void BuildSeedTable(Context& ctx, RefinementData& data, int tableClass, bool disaggregate);
// The per-interval seeds, by IntervalAddVTrips ('M' one file per interval; 'T'
// each interval with its class factor; any other letter as 'S': once into every
// interval).
void BuildIntervalSeedTables(Context& ctx, RefinementData& data, int tableClass);

// The OD mask: mask[o * (N + 1) + d] (per interval: every departure interval of
// the cell, [(o * (N + 1) + d) * intervals + t - 1]) set for every positive cell
// of "AddODMask.txt"; a missing file is a fatal error.
void ReadODMask(Context& ctx, bool perInterval, std::vector<bool>& mask);

}  // namespace kez
