#include "refine/record_lists.h"

namespace kez {

std::vector<CountedLink*> CountedLinksInOrder(RefinementData& d) {
    std::vector<CountedLink*> links;
    for (int i = d.first; i <= d.last; ++i) {
        for (auto& direction : d.intervals[static_cast<std::size_t>(i - 1)].links) {
            for (CountedLink& c : direction) links.push_back(&c);
        }
    }
    return links;
}

ZoneRecordLists BuildZoneRecordLists(const RefinementData& d, const std::vector<CountedLink*>& links, bool byOrigin) {
    // Items: zone + (departure interval - 1) x (N + 1); the departure interval is 1 in a single period.
    const std::size_t side = static_cast<std::size_t>(d.zones) + 1;
    const std::size_t zones = side * static_cast<std::size_t>(d.perInterval ? d.intervalEnd : 1);
    // Per zone, the groups in link order; the entries of one group in bucket order.
    std::vector<std::vector<ZoneRecordLists::Group>> groups(zones);
    std::vector<std::vector<ZoneRecordLists::Entry>> entries(zones);
    std::vector<std::uint32_t> seen(zones, 0);  // 1 + the last link that gave the zone a group
    for (std::size_t l = 0; l < links.size(); ++l) {
        const CountedLink& c = *links[l];
        const int b = c.bucketSide;
        if (b == 0) continue;
        // A zone's buckets in ascending order: for origins the row b (o mod b) ..,
        // for destinations the column k mod b = d mod b; either way ascending k.
        for (int k = 0; k < b * b; ++k) {
            for (const LinkODRecord& r : c.Bucket(k)) {
                const std::size_t t = d.perInterval ? static_cast<std::size_t>(r.ODInterval - 1) : 0;
                const std::size_t z = t * side + static_cast<std::size_t>(byOrigin ? r.Orig : r.Dest);
                const int partner = byOrigin ? r.Dest : r.Orig;
                if (seen[z] != l + 1) {
                    seen[z] = static_cast<std::uint32_t>(l + 1);
                    const auto at = static_cast<std::uint32_t>(entries[z].size());
                    groups[z].push_back({static_cast<int>(l), at, at});
                }
                // Per interval an OD pair's flow on the link sums its records (one
                // per class, adjacent in the bucket) before it is weighted.
                if (d.perInterval && groups[z].back().end > groups[z].back().begin &&
                    entries[z].back().partner == partner) {
                    entries[z].back().v += r.v;
                    continue;
                }
                entries[z].push_back({partner, r.ODInterval, r.v});
                groups[z].back().end = static_cast<std::uint32_t>(entries[z].size());
            }
        }
    }
    ZoneRecordLists lists;
    lists.zoneStart.assign(zones + 1, 0);
    std::size_t total = 0;
    for (const auto& e : entries) total += e.size();
    lists.entries.reserve(total);
    for (std::size_t z = 0; z < zones; ++z) {
        lists.zoneStart[z] = static_cast<std::uint32_t>(lists.groups.size());
        const auto base = static_cast<std::uint32_t>(lists.entries.size());
        for (ZoneRecordLists::Group g : groups[z]) {
            g.begin += base;
            g.end += base;
            lists.groups.push_back(g);
        }
        lists.entries.insert(lists.entries.end(), entries[z].begin(), entries[z].end());
        std::vector<ZoneRecordLists::Entry>().swap(entries[z]);
    }
    lists.zoneStart[zones] = static_cast<std::uint32_t>(lists.groups.size());
    return lists;
}

}  // namespace kez
