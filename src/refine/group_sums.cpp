/*
 * Reorders each zone's groups so that their sums can be taken two groups at a time. OrderByLength
 * stable-sorts a zone's groups by entry count, records runs of equal length (runLength, runCount,
 * starting at runStart[z]), and copies the entries so that the two groups of each pair alternate
 * entry by entry. slot maps each sorted position back to the group's index within its zone.
 * ItemGroupSums walks one zone's runs with SumRun and writes each sum to out at that index.
 */
#include "refine/group_sums.h"

#include <algorithm>
#include <numeric>

namespace kez {

LengthOrderedLists OrderByLength(const ZoneRecordLists& lists) {
    LengthOrderedLists ordered;
    ordered.summed = lists.summed;
    ordered.zoneStart = lists.zoneStart;
    ordered.groupLink = lists.groupLink;
    const std::size_t items = lists.Items();
    const std::size_t entries = lists.partner.size();
    // One slot beyond the last zone, so that entryStart[z + 1] and runStart[z + 1] close zone z.
    ordered.entryStart.assign(items + 1, 0);
    ordered.runStart.assign(items + 1, 0);
    ordered.slot.assign(lists.groupLink.size(), 0);
    ordered.partner.assign(entries, 0);
    if (lists.summed) {
        ordered.sum.assign(entries, 0.0);
    } else {
        ordered.value.assign(entries, 0.0f);
    }
    std::uint32_t e = 0;
    std::vector<std::uint32_t> order;
    for (std::size_t z = 0; z < items; ++z) {
        const std::uint32_t g0 = lists.zoneStart[z], g1 = lists.zoneStart[z + 1];
        // The entry count of group i of zone z, taken from the difference of neighbouring
        // groupStart values.
        const auto length = [&](std::uint32_t i) { return lists.groupStart[g0 + i + 1] - lists.groupStart[g0 + i]; };
        order.resize(g1 - g0);
        std::iota(order.begin(), order.end(), 0u);
        // Stable, so groups of equal length keep their original order, and that order decides
        // which groups share a pair.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) { return length(i) < length(j); });
        ordered.entryStart[z] = e;
        ordered.runStart[z] = static_cast<std::uint32_t>(ordered.runLength.size());
        for (std::size_t q = 0; q < order.size(); ++q) {
            const std::uint32_t n = length(order[q]);
            // Only runs of this zone are extended, so a run never spans two zones. Example:
            // lengths 3,1,3,2 sort to order 1,3,0,2 and give runs (length 1, count 1), (2, 1), (3,
            // 2).
            if (ordered.runLength.size() > ordered.runStart[z] && ordered.runLength.back() == n) {
                ++ordered.runCount.back();
            } else {
                ordered.runLength.push_back(n);
                ordered.runCount.push_back(1);
            }
            // slot holds the zone-relative index of the group at sorted position q.
            ordered.slot[g0 + q] = order[q];
        }
        // The entries of the runs; groups two by two entry by entry, the last
        // group of an odd count alone.
        const auto put = [&](std::uint32_t from) {
            ordered.partner[e] = lists.partner[from];
            if (lists.summed) {
                ordered.sum[e] = lists.sum[from];
            } else {
                ordered.value[e] = lists.value[from];
            }
            ++e;
        };
        std::size_t q = 0;
        for (std::uint32_t r = ordered.runStart[z]; r < ordered.runLength.size(); ++r) {
            const std::uint32_t n = ordered.runLength[r], count = ordered.runCount[r];
            std::uint32_t j = 0;
            // For three groups A, B, C of length 2 the entries become A0 B0 A1 B1 C0 C1.
            for (; j + 1 < count; j += 2, q += 2) {
                const std::uint32_t a = lists.groupStart[g0 + order[q]], b = lists.groupStart[g0 + order[q + 1]];
                for (std::uint32_t k = 0; k < n; ++k) {
                    put(a + k);
                    put(b + k);
                }
            }
            if (j < count) {
                const std::uint32_t a = lists.groupStart[g0 + order[q++]];
                for (std::uint32_t k = 0; k < n; ++k) put(a + k);
            }
        }
    }
    // The closing entries after the last zone, read by SumGroups as the end of that zone.
    ordered.entryStart[items] = e;
    ordered.runStart[items] = static_cast<std::uint32_t>(ordered.runLength.size());
    return ordered;
}

namespace {

// The groups of one run: `count` groups of n entries from value and partner
// on, two by two in the lanes of one register (their entries alternate), the
// last of an odd count alone. Out of line: inlined into its caller, the loop
// kept its pointers on the stack.
template <class V>
__attribute__((noinline)) void SumRun(const V* value, const std::int16_t* partner, std::uint32_t n, std::uint32_t count,
            const std::uint32_t* slot, const double* factor, double* out) {
    std::uint32_t j = 0;
    for (; j + 1 < count; j += 2) {
        SumPair s = {0, 0};
        // The pointers are copies and each advances 2n entries per pair here; SumGroups moves its
        // own copies past the whole run.
        for (std::uint32_t i = 0; i < n; ++i, value += 2, partner += 2) {
            s += SumPair{value[0] * factor[partner[0]], value[1] * factor[partner[1]]};
        }
        // Lane 0 holds the first group of the pair, whose original index is slot[j].
        out[slot[j]] = s[0];
        out[slot[j + 1]] = s[1];
    }
    if (j < count) {
        // Each sum starts from 0 and adds its group's entries in their original order, the same
        // sequence as a group-by-group loop.
        double s = 0;
        for (std::uint32_t i = 0; i < n; ++i) s += value[i] * factor[partner[i]];
        out[slot[j]] = s;
    }
}

template <class V>
void SumGroups(const LengthOrderedLists& lists, const V* value, std::size_t z, const double* factor, double* out) {
    // out is indexed by group number within zone z, so only this zone's groups are written.
    const std::uint32_t* slot = lists.slot.data() + lists.zoneStart[z];
    const std::uint32_t e = lists.entryStart[z];
    value += e;
    const std::int16_t* partner = lists.partner.data() + e;
    for (std::uint32_t r = lists.runStart[z]; r < lists.runStart[z + 1]; ++r) {
        const std::uint32_t n = lists.runLength[r], count = lists.runCount[r];
        SumRun(value, partner, n, count, slot, factor, out);
        // Moves past all n × count entries of the run, pairs and any lone group alike.
        value += static_cast<std::size_t>(n) * count;
        partner += static_cast<std::size_t>(n) * count;
        slot += count;
    }
}

}  // namespace

void ItemGroupSums(const LengthOrderedLists& lists, std::size_t z, const double* factor, double* out) {
    // summed picks the double sums over the float values; each element type has its own instance
    // of the templates.
    if (lists.summed) {
        SumGroups(lists, lists.sum.data(), z, factor, out);
    } else {
        SumGroups(lists, lists.value.data(), z, factor, out);
    }
}

}  // namespace kez
