// The look-up of one OD pair's flow on one counted link: a worker's cursor scan
// equals the plain scan and a sum over the whole bucket, to the bit, for a
// single period and per interval, with one record per pair or one per class.
#include "refine/link_od_lookup.h"

#include <gtest/gtest.h>

#include "refine/refine_data.h"
#include "refine/refine_project.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

constexpr int kZones = 9;

// Pairs (o, d) cross link l when (7o + 3d + l) mod 3 is not 0; those with o + d
// a multiple of 4 also carry class-2 trips.
std::vector<GroundRecord> Records(int interval, int departures) {
    std::vector<GroundRecord> records;
    for (int l = 1; l <= 6; ++l) {
        for (int t = 1; t <= departures; ++t) {
            for (int o = 1; o <= kZones; ++o) {
                for (int d = 1; d <= kZones; ++d) {
                    if ((7 * o + 3 * d + l + t) % 3 == 0) continue;
                    const double trips = 0.5 + o + 0.25 * d + 0.125 * t;
                    records.push_back({l, l % 2, o, d, trips, interval, t, 1});
                    if ((o + d) % 4 == 0) records.push_back({l, l % 2, o, d, trips / 3, interval, t, 2});
                }
            }
        }
    }
    return records;
}

std::string Counts() {
    std::string text;
    for (int l = 1; l <= 6; ++l) text += RefineProject::CountLine(l, l % 2, 100 + l);
    return text;
}

// The pair's flow as a sum over its whole bucket (the first record only, unless several).
double BucketSum(const CountedLink& c, int o, int d, int t, bool several) {
    if (c.bucketSide == 0) return 0;
    double sum = 0;
    for (const LinkODRecord& r : c.Bucket(BucketOf(c.bucketSide, o, d))) {
        if (r.Orig != o || r.Dest != d || (t > 0 && r.ODInterval != t)) continue;
        sum += r.v;
        if (!several) break;
    }
    return sum;
}

TEST(LinkODLookup, CursorScanEqualsThePlainScanAndTheBucketSum) {
    RefineProject p(kZones);
    p.Seed(p.temp(), "AutoTrip.tmp", [](int o, int d) { return 2.0 + o + d; });
    p.Counts(Counts());
    p.Ground(Records(1, 1));
    RefinementData d;
    PrepareRefinementData(p.ctx, d, false);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    for (const bool several : {false, true}) {
        // Every cell in key order, then every third (cells that other workers took are skipped).
        for (const int stride : {1, 3}) {
            LinkODCursor worker(d);
            int found = 0, summed = 0;
            for (int cell = 0; cell < kZones * kZones; cell += stride) {
                const int o = 1 + cell / kZones, dd = 1 + cell % kZones;
                worker.SetCell(d, o, dd);
                for (int dir = 0; dir < 2; ++dir) {
                    const auto& links = d.intervals[0].links[static_cast<std::size_t>(dir)];
                    for (int k = 1; k <= static_cast<int>(links.size()); ++k) {
                        const double expected = BucketSum(links[static_cast<std::size_t>(k - 1)], o, dd, 0, several);
                        EXPECT_EQ(FindLinkODFlow(d, several, dir, k, o, dd, &worker), expected);
                        EXPECT_EQ(FindLinkODFlow(d, several, dir, k, o, dd, nullptr), expected);
                        found += expected != 0;
                        summed += expected != BucketSum(links[static_cast<std::size_t>(k - 1)], o, dd, 0, false);
                    }
                }
            }
            EXPECT_GT(found, 20) << several << stride;
            // With several records per pair the class-2 trips join some flows.
            if (several) {
                EXPECT_GT(summed, 0) << stride;
            }
        }
    }
    // Outside the index: no direction, link or bucket gives a flow of 0.
    EXPECT_EQ(FindLinkODFlow(d, false, 0, 99, 1, 1, nullptr), 0);
    EXPECT_EQ(FindLinkODFlow(d, false, 2, 1, 1, 1, nullptr), 0);
}

TEST(LinkODLookup, PerIntervalCursorScanEqualsTheBucketSum) {
    RefineProject p(kZones);
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 3;
    p.ctx.params.ReportIntervalEnd = 3;
    for (int t = 1; t <= 3; ++t) {
        p.Seed(p.temp(), "AutoTrip" + std::to_string(t) + ".tmp", [t](int o, int d) { return 1.0 + o + d + t; });
    }
    for (int i = 1; i <= 3; ++i) {
        p.Counts(Counts(), i);
        p.Ground(Records(i, i), "ground" + std::to_string(i) + ".tmp");
    }
    RefinementData d;
    PrepareRefinementData(p.ctx, d, true);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    ASSERT_EQ(d.last, 3);
    LinkODCursor worker(d);
    int found = 0;
    // Cells in key order: origin, destination, departure interval.
    for (int o = 1; o <= kZones; ++o) {
        for (int dd = 1; dd <= kZones; ++dd) {
            for (int t = 1; t <= 3; ++t) {
                worker.SetCell(d, o, dd, t);
                for (int i = d.first; i <= d.last; ++i) {
                    for (int dir = 0; dir < 2; ++dir) {
                        const auto& links = d.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(dir)];
                        for (int k = 1; k <= static_cast<int>(links.size()); ++k) {
                            const double expected = BucketSum(links[static_cast<std::size_t>(k - 1)], o, dd, t, true);
                            EXPECT_EQ(FindIntervalLinkODFlow(d, true, dir, k, o, dd, t, i, &worker), expected);
                            EXPECT_EQ(FindIntervalLinkODFlow(d, true, dir, k, o, dd, t, i, nullptr), expected);
                            found += expected != 0;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(found, 50);
}

}  // namespace
}  // namespace kez
