// The averaging of the passes: after every pass but the first, the pass's loading
// is blended into the averaged state of the earlier passes with a fixed weight,
// x := x_old + w (x_new - x_old), w = (n + 1)^-IncrementalExponent.
#pragma once

#include <optional>
#include <string>

#include "model/context.h"
#include "model/network/link_value_slots.h"

namespace kez {

// Passes done when the averaging of the current pass runs: PassesBefore (the
// early last pass takes n = EquilibriumIter). Stops the run
// with message 1 when the loaded network is not written (Output 'N').
int CountPassesDone(Context& ctx);
// The weight of pass n: (n + 1)^-exponent, or nothing when exponent x ln(n + 1)
// is 80 or more in size.
std::optional<double> AveragingWeight(double exponent, int n);
// One averaged quantity: old + w (new - old).
inline double Blend(double oldValue, double newValue, double w) { return oldValue + w * (newValue - oldValue); }

}  // namespace kez

namespace kez {

// Blends the work copy `workStem` (the averaged side network of the earlier passes)
// with the pass's new side network `stem` (class, select-link and select-zone volume
// networks, in the reports folder; the interval number before ".DTA" with time
// intervals): "Workfile.dta" is the new file line for line with every volume
// attribute replaced by work + w (new - work); it then takes the new file's name
// and the two inputs are deleted. A missing, unreadable or shorter input stops the
// run with a message naming the file and leaves both inputs as they were.
// The averaged volumes also go to `classVolumes` when given (LinkCount + 1 values by
// direction), and for a vehicle class (2..10) a class volume network ("ClassVols"
// stems) sums the class's vehicle distance and clock-time differences.
void AverageNetworkFile(Context& ctx, const std::string& stem, const std::string& workStem, int vehicleClass,
                        int interval, double w, DirectedLinkVolumes* classVolumes = nullptr);
// What the averaging of a class volume network takes of a link record besides its
// volumes: the code (its functional class) and, extended, the length of a one-way
// link (8), a two-way link (10) or a connector (5).
inline constexpr LinkValueReach kSideAveragingValues{
    "the averaging of the class networks", {{{}, {1, 8}, {1, 10}, {1, 5}, {1, 10}, {}, {}, {}}}};

}  // namespace kez
