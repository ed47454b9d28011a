// Copies of the link-OD index grouped by zone: for each origin (or destination)
// zone, its records on each counted link direction in the order a scan of that
// zone's buckets meets them. A zone's derivative then reads only its own
// records, summed per link first and over the links in index order, which gives
// the same sums, to the bit, as scanning the buckets of every counted link.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/refine_data.h"

namespace kez {

// The counted link directions of count intervals first..last of the data, in
// index order (interval, direction, counted link): the order every sum over links takes.
std::vector<CountedLink*> CountedLinksInOrder(RefinementData& d);

struct ZoneRecordLists {
    struct Entry {
        int partner = 0;   // the destination (origin lists) or the origin (destination lists)
        int interval = 0;  // departure interval; 0 in a single period
        double v = 0;
    };
    struct Group {
        int link = 0;  // position in CountedLinksInOrder
        std::uint32_t begin = 0, end = 0;
    };
    // The groups of item z (zone + (departure interval - 1) x (N + 1)) are
    // zoneStart[z] .. zoneStart[z + 1] - 1.
    std::vector<std::uint32_t> zoneStart;
    std::vector<Group> groups;
    std::vector<Entry> entries;
};

// byOrigin: each origin's records in the order of its origin buckets; else each
// destination's records in the order of its destination buckets. Per interval,
// by zone and departure interval, one entry per OD pair and link.
ZoneRecordLists BuildZoneRecordLists(const RefinementData& d, const std::vector<CountedLink*>& links, bool byOrigin);

}  // namespace kez
