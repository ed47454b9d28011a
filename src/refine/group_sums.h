// The group sums of the zone-factor derivatives without a branch per group.
// A zone's groups are short runs of entries of varying length; summed one
// group at a time, every group ends in a mispredicted loop exit and its chain
// of additions cannot start before the last one is done. Here the entries of
// many groups are read as one run in which the last entry of each group is
// marked, four runs side by side: every group is still summed from 0 over its
// own entries in order, so each sum is the one of the group-by-group scan, to
// the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/record_lists.h"

namespace kez {

// Zone record lists (see ZoneRecordLists) whose partners carry kGroupEnd on the
// last entry of each group; the zone is partner & kZone.
struct MarkedZoneLists {
    static constexpr std::uint16_t kGroupEnd = 0x8000;
    static constexpr std::uint16_t kZone = 0x7fff;

    bool summed = false;
    std::vector<std::uint32_t> zoneStart;
    std::vector<std::int32_t> groupLink;
    std::vector<std::uint32_t> groupStart;
    std::vector<std::uint16_t> partner;
    std::vector<float> value;
    std::vector<double> sum;

    // Sum over the entries of group g of value x factor[zone of the partner].
    double GroupSum(std::uint32_t g, const double* factor) const;
};

// The lists, moved, with their group ends marked (zones are below 2^15).
MarkedZoneLists MarkGroupEnds(ZoneRecordLists lists);

// The sums of groups first..last - 1, each from 0 over its entries in order of
// value x factor[zone of the partner], into out[g - first].
void GroupSums(const MarkedZoneLists& lists, std::uint32_t first, std::uint32_t last, const double* factor,
               double* out);

}  // namespace kez
