// The flow of one OD pair on one counted link direction, looked up in the
// link-OD index: the pair's bucket is scanned in OD-key order. A worker that
// takes its cells in increasing OD key keeps a cursor per bucket, so that each
// scan resumes where its last scan of the bucket stopped and every bucket is read
// about once per worker and pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "refine/refine_data.h"

namespace kez {

// One worker's position in the index: the OD key of the cell in hand and, per
// count interval, direction, counted link and bucket, the first record not yet
// known to lie before the worker's cells.
class LinkODCursor {
public:
    explicit LinkODCursor(const RefinementData& d);
    // The cell in hand; its key must not fall below the key of the previous cell.
    void SetCell(const RefinementData& d, int o, int dd, int t = 0);
    std::int64_t Key() const { return key_; }
    std::uint32_t& At(int interval, int direction, int k, int bucket);

private:
    int first_ = 1;
    std::vector<std::array<std::vector<std::size_t>, 2>> base_;  // [interval - first][direction][k - 1]
    std::vector<std::uint32_t> positions_;
    std::int64_t key_ = 0;
};

// The flow of OD pair (o, d) on counted link k (1..) of the direction; 0 when it
// has none. `several`: a bucket may hold several records of the pair, one per
// vehicle class, whose values add up. `worker` null: a plain scan, no cursor.
double FindLinkODFlow(const RefinementData& d, bool several, int direction, int k, int o, int dd,
                      LinkODCursor* worker);
// The same in a per-interval index: the records of departure interval t on
// counted link k of count interval i.
double FindIntervalLinkODFlow(const RefinementData& d, bool several, int direction, int k, int o, int dd, int t,
                              int i, LinkODCursor* worker);

}  // namespace kez
