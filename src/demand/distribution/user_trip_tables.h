// The user's trip tables added to the modelled ones: person, vehicle, K-factor
// and refined tables ("AddPTrips", "AddVTrips", "AddKTrips", "AddRTrips"), and
// the growth-factor expansion of a base-year seed table ("AddFTrips.txt").
#pragma once

#include <vector>

#include "model/model_state.h"

namespace kez {

// Grows `seed` ([1..N][1..N]) towards the row targets growth[i] x row sum and
// the column targets attraction[j] x column sum by `passes` passes of row, then
// column scaling; a row or column summing to 0 stays 0. All-zero factors count
// as factors of 1. The passes end with the columns, so the columns meet their
// targets and the rows need not.
void GrowSeedTable(TripTableArray& seed, std::vector<double> rowFactors, std::vector<double> columnFactors,
                   int passes);

}  // namespace kez
