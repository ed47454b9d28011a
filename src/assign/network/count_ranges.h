// Count ranges: the range 1..24 of the CountRange bounds that a ground count falls
// into, and the error statistics that the writers of loaded networks gather by range.
#pragma once

#include <array>

#include "model/model_state.h"

namespace kez {

// 0 for a count of 0; else the first range i with lower <= count < CountRange[i]
// (lower 0 for range 1, else CountRange[i - 1]); 0 when there is none (a negative
// count, or one at or above CountRange[24]).
int CountRangeBin(const std::array<int, 25>& CountRange, double count);
// A compared count and volume with the link's weight, added to the count's range
// (nothing when the count has none).
void AddCountComparison(CountRangeStatistics& s, const std::array<int, 25>& CountRange, double count, double volume,
                        double weight);

}  // namespace kez
