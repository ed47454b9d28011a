#include "refine/inputs/record_lists.h"

#include <algorithm>
#include <span>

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

std::int64_t RecordsOf(const std::vector<CountedLink*>& links) {
    std::int64_t n = 0;
    for (const CountedLink* c : links) n += static_cast<std::int64_t>(c->records.size());
    return n;
}

double CountSquares(const std::vector<CountedLink*>& links, double s) {
    double sum = 0;
    for (const CountedLink* c : links) {
        const double e = c->count - s * c->modelVolume;
        sum += c->weight * e * e;
    }
    return sum;
}

ZoneRecordLists BuildZoneRecordLists(const RefinementData& d, const std::vector<CountedLink*>& links, bool byOrigin) {
    // Items: zone + (departure interval - 1) x (N + 1); the departure interval is 1 in a single period.
    const std::size_t side = static_cast<std::size_t>(d.zones) + 1;
    const std::size_t items = side * static_cast<std::size_t>(d.perInterval ? d.intervalEnd : 1);
    const bool summed = d.perInterval;
    const auto itemOf = [&](const LinkODRecord& r) {
        const std::size_t t = d.perInterval ? static_cast<std::size_t>(r.ODInterval - 1) : 0;
        return t * side + static_cast<std::size_t>(byOrigin ? r.Orig : r.Dest);
    };
    // Walks every record of the links in bucket order (a zone's buckets in
    // ascending order: for origins the row b (o mod b) .., for destinations the
    // column k mod b = d mod b; either way ascending k, the order of the records),
    // telling `visit` whether it opens a group of its item and whether it adds to
    // the item's last entry (per interval an OD pair's flow on the link sums its
    // records, one per class, adjacent in the bucket, before it is weighted).
    std::vector<std::uint32_t> seen(items, 0);  // 1 + the last link that gave the item a group
    std::vector<std::int16_t> lastPartner(items, 0);
    const auto walk = [&](auto&& visit) {
        std::fill(seen.begin(), seen.end(), 0);
        for (std::size_t l = 0; l < links.size(); ++l) {
            const CountedLink& c = *links[l];
            if (c.bucketSide == 0) continue;
            const auto mark = static_cast<std::uint32_t>(l + 1);
            for (int k = 0; k < c.bucketSide * c.bucketSide; ++k) {
                for (const LinkODRecord& r : c.Bucket(k)) {
                    const std::size_t z = itemOf(r);
                    const std::int16_t partner = byOrigin ? r.Dest : r.Orig;
                    const bool opens = seen[z] != mark;
                    const bool adds = !opens && summed && lastPartner[z] == partner;
                    seen[z] = mark;
                    lastPartner[z] = partner;
                    visit(z, l, opens, adds, partner, r.v);
                }
            }
        }
    };
    std::vector<std::uint32_t> groupCount(items + 1, 0), entryCount(items + 1, 0);
    walk([&](std::size_t z, std::size_t, bool opens, bool adds, std::int16_t, float) {
        groupCount[z] += opens ? 1 : 0;
        entryCount[z] += adds ? 0 : 1;
    });
    ZoneRecordLists lists;
    lists.summed = summed;
    lists.zoneStart.assign(items + 1, 0);
    std::vector<std::uint32_t> entryAt(items + 1, 0);
    for (std::size_t z = 0; z < items; ++z) {
        lists.zoneStart[z + 1] = lists.zoneStart[z] + groupCount[z];
        entryAt[z + 1] = entryAt[z] + entryCount[z];
    }
    const std::size_t groups = lists.zoneStart[items], entries = entryAt[items];
    lists.groupLink.assign(groups, 0);
    lists.groupStart.assign(groups + 1, 0);
    lists.groupStart[groups] = static_cast<std::uint32_t>(entries);
    lists.partner.assign(entries, 0);
    if (summed) {
        lists.sum.assign(entries, 0.0);
    } else {
        lists.value.assign(entries, 0.0f);
    }
    std::vector<std::uint32_t> groupAt(lists.zoneStart.begin(), lists.zoneStart.end());
    walk([&](std::size_t z, std::size_t l, bool opens, bool adds, std::int16_t partner, float v) {
        if (opens) {
            const std::uint32_t g = groupAt[z]++;
            lists.groupLink[g] = static_cast<std::int32_t>(l);
            lists.groupStart[g] = entryAt[z];
        }
        if (adds) {
            lists.sum[entryAt[z] - 1] += v;
            return;
        }
        const std::uint32_t e = entryAt[z]++;
        lists.partner[e] = partner;
        if (summed) {
            lists.sum[e] = v;
        } else {
            lists.value[e] = v;
        }
    });
    return lists;
}

LinkODCursor::LinkODCursor(const RefinementData& d) {
    base.assign(d.intervals.size() * 2 + 1, 0);
    for (std::size_t i = 0; i < d.intervals.size(); ++i) {
        for (std::size_t dir = 0; dir < 2; ++dir) {
            base[i * 2 + dir] = links.size();
            for (const CountedLink& c : d.intervals[i].links[dir]) {
                links.push_back(next.size());
                next.resize(next.size() + static_cast<std::size_t>(c.bucketSide) * static_cast<std::size_t>(c.bucketSide), 0);
            }
        }
    }
}

namespace {

// The values of the records with OD key `key` in the bucket of (o, d), summed in
// bucket order; the bucket is sorted by key, so the scan ends at a higher key.
double Look(const RefinementData& d, int interval, int direction, int counted, int o, int dd, std::int64_t key,
            LinkODCursor* cursor) {
    if (interval < 1 || interval > static_cast<int>(d.intervals.size()) || direction < 0 || direction > 1) return 0;
    const auto& list = d.intervals[static_cast<std::size_t>(interval - 1)].links[static_cast<std::size_t>(direction)];
    if (counted < 1 || counted > static_cast<int>(list.size())) return 0;
    const CountedLink& c = list[static_cast<std::size_t>(counted - 1)];
    const int b = c.bucketSide;
    if (b == 0) return 0;
    const int k = BucketOf(b, o, dd);
    const std::span<const LinkODRecord> bucket = c.Bucket(k);
    std::uint32_t* at = nullptr;
    std::size_t p = 0;
    if (cursor != nullptr) {
        const std::size_t slot =
            cursor->links[cursor->base[static_cast<std::size_t>(interval - 1) * 2 + static_cast<std::size_t>(direction)] +
                          static_cast<std::size_t>(counted - 1)];
        at = &cursor->next[slot + static_cast<std::size_t>(k)];
        p = *at;
    }
    // Records below the key lie behind every later look-up of the cursor.
    while (p < bucket.size() && d.KeyOf(bucket[p]) < key) ++p;
    if (at != nullptr) *at = static_cast<std::uint32_t>(p);
    double sum = 0;
    for (; p < bucket.size() && d.KeyOf(bucket[p]) == key; ++p) sum += bucket[p].v;
    return sum;
}

}  // namespace

double FindLinkODFlow(const RefinementData& d, int direction, int counted, int o, int dd, LinkODCursor* cursor) {
    const std::int64_t key = static_cast<std::int64_t>(o - 1) * d.zones + dd;
    return Look(d, 1, direction, counted, o, dd, key, cursor);
}

double FindIntervalLinkODFlow(const RefinementData& d, int direction, int counted, int o, int dd, int t, int i,
                              LinkODCursor* cursor) {
    const std::int64_t key = (static_cast<std::int64_t>(o - 1) * d.zones + dd - 1) * d.intervalEnd + t;
    return Look(d, i, direction, counted, o, dd, key, cursor);
}

}  // namespace kez
