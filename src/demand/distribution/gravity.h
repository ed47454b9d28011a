// The gravity model with attraction balancing: each origin's productions are
// spread over the destinations in proportion to their balanced attractions and
// the friction factor of the zone-to-zone time; each pass rescales the
// attractions by what the previous pass delivered. The rows work on flat arrays
// indexed from 1 and allocate nothing.
#pragma once

#include <cstdint>

namespace kez {

// Start of pass `pass` (1-based) for zones 1..zones: the balanced attractions
// Abal from the attractions A and the column totals T of the previous pass
// (a zone that received less than one trip starts again from its attraction);
// the column totals are then cleared.
void BalanceAttractions(int pass, int zones, const double* A, double* Abal, double* T);

// Sum over j = 1..last of F[tau_j] x Abal_j.
double GravityRowSum(const std::int16_t* tau, const double* F, const double* Abal, int last);

// The trips of one origin with productions P and the row sum `sum` (q = P / sum,
// 0 when the sum is not positive): row[j] = q Abal_j F[tau_j], added to the
// column totals T. `row` may be null (a pass that stores nothing).
void GravityRowTrips(const std::int16_t* tau, const double* F, const double* Abal, int last, double P, double sum,
                     double* T, float* row);

// The composite time of a pair from the highway, transit and mode-3 times with
// w = -CompositeCoeff (< 0) and the transit weight g. Terms w t above -80 are
// usable; with too few usable terms the smallest time is taken. `useMode3`: the
// purpose uses mode 3 (else its term is unusable and its time not a candidate).
int CompositeTime(int tH, int tT, int t3, bool useMode3, double w, double g);

}  // namespace kez
