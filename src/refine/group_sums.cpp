#include "refine/group_sums.h"

#include <algorithm>
#include <utility>

namespace kez {

MarkedZoneLists MarkGroupEnds(ZoneRecordLists lists) {
    MarkedZoneLists marked;
    marked.summed = lists.summed;
    marked.zoneStart = std::move(lists.zoneStart);
    marked.groupLink = std::move(lists.groupLink);
    marked.groupStart = std::move(lists.groupStart);
    marked.value = std::move(lists.value);
    marked.sum = std::move(lists.sum);
    marked.partner.assign(lists.partner.begin(), lists.partner.end());
    for (std::size_t g = 1; g < marked.groupStart.size(); ++g) {
        if (marked.groupStart[g] > marked.groupStart[g - 1]) marked.partner[marked.groupStart[g] - 1] |= MarkedZoneLists::kGroupEnd;
    }
    return marked;
}

double MarkedZoneLists::GroupSum(std::uint32_t g, const double* factor) const {
    double s = 0;
    const std::uint32_t end = groupStart[g + 1];
    if (summed) {
        for (std::uint32_t e = groupStart[g]; e < end; ++e) s += sum[e] * factor[partner[e] & kZone];
    } else {
        for (std::uint32_t e = groupStart[g]; e < end; ++e) s += value[e] * factor[partner[e] & kZone];
    }
    return s;
}

namespace {

// Two sums in the two lanes of one register; the operations act on each lane
// as on a double of its own.
using Pair = double __attribute__((vector_size(16)));
using Bits = std::uint64_t __attribute__((vector_size(16)));

// One run of entries: its next entry, its end and the group of its next entry.
struct Run {
    std::uint32_t e, end, g;
};

// The rest of a run one entry at a time, from the running sum s of its group.
template <class V>
void FinishRun(Run r, double s, const V* value, const std::uint16_t* partner, const double* factor, double* out) {
    for (; r.e < r.end; ++r.e) {
        const std::uint16_t p = partner[r.e];
        s += value[r.e] * factor[p & MarkedZoneLists::kZone];
        if (p & MarkedZoneLists::kGroupEnd) {
            out[r.g++] = s;
            s = 0;
        }
    }
}

// Four runs side by side for as long as the shortest lasts. At every entry the
// run's sum is stored as its group's (the store of the group's last entry is
// the one that stays); after a group's last entry the sum is cleared to +0 by
// a mask, which is where the group-by-group scan starts each group, and the
// run moves on to the next group.
template <class V>
void SumRuns(Run (&r)[4], const V* value, const std::uint16_t* partner, const double* factor, double* out) {
    std::uint32_t n = r[0].end - r[0].e;
    for (int j = 1; j < 4; ++j) n = std::min(n, r[j].end - r[j].e);
    // Each run in locals of its own, so that nothing of the loop lives in memory.
    const V *v0 = value + r[0].e, *v1 = value + r[1].e, *v2 = value + r[2].e, *v3 = value + r[3].e;
    const std::uint16_t *p0 = partner + r[0].e, *p1 = partner + r[1].e, *p2 = partner + r[2].e, *p3 = partner + r[3].e;
    double *o0 = out + r[0].g, *o1 = out + r[1].g, *o2 = out + r[2].g, *o3 = out + r[3].g;
    constexpr std::uint16_t kZone = MarkedZoneLists::kZone;
    Pair front = {0, 0}, back = {0, 0};
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint16_t q0 = p0[i], q1 = p1[i], q2 = p2[i], q3 = p3[i];
        front += Pair{v0[i] * factor[q0 & kZone], v1[i] * factor[q1 & kZone]};
        back += Pair{v2[i] * factor[q2 & kZone], v3[i] * factor[q3 & kZone]};
        *o0 = front[0];
        *o1 = front[1];
        *o2 = back[0];
        *o3 = back[1];
        const std::uint64_t end0 = q0 >> 15, end1 = q1 >> 15, end2 = q2 >> 15, end3 = q3 >> 15;
        o0 += end0;
        o1 += end1;
        o2 += end2;
        o3 += end3;
        front = reinterpret_cast<Pair>(reinterpret_cast<Bits>(front) & Bits{end0 - 1, end1 - 1});
        back = reinterpret_cast<Pair>(reinterpret_cast<Bits>(back) & Bits{end2 - 1, end3 - 1});
    }
    double* const o[4] = {o0, o1, o2, o3};
    const double s[4] = {front[0], front[1], back[0], back[1]};
    for (int j = 0; j < 4; ++j) {
        r[j].e += n;
        r[j].g = static_cast<std::uint32_t>(o[j] - out);
        FinishRun(r[j], s[j], value, partner, factor, out);
    }
}

}  // namespace

void GroupSums(const MarkedZoneLists& lists, std::uint32_t first, std::uint32_t last, const double* factor,
               double* out) {
    if (last <= first) return;
    // Four runs of about equal entries, each a whole number of groups.
    const std::uint32_t* starts = lists.groupStart.data();
    const std::uint32_t e0 = starts[first], e1 = starts[last];
    std::uint32_t g[5] = {first, 0, 0, 0, last};
    for (int j = 1; j < 4; ++j) {
        const std::uint32_t at = e0 + static_cast<std::uint32_t>((static_cast<std::uint64_t>(e1 - e0) * j) / 4);
        g[j] = static_cast<std::uint32_t>(std::lower_bound(starts + g[j - 1], starts + last, at) - starts);
    }
    Run r[4];
    for (int j = 0; j < 4; ++j) r[j] = {starts[g[j]], starts[g[j + 1]], g[j] - first};
    if (lists.summed) {
        SumRuns(r, lists.sum.data(), lists.partner.data(), factor, out);
    } else {
        SumRuns(r, lists.value.data(), lists.partner.data(), factor, out);
    }
}

}  // namespace kez
