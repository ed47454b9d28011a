/*
 * Looks up link-OD flows and keeps one worker's scan positions. The constructor lays every bucket
 * of every counted link, per count interval first..last and direction, into one flat positions_
 * array, and records each link's offset in base_. Find picks the pair's bucket on the counted link
 * and scans it in key order, starting at the cursor's saved position or at 0 without a cursor. It
 * sums the records that match the pair. Positions only move forward, so SetCell must be called
 * with non-decreasing keys before each cell's lookups.
 */
#include "refine/link_od_lookup.h"

namespace kez {

LinkODCursor::LinkODCursor(const RefinementData& d) : first_(d.first) {
    std::size_t total = 0;
    for (int i = d.first; i <= d.last; ++i) {
        const CountIntervalData& data = d.intervals[static_cast<std::size_t>(i - 1)];
        std::array<std::vector<std::size_t>, 2> bases;
        for (int dir = 0; dir < 2; ++dir) {
            for (const CountedLink& c : data.links[static_cast<std::size_t>(dir)]) {
                bases[static_cast<std::size_t>(dir)].push_back(total);
                // Each link takes bucketSide squared slots. For example, links with sides 2 and 3
                // get bases 0 and 4, and the total becomes 13.
                total += static_cast<std::size_t>(c.bucketSide) * static_cast<std::size_t>(c.bucketSide);
            }
        }
        base_.push_back(std::move(bases));
    }
    // Every position starts at 0, so the first scan of each bucket begins at its first record.
    positions_.assign(total, 0);
}

void LinkODCursor::SetCell(const RefinementData& d, int o, int dd, int t) {
    LinkODRecord r;
    r.Orig = static_cast<std::int16_t>(o);
    r.Dest = static_cast<std::int16_t>(dd);
    r.ODInterval = static_cast<std::uint8_t>(t);
    key_ = d.KeyOf(r);
}

std::uint32_t& LinkODCursor::At(int interval, int direction, int k, int bucket) {
    // base_ is indexed from first_, while d.intervals is indexed from 1, so the two subtractions
    // differ.
    const std::size_t base = base_[static_cast<std::size_t>(interval - first_)][static_cast<std::size_t>(direction)]
                                  [static_cast<std::size_t>(k - 1)];
    return positions_[base + static_cast<std::size_t>(bucket)];
}

namespace {

double Find(const RefinementData& d, bool several, int direction, int k, int o, int dd, int t, int i,
            LinkODCursor* worker) {
    // An interval, direction or link outside the data yields a flow of 0 rather than an error.
    if (i < d.first || i > d.last || direction < 0 || direction > 1) return 0;
    const auto& links = d.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(direction)];
    if (k < 1 || k > static_cast<int>(links.size())) return 0;
    const CountedLink& c = links[static_cast<std::size_t>(k - 1)];
    const int b = c.bucketSide;
    // A side of 0 means the link has no indexed records.
    if (b == 0) return 0;
    const int bucket = BucketOf(b, o, dd);
    const auto records = c.Bucket(bucket);
    LinkODRecord me;
    me.Orig = static_cast<std::int16_t>(o);
    me.Dest = static_cast<std::int16_t>(dd);
    // In a single-period index the key ignores t, so every departure interval shares key 0.
    me.ODInterval = static_cast<std::uint8_t>(d.perInterval ? t : 0);
    const std::int64_t own = d.KeyOf(me);
    // The scan ends past the worker's cell (a plain scan past the pair's own key:
    // the bucket is sorted, so nothing of the pair lies beyond it).
    const std::int64_t limit = worker != nullptr ? worker->Key() : own;
    std::uint32_t start = worker != nullptr ? worker->At(i, direction, k, bucket) : 0;
    double flow = 0;
    for (std::uint32_t j = start; j < records.size(); ++j) {
        const LinkODRecord& r = records[j];
        const std::int64_t key = d.KeyOf(r);
        // The bucket is sorted by key, so nothing past the limit can belong to this cell or any
        // earlier cell.
        if (key > limit) break;
        // Records before the worker's cell are never needed again.
        if (key < limit) start = j + 1;
        // A key match alone is not taken as the pair; origin and destination are compared too.
        if (key == own && r.Orig == o && r.Dest == dd) {
            flow += r.v;
            // Without `several`, the first matching record ends the scan.
            if (!several) break;
        }
    }
    // The advanced start is stored so the worker's next scan of this bucket skips the records
    // already passed.
    if (worker != nullptr) worker->At(i, direction, k, bucket) = start;
    return flow;
}

}  // namespace

double FindLinkODFlow(const RefinementData& d, bool several, int direction, int k, int o, int dd,
                      LinkODCursor* worker) {
    // A single period is looked up with departure interval 0 in count interval 1.
    return Find(d, several, direction, k, o, dd, 0, 1, worker);
}

double FindIntervalLinkODFlow(const RefinementData& d, bool several, int direction, int k, int o, int dd, int t,
                              int i, LinkODCursor* worker) {
    return Find(d, several, direction, k, o, dd, t, i, worker);
}

}  // namespace kez
