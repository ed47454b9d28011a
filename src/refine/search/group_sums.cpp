#include "refine/search/group_sums.h"

#include <algorithm>
#include <utility>

namespace kez {

LengthOrderedLists OrderByLength(ZoneRecordLists lists) {
    // Each item's entries are rewritten in place from a copy of them, so that
    // no array of the size of the lists is allocated again.
    const std::size_t items = lists.Items();
    LengthOrderedLists ordered;
    ordered.summed = lists.summed;
    ordered.entryStart.assign(items + 1, 0);
    ordered.runStart.assign(items + 1, 0);
    std::vector<std::uint64_t> keys;     // length x 2^32 + place in link order: by length, then link order
    std::vector<std::uint32_t> starts;   // the item's group starts and its end, from its first entry
    std::vector<std::uint32_t> places;   // counting sort: per length the next place of its groups
    std::vector<std::int16_t> partners;  // the item's entries as they were
    std::vector<float> values;
    std::vector<double> sums;
    for (std::size_t z = 0; z < items; ++z) {
        const std::uint32_t g0 = lists.zoneStart[z], g1 = lists.zoneStart[z + 1];
        const std::uint32_t e0 = lists.groupStart[g0], e1 = lists.groupStart[g1];
        starts.assign(lists.groupStart.begin() + g0, lists.groupStart.begin() + g1 + 1);
        for (std::uint32_t& start : starts) start -= e0;
        partners.assign(lists.partner.begin() + e0, lists.partner.begin() + e1);
        if (lists.summed) {
            sums.assign(lists.sum.begin() + e0, lists.sum.begin() + e1);
        } else {
            values.assign(lists.value.begin() + e0, lists.value.begin() + e1);
        }
        const auto length = [&](std::uint32_t i) { return starts[i + 1] - starts[i]; };
        const std::uint32_t groups = g1 - g0;
        keys.resize(groups);
        std::uint32_t longest = 0;
        for (std::uint32_t i = 0; i < groups; ++i) longest = std::max(longest, length(i));
        if (longest <= 4 * groups) {
            // By counting: the groups of each length in link order.
            places.assign(static_cast<std::size_t>(longest) + 2, 0);
            for (std::uint32_t i = 0; i < groups; ++i) ++places[length(i) + 1];
            for (std::uint32_t n = 1; n <= longest; ++n) places[n + 1] += places[n];
            for (std::uint32_t i = 0; i < groups; ++i) {
                keys[places[length(i)]++] = (static_cast<std::uint64_t>(length(i)) << 32) | i;
            }
        } else {
            for (std::uint32_t i = 0; i < groups; ++i) keys[i] = (static_cast<std::uint64_t>(length(i)) << 32) | i;
            std::sort(keys.begin(), keys.end());
        }
        ordered.entryStart[z] = e0;
        ordered.runStart[z] = static_cast<std::uint32_t>(ordered.runLength.size());
        for (std::size_t q = 0; q < keys.size(); ++q) {
            const auto n = static_cast<std::uint32_t>(keys[q] >> 32);
            if (ordered.runLength.size() > ordered.runStart[z] && ordered.runLength.back() == n) {
                ++ordered.runCount.back();
            } else {
                ordered.runLength.push_back(n);
                ordered.runCount.push_back(1);
            }
            lists.groupStart[g0 + q] = static_cast<std::uint32_t>(keys[q]);  // the slot; the item's starts are in `starts`
        }
        // The entries of the runs; groups two by two entry by entry, the last
        // group of an odd count alone.
        std::uint32_t e = e0;
        const auto put = [&](std::uint32_t from) {
            lists.partner[e] = partners[from];
            if (lists.summed) {
                lists.sum[e] = sums[from];
            } else {
                lists.value[e] = values[from];
            }
            ++e;
        };
        std::size_t q = 0;
        for (std::uint32_t r = ordered.runStart[z]; r < ordered.runLength.size(); ++r) {
            const std::uint32_t n = ordered.runLength[r], count = ordered.runCount[r];
            std::uint32_t j = 0;
            for (; j + 1 < count; j += 2, q += 2) {
                const std::uint32_t a = starts[static_cast<std::uint32_t>(keys[q])];
                const std::uint32_t b = starts[static_cast<std::uint32_t>(keys[q + 1])];
                for (std::uint32_t k = 0; k < n; ++k) {
                    put(a + k);
                    put(b + k);
                }
            }
            if (j < count) {
                const std::uint32_t a = starts[static_cast<std::uint32_t>(keys[q++])];
                for (std::uint32_t k = 0; k < n; ++k) put(a + k);
            }
        }
    }
    ordered.entryStart[items] = static_cast<std::uint32_t>(lists.partner.size());
    ordered.runStart[items] = static_cast<std::uint32_t>(ordered.runLength.size());
    ordered.zoneStart = std::move(lists.zoneStart);
    ordered.groupLink = std::move(lists.groupLink);
    ordered.partner = std::move(lists.partner);
    ordered.value = std::move(lists.value);
    ordered.sum = std::move(lists.sum);
    lists.groupStart.resize(ordered.groupLink.size());
    ordered.slot = std::move(lists.groupStart);
    return ordered;
}

namespace {

// The groups of one run: `count` groups of n entries from value and partner
// on, two by two in the lanes of one register (their entries alternate), the
// last of an odd count alone. Out of line: inlined into its caller, the loop
// kept its pointers on the stack.
template <class V>
__attribute__((noinline)) void SumRun(const V* value, const std::int16_t* partner, std::uint32_t n,
                                      std::uint32_t count, const std::uint32_t* slot, const double* factor,
                                      double* out) {
    std::uint32_t j = 0;
    for (; j + 1 < count; j += 2) {
        SumPair s = {0, 0};
        for (std::uint32_t i = 0; i < n; ++i, value += 2, partner += 2) {
            s += SumPair{value[0] * factor[partner[0]], value[1] * factor[partner[1]]};
        }
        out[slot[j]] = s[0];
        out[slot[j + 1]] = s[1];
    }
    if (j < count) {
        double s = 0;
        for (std::uint32_t i = 0; i < n; ++i) s += value[i] * factor[partner[i]];
        out[slot[j]] = s;
    }
}

template <class V>
void SumGroups(const LengthOrderedLists& lists, const V* value, std::size_t z, const double* factor, double* out) {
    const std::uint32_t* slot = lists.slot.data() + lists.zoneStart[z];
    const std::uint32_t e = lists.entryStart[z];
    value += e;
    const std::int16_t* partner = lists.partner.data() + e;
    for (std::uint32_t r = lists.runStart[z]; r < lists.runStart[z + 1]; ++r) {
        const std::uint32_t n = lists.runLength[r], count = lists.runCount[r];
        SumRun(value, partner, n, count, slot, factor, out);
        value += static_cast<std::size_t>(n) * count;
        partner += static_cast<std::size_t>(n) * count;
        slot += count;
    }
}

}  // namespace

void ItemGroupSums(const LengthOrderedLists& lists, std::size_t z, const double* factor, double* out) {
    if (lists.summed) {
        SumGroups(lists, lists.sum.data(), z, factor, out);
    } else {
        SumGroups(lists, lists.value.data(), z, factor, out);
    }
}

}  // namespace kez
