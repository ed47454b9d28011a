// Count ranges and the error statistics by range.
#include "assign/network/count_ranges.h"

#include "assign/network/loaded_network_state.h"

namespace kez {

// Walks the bounds with lower as the previous bound; with CountRange[1] 500 and CountRange[2]
// 1000, a count of 750, or exactly 500, lands in range 2.
int CountRangeBin(const std::array<int, 25>& CountRange, double count) {
    if (count == 0) return 0;
    double lower = 0;
    for (int i = 1; i <= kCountRangeCount; ++i) {
        const double upper = CountRange[static_cast<std::size_t>(i)];
        if (lower <= count && count < upper) return i;
        lower = upper;
    }
    return 0;
}

void AddCountComparison(CountRangeStatistics& s, const std::array<int, 25>& CountRange, double count, double volume,
                        double weight) {
    const int bin = CountRangeBin(CountRange, count);
    // Count 0 and counts outside every range add nothing.
    if (bin < 1) return;
    const auto b = static_cast<std::size_t>(bin);
    // All sums are weighted except RangeLinkCount, which counts each compared link once.
    s.RangeObservations[b] += weight;
    s.RangeSquaredError[b] += weight * (count - volume) * (count - volume);
    s.RangeCountTotal[b] += weight * count;
    s.RangeVolumeTotal[b] += weight * volume;
    s.RangeLinkCount[b] += 1;
}

}  // namespace kez
