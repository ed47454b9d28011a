// Copies of the link-OD index grouped by zone or by OD cell, made once per
// refinement after the uniform scale: for each origin (or destination) zone,
// or each cell, its records on each counted link direction in the order a scan
// of its buckets meets them. A kernel then reads only its own records, summed
// per link first and over the links in index order, which gives the same sums,
// to the bit, as scanning the buckets of every counted link.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "refine/inputs/refine_data.h"

namespace kez {

// The counted link directions of count intervals first..last of the data, in
// index order (interval, direction, counted link): the order every sum over links takes.
std::vector<CountedLink*> CountedLinksInOrder(RefinementData& d);
// The number of records of the links.
std::int64_t RecordsOf(const std::vector<CountedLink*>& links);
// The sum over the links, in their order, of w (c - s m)^2: the count term of an objective.
double CountSquares(const std::vector<CountedLink*>& links, double s = 1);

// Each zone's records in compact columns: the groups of item z (zone +
// (departure interval - 1) x (N + 1)) are zoneStart[z] .. zoneStart[z + 1] - 1;
// group g holds the entries groupStart[g] .. groupStart[g + 1] - 1, all on the
// counted link groupLink[g] (its position in CountedLinksInOrder).
struct ZoneRecordLists {
    bool summed = false;  // per interval: one entry per OD pair and link, in `sum`
    std::vector<std::uint32_t> zoneStart;
    std::vector<std::int32_t> groupLink;
    std::vector<std::uint32_t> groupStart;
    std::vector<std::int16_t> partner;  // the destination (origin lists) or the origin (destination lists)
    std::vector<float> value;           // single period: the record's value, one entry per record
    std::vector<double> sum;            // per interval: the values of the pair's records (one per class) summed

    std::size_t Items() const { return zoneStart.empty() ? 0 : zoneStart.size() - 1; }
};

// byOrigin: each origin's records in the order of its origin buckets; else each
// destination's records in the order of its destination buckets. Per interval,
// by zone and departure interval, one entry per OD pair and link.
ZoneRecordLists BuildZoneRecordLists(const RefinementData& d, const std::vector<CountedLink*>& links, bool byOrigin);

// The look-up of one OD pair's flow on one counted link direction through the
// bucketed index (0 when the pair has none): the sum of the values of its
// records (one per vehicle class) in bucket order. With a cursor, the scan of a
// bucket starts where the last scan of that bucket with the same cursor
// stopped; the calls of one cursor must then come in ascending OD key.
struct LinkODCursor {
    explicit LinkODCursor(const RefinementData& d);
    std::vector<std::size_t> base;   // [(interval - 1) x 2 + direction]: first slot of its links
    std::vector<std::size_t> links;  // per counted link: first slot of its buckets
    std::vector<std::uint32_t> next;  // per bucket: the first record not below the last key looked up
};
double FindLinkODFlow(const RefinementData& d, int direction, int counted, int o, int dd,
                      LinkODCursor* cursor = nullptr);
// The same in the per-interval index: count interval i, departure interval t.
double FindIntervalLinkODFlow(const RefinementData& d, int direction, int counted, int o, int dd, int t, int i,
                              LinkODCursor* cursor = nullptr);

}  // namespace kez
