// The group sums of the zone-factor derivatives without a mispredicted branch
// per group. A zone's groups are short runs of entries of varying length;
// summed in link order, nearly every group ends in a mispredicted loop exit,
// and the next group's chain of additions cannot start before the branch is
// resolved. Here each zone's groups are stored in order of their length, so
// that the loops of a run of groups of one length predict well and the
// processor overlaps the groups' chains; every group is still summed from 0
// over its own entries in order, so each sum is the one of the scan in link
// order, to the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/inputs/record_lists.h"

namespace kez {

// Two sums in the two lanes of one register; every operation acts on each lane
// as on a double of its own, so each lane's sum is the one of scalar code.
using SumPair = double __attribute__((vector_size(16)));

// Zone record lists (see ZoneRecordLists) with each item's groups rearranged
// by length: the item's groups in link order are still zoneStart[z] ..
// zoneStart[z + 1] - 1 with their links in groupLink, while the entries hold,
// from entryStart[z], the groups of runs runStart[z] .. runStart[z + 1] - 1,
// run r being runCount[r] groups of runLength[r] entries each. The group at
// rearranged position q (counted over all items) is the item's slot[q]-th in
// link order. Lengths ascend, groups of one length keep their link order. In a
// run the entries of groups 1 and 2, 3 and 4, .. alternate (each group's in
// its order), so that two groups are summed at once; the last group of an odd
// count follows alone.
struct LengthOrderedLists {
    bool summed = false;
    std::vector<std::uint32_t> zoneStart;
    std::vector<std::int32_t> groupLink;
    std::vector<std::uint32_t> entryStart;
    std::vector<std::uint32_t> runStart;
    std::vector<std::uint32_t> runLength, runCount;
    std::vector<std::uint32_t> slot;
    std::vector<std::int16_t> partner;
    std::vector<float> value;
    std::vector<double> sum;
};

// The lists rearranged in their own arrays.
LengthOrderedLists OrderByLength(ZoneRecordLists lists);

// The sums of the groups of item z, each from 0 over its entries in order of
// value x factor[partner], into out[i] for the item's i-th group in link order.
void ItemGroupSums(const LengthOrderedLists& lists, std::size_t z, const double* factor, double* out);

}  // namespace kez
