// Preparation of the refinement data from hand-written work files.
#include "refine/inputs/refine_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "refine/refine_project.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

// Looks a link up through the interval's index, whose entry for a network link is a 1-based
// position in links[dir] (0 when the link is not counted), so the result is null for an uncounted
// link as well as for an interval whose index is empty; interval must be 1-based and within
// d.intervals.
const CountedLink* Counted(const RefinementData& d, int interval, int dir, int link) {
    const CountIntervalData& iv = d.intervals[static_cast<std::size_t>(interval - 1)];
    // Intervals outside the report range hold nothing.
    if (iv.index[static_cast<std::size_t>(dir)].empty()) return nullptr;
    const int k = iv.index[static_cast<std::size_t>(dir)][static_cast<std::size_t>(link)];
    return k > 0 ? &iv.links[static_cast<std::size_t>(dir)][static_cast<std::size_t>(k - 1)] : nullptr;
}

// A project whose seed table is 100 in every cell; each test writes its counts, weights and ground
// records first, and Run prepares a fresh RefinementData from them.
struct Prepared : RefineProject {
    explicit Prepared(int zones = 3) : RefineProject(zones) {
        Seed(temp(), "AutoTrip.tmp", [](int, int) { return 100.0; });
    }
    RefinementData Run(bool perInterval = false) {
        RefinementData d;
        PrepareRefinementData(ctx, d, perInterval);
        return d;
    }
};

// Base volumes are 100 A->B and 50 B->A on link 4 (520 A->B in the first case). Directional: 300 −
// 100 = 200 and 200 − 50 = 150; joined: 200 + 150 = 350 on A->B alone; a count below its base, 500
// − 520, is kept at 0.01. In the last case the three lines give 230 = 300 + 30 − 100, so the −5
// line adds nothing.
TEST(RefinementData, CountsLoseTheirBaseVolumes) {
    struct Case {
        const char* name;
        char linksInclude;
        std::string counts, weights;
        double ab, ba;  // counts of link 4 after preparation; -1: not counted
    };
    const std::vector<Case> cases = {
        {"count below base", 'N', RefineProject::CountLine(4, 0, 500), "4 1 d\r\n", 0.01, -1},
        {"directional", 'N', RefineProject::CountLine(4, 0, 300) + RefineProject::CountLine(4, 1, 200), "4 1 B\r\n",
         300 - 100, 200 - 50},
        {"two-way joined after each base", 'C', RefineProject::CountLine(4, 0, 300) + RefineProject::CountLine(4, 1, 200),
         "4 1 B\r\n", 350, -1},
        {"B->A only joins A->B", 'C', RefineProject::CountLine(4, 1, 200), "4 1 b\r\n", 150, -1},
        {"two-way flag on a one-way count kind", 'C', RefineProject::CountLine(4, 1, 200), "4 1 d\r\n", -1, 150},
        {"lines of one direction add up", 'N', RefineProject::CountLine(4, 0, 300) + RefineProject::CountLine(4, 0, 30) +
                                                   RefineProject::CountLine(4, 0, -5),
         "4 1 d\r\n", 230, -1},
    };
    for (const Case& c : cases) {
        Prepared p;
        p.ctx.params.LinksInclude = c.linksInclude;
        // Each base line holds the link and then its A->B and B->A volumes, as the subtractions in
        // the expected counts show.
        p.Write(p.temp(), "BaseVols.tmp", c.name == std::string("count below base") ? "4 520 0\r\n" : "4 100 50\r\n");
        p.Counts(c.counts);
        p.Write(p.temp(), "GrdWeight.tmp", c.weights);
        p.Ground({});
        const RefinementData d = p.Run();
        ASSERT_FALSE(p.ctx.Stopped()) << c.name << p.LastError();
        const CountedLink* ab = Counted(d, 1, 0, 4);
        const CountedLink* ba = Counted(d, 1, 1, 4);
        if (c.ab < 0) {
            EXPECT_EQ(ab, nullptr) << c.name;
        } else {
            ASSERT_NE(ab, nullptr) << c.name;
            EXPECT_DOUBLE_EQ(ab->count, c.ab) << c.name;
        }
        if (c.ba < 0) {
            EXPECT_EQ(ba, nullptr) << c.name;
        } else {
            ASSERT_NE(ba, nullptr) << c.name;
            EXPECT_DOUBLE_EQ(ba->count, c.ba) << c.name;
        }
        // One ground count per counted direction, so 0, 1 or 2 here.
        EXPECT_EQ(d.GroundCountTotal, (c.ab >= 0) + (c.ba >= 0)) << c.name;
    }
}

