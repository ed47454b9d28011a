// Count ranges of the default bounds, and the statistics gathered by range.
#include "assign/network/count_ranges.h"

#include <gtest/gtest.h>

namespace kez {
namespace {

// Bins follow the bounds: bin b holds counts from bounds[b-1] up to just below bounds[b], and the
// repeated 400000 bounds leave no bins above 18.
const std::array<int, 25> kDefaultRanges = {0,     500,    1500,   2500,   3500,   4500,   5500,  7000,  8500,
                                            10000, 12500,  15000,  17500,  20000,  25000,  35000, 55000, 75000,
                                            400000, 400000, 400000, 400000, 400000, 400000, 400000};

TEST(CountRanges, BinOfACount) {
    struct Case {
        double count;
        int bin;
    };
    // Counts of 0 and below, and counts of 400000 or more, fall in bin 0. For example, 500 opens
    // bin 2 because bounds[1] is 500.
    const Case cases[] = {{0, 0},     {0.5, 1},     {499.9, 1},   {500, 2},    {1499.99, 2},
                          {75000, 18}, {399999, 18}, {400000, 0}, {1e9, 0},    {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(CountRangeBin(kDefaultRanges, c.count), c.bin) << c.count;
}

TEST(CountRanges, ComparisonsAddTheirWeightToTheirRange) {
    CountRangeStatistics s;
    // Both comparisons have counts of 600 and 1000, so both land in range 2, which runs from 500
    // to below 1500.
    AddCountComparison(s, kDefaultRanges, 600, 500, 2);
    AddCountComparison(s, kDefaultRanges, 1000, 1300, 1);
    AddCountComparison(s, kDefaultRanges, 0, 50, 1);  // no count, no range
    // Each call adds one link, but observations and totals are weighted: 3 = 2 + 1, count total
    // 2200 = 2 x 600 + 1000, and volume total 2300 = 2 x 500 + 1300.
    EXPECT_EQ(s.RangeLinkCount[2], 2);
    EXPECT_EQ(s.RangeObservations[2], 3);
    EXPECT_EQ(s.RangeSquaredError[2], 2 * 100.0 * 100 + 300.0 * 300);
    EXPECT_EQ(s.RangeCountTotal[2], 2200);
    EXPECT_EQ(s.RangeVolumeTotal[2], 2300);
    EXPECT_EQ(s.RangeLinkCount[0], 0);
    EXPECT_EQ(s.RangeLinkCount[1], 0);
}

}  // namespace
}  // namespace kez
