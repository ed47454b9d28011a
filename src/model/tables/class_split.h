// The class split of trips: part of one lettered class's user trips moves to
// another lettered class by a logit on the two classes' zone-to-zone times,
// written as "AddSTrips.txt" for the pass; and the end-of-run clean-up of the
// per-interval work files and refinement tables.
#pragma once

#include <optional>

namespace kez {

struct Context;

// The giving and receiving classes of split k (1..10), or nothing when the split
// is not active: both letters must be 'A'..'Z' and each must name a class in use.
struct ClassSplitClasses {
    int giving = 0;
    int receiving = 0;
};
std::optional<ClassSplitClasses> ActiveClassSplit(const Context& ctx, int k);

// The moved share of `givingTrips` for one zone pair (double precision).
double MovedTrips(double givingTrips, double givingTime, double receivingTime, double toFraction,
                  double fromFraction, double multiplier, double bias);

void WriteClassSplitTrips(Context& ctx);
void DeleteClassTempFiles(Context& ctx);

}  // namespace kez