// Joined counts but a split file for link 4, and no base volumes file: both directions stay
// counted and A->B keeps its whole 300.
TEST(RefinementData, ASplitLinkCountsByDirection) {
    Prepared p;
    p.ctx.params.LinksInclude = 'C';
    p.Counts(RefineProject::CountLine(4, 0, 300) + RefineProject::CountLine(4, 1, 200));
    p.Write(p.temp(), "GrdWeight.tmp", "4 1 B\r\n");
    p.Write(p.temp(), "GrdSplits1.tmp", RefineProject::CountLine(4, 0, 0.6));
    p.Ground({});
    const RefinementData d = p.Run();
    ASSERT_NE(Counted(d, 1, 1, 4), nullptr);
    EXPECT_DOUBLE_EQ(Counted(d, 1, 0, 4)->count, 300);
}

// The side grows with the record count: 7 records give side 1, 8 give 2 and 72 give 4. Record r
// goes to pair (r / 9 + 1, r % 9 + 1), so 72 records fill origins 1 to 8 of the 9 zones.
TEST(RefinementData, BucketSidesFollowTheRecordCount) {
    for (const auto& [records, side] : std::vector<std::pair<int, int>>{{7, 1}, {8, 2}, {72, 4}}) {
        Prepared p(9);
        p.Counts(RefineProject::CountLine(2, 0, 1000));
        std::vector<GroundRecord> g;
        for (int r = 0; r < records; ++r) g.push_back({2, 0, r / 9 + 1, r % 9 + 1, 1.0});
        p.Ground(g);
        const RefinementData d = p.Run();
        const CountedLink* c = Counted(d, 1, 0, 2);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->bucketSide, side) << records;
        EXPECT_EQ(c->records.size(), static_cast<std::size_t>(records));
        // Every record in the bucket of its OD pair.
        for (int b = 0; b < side * side; ++b) {
            for (const LinkODRecord& r : c->Bucket(b)) EXPECT_EQ(BucketOf(side, r.Orig, r.Dest), b);
        }
    }
}

// Side 2 over 4 zones puts (1,2) and (3,4) in one bucket; the expected keys 2 and 12 match (o −
// 1)·4 + d. The three (1,2) records, written as classes 3, 1, 2, must come back sorted by class
// within their equal key, ahead of the larger key 12.
TEST(RefinementData, BucketsAreInKeyOrderEqualKeysByClass) {
    Prepared p(4);
    p.ctx.params.TableRefine = 'W';  // shares, not flows
    p.Counts(RefineProject::CountLine(2, 0, 1000));
    // Written out of order; OD (1,2) loaded for classes 3, 1 and 2.
    p.Ground({{2, 0, 3, 4, 10, 1, 1, 3}, {2, 0, 1, 2, 10, 1, 1, 3}, {2, 0, 2, 1, 10, 1, 1, 1}, {2, 0, 1, 2, 20, 1, 1, 1},
              {2, 0, 1, 1, 10, 1, 1, 2}, {2, 0, 1, 2, 30, 1, 1, 2}, {2, 0, 4, 4, 10, 1, 1, 1}, {2, 0, 2, 2, 10, 1, 1, 1}});
    const RefinementData d = p.Run();
    const CountedLink* c = Counted(d, 1, 0, 2);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->bucketSide, 2);
    std::vector<std::pair<std::int64_t, int>> seen;
    for (const LinkODRecord& r : c->Bucket(BucketOf(2, 1, 2))) seen.emplace_back(d.KeyOf(r), r.tclass);
    // (1,2) of classes 1..3, then (3,4).
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, int>>{{2, 1}, {2, 2}, {2, 3}, {12, 3}}));
}

// With seeds of 50, a share is trips / seed: (1,1) gives 10 / 50 = 0.2 and (2,1) gives 80 / 50 =
// 1.6, capped at 1. Pair (1,2) has a zero seed and gets 1. odFlowSum keeps the raw trips, 10 + 80
// + 5 = 95.
TEST(RefinementData, SharesAreCappedAndZeroSeedsGiveOne) {
    Prepared p(2);
    p.ctx.params.TableRefine = 'W';
    p.Seed(p.temp(), "AutoTrip.tmp", [](int o, int d) { return o == 1 && d == 2 ? 0.0 : 50.0; });
    p.Counts(RefineProject::CountLine(2, 0, 1000));
    p.Ground({{2, 0, 1, 1, 10}, {2, 0, 2, 1, 80}, {2, 0, 1, 2, 5}});
    const RefinementData d = p.Run();
    const CountedLink* c = Counted(d, 1, 0, 2);
    ASSERT_NE(c, nullptr);
    std::map<std::pair<int, int>, float> v;
    for (const LinkODRecord& r : c->records) v[{r.Orig, r.Dest}] = r.v;
    EXPECT_FLOAT_EQ((v[{1, 1}]), 0.2f);
    EXPECT_FLOAT_EQ((v[{2, 1}]), 1.0f);
    EXPECT_FLOAT_EQ((v[{1, 2}]), 1.0f);
    EXPECT_DOUBLE_EQ(c->odFlowSum, 95);
}

