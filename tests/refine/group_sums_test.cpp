// The group sums of zone record lists rearranged by group length.
#include "refine/search/group_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "refine/inputs/record_lists.h"

namespace kez {
namespace {

using Group = std::vector<std::pair<std::int16_t, double>>;  // (partner, value) in entry order

// Each item's group sums from the rearranged lists equal, to the bit, its
// groups summed one by one in link order, each from 0 over its entries in
// order. Lengths vary within an item and repeat (runs of equal length, odd and
// even counts); an item may have no group or a group longer than it has groups
// (the lengths are then sorted, else counted); the values are such that another
// order of the additions gives another sum.
TEST(GroupSums, RearrangedByLengthGiveEachGroupInEntryOrderToTheBit) {
    const std::vector<std::vector<Group>> items = {
        {{{1, 1e16}, {2, 1.0}, {3, -1e16}}, {{2, 3.0}}, {{4, 1.0}, {1, 1e16}, {4, 1.0}}, {{3, 2.5}}, {{1, 1.0}, {2, 1e-3}}},
        {},
        {{{5, 7.0}}, {{1, 1e16}, {5, 1.0}, {5, 1.0}, {5, 1.0}, {1, -1e16}, {2, 0.5}}},
        {{{2, -0.0}}, {{3, 1.0}, {3, 1.0}}, {{4, 2.0}, {4, 3.0}}, {{5, 1.0}}, {{1, 1e16}, {2, 1.0}}},
        // A group far longer than the item has groups.
        {{{1, 1e16}, {2, 1.0}, {2, 1.0}, {2, 1.0}, {3, -1e16}, {5, 1.0}, {5, 1.0}, {4, 1e9}, {2, 1.0}}, {{3, 4.0}}},
    };
    const std::vector<double> factor = {0, 1.0, 3.0, 1.0, 1e-8, 0.7};
    for (const bool summed : {false, true}) {
        SCOPED_TRACE(summed);
        ZoneRecordLists lists;
        lists.summed = summed;
        lists.zoneStart = {0};
        std::vector<double> expected;  // per group, in link order
        for (const std::vector<Group>& item : items) {
            for (const Group& group : item) {
                lists.groupLink.push_back(static_cast<std::int32_t>(3 * lists.groupLink.size() + 1));
                lists.groupStart.push_back(static_cast<std::uint32_t>(lists.partner.size()));
                double s = 0;
                for (const auto& [partner, v] : group) {
                    lists.partner.push_back(partner);
                    if (summed) {
                        lists.sum.push_back(v);
                        s += v * factor[static_cast<std::size_t>(partner)];
                    } else {
                        lists.value.push_back(static_cast<float>(v));
                        s += static_cast<float>(v) * factor[static_cast<std::size_t>(partner)];
                    }
                }
                expected.push_back(s);
            }
            lists.zoneStart.push_back(static_cast<std::uint32_t>(lists.groupLink.size()));
        }
        lists.groupStart.push_back(static_cast<std::uint32_t>(lists.partner.size()));

        const LengthOrderedLists ordered = OrderByLength(lists);
        EXPECT_EQ(ordered.zoneStart, lists.zoneStart);
        EXPECT_EQ(ordered.groupLink, lists.groupLink);
        for (std::size_t z = 0; z < items.size(); ++z) {
            const std::uint32_t first = lists.zoneStart[z], groups = lists.zoneStart[z + 1] - first;
            std::vector<double> out(groups + 1, std::numeric_limits<double>::quiet_NaN());
            ItemGroupSums(ordered, z, factor.data(), out.data());
            for (std::uint32_t i = 0; i < groups; ++i) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(expected[first + i]))
                    << "item " << z << " group " << i << ": " << out[i] << " vs " << expected[first + i];
            }
            EXPECT_TRUE(std::isnan(out[groups])) << "item " << z << " wrote past its groups";
        }
    }
}

}  // namespace
}  // namespace kez