// Records are filed by their on-link interval and keep their departure interval as ODInterval. The
// one crossing in interval 1 lies before the report range and is dropped, so interval 1 has no
// counted link; interval 2 gets the departure-1 record and interval 3 the departure-2 one, giving
// 2 records and 2 counts.
TEST(RefinementData, PerIntervalRecordsOutsideTheReportRangeAreDropped) {
    RefineProject p(2);
    p.ctx.params.ReportIntervalBegin = 2;
    p.ctx.params.ReportIntervalEnd = 3;
    for (int t = 1; t <= 3; ++t) p.Seed(p.temp(), "AutoTrip" + std::to_string(t) + ".tmp", [](int, int) { return 10.0; });
    for (int i = 1; i <= 3; ++i) p.Counts(RefineProject::CountLine(2, 0, 100), i);
    // File 2 holds a record crossing in interval 1 (before the range) and one in 3.
    p.Ground({{2, 0, 1, 2, 4, 1, 2}, {2, 0, 1, 2, 5, 3, 2}}, "ground1.tmp");
    p.Ground({{2, 0, 2, 2, 6, 2, 1}}, "ground2.tmp");
    p.Ground({}, "ground3.tmp");
    RefinementData d;
    PrepareRefinementData(p.ctx, d, true);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(Counted(d, 1, 0, 2), nullptr);
    ASSERT_NE(Counted(d, 2, 0, 2), nullptr);
    ASSERT_EQ(Counted(d, 2, 0, 2)->records.size(), 1u);
    EXPECT_EQ(Counted(d, 2, 0, 2)->records[0].ODInterval, 1);
    ASSERT_EQ(Counted(d, 3, 0, 2)->records.size(), 1u);
    EXPECT_EQ(Counted(d, 3, 0, 2)->records[0].ODInterval, 2);
    EXPECT_EQ(d.RecordCount, 2);
    EXPECT_EQ(d.GroundCountTotal, 2);
}

// Each case leaves one input unusable, and preparation must stop the context with an error naming
// it: zero counts, zero weights once uniform weights are off, a missing ground file, a later
// equilibrium pass without table.bin, a short smoothed-change table, or a ground record with a
// non-numeric field.
TEST(RefinementData, UnusableInputsStopWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(RefineProject&)> setup;
        std::string message;
    };
    const std::string counts = RefineProject::CountLine(2, 0, 100);
    const std::vector<Case> cases = {
        {"no counts", [](RefineProject& p) { p.Ground({}); }, "Total count or total weight is zero!"},
        {"no weights",
         [&](RefineProject& p) {
             p.ctx.params.UniformLinkWeights = 'N';
             p.Counts(counts);
             p.Ground({});
         },
         "Total count or total weight is zero!"},
        {"no ground file", [&](RefineProject& p) { p.Counts(counts); }, "ground.tmp"},
        {"later pass without table.bin",
         [&](RefineProject& p) {
             p.ctx.params.EquilibriumIter = 2;
             p.ctx.run.RemainingPasses = 1;
             p.Counts(counts);
             p.Ground({});
         },
         "table.bin"},
        {"short smoothed change",
         [&](RefineProject& p) {
             p.ctx.run.AddATripsExists[1] = true;
             p.Write(p.reports(), "AddATrips.txt", p.ZoneTable({{1, 2}}));
             p.Counts(counts);
             p.Ground({});
         },
         "AddATrips.txt"},
        {"bad ground record",
         [&](RefineProject& p) {
             p.Counts(counts);
             p.Write(p.temp(), "ground.tmp", "32001000\r\n2 0 1 x\r\n");
         },
         "ground.tmp"},
    };
    for (const Case& c : cases) {
        RefineProject p(2);
        p.Seed(p.temp(), "AutoTrip.tmp", [](int, int) { return 10.0; });
        c.setup(p);
        RefinementData d;
        PrepareRefinementData(p.ctx, d, false);
        EXPECT_TRUE(p.ctx.Stopped()) << c.name;
        EXPECT_NE(p.LastError().find(c.message), std::string::npos) << c.name << ": " << p.LastError();
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The largest table, 6000 zones by 255 intervals, has a last key of 6000·6000·255 = 9,180,000,000,
// past the 32-bit range, so KeyOf must work in 64 bits; a cell one interval earlier must still get
// a smaller key.
TEST(RefinementData, KeysOfTheLargestTablesDoNotOverflow) {
    RefinementData d;
    d.perInterval = true;
    d.zones = 6000;
    d.intervalEnd = 255;
    LinkODRecord last;
    last.Orig = 6000;
    last.Dest = 6000;
    last.ODInterval = 255;
    LinkODRecord before = last;
    before.ODInterval = 254;
    EXPECT_EQ(d.KeyOf(last), std::int64_t{6000} * 6000 * 255);
    EXPECT_LT(d.KeyOf(before), d.KeyOf(last));
}

}  // namespace
}  // namespace kez
