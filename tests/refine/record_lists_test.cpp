// The look-up of an OD pair's flow on a counted link, with and without a
// worker's cursor, and the worker passes that claim items in blocks.
#include "refine/inputs/record_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "refine/inputs/refine_data.h"
#include "refine/refine_project.h"
#include "refine/search/worker_pass.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// N zones; counted link l of each direction and count interval carries every OD
// pair (and departure interval) with (o + 2d + 3l + t + i) mod 3 = 0, one record
// per vehicle class (two classes where o + d is even), bucketed with side 3
// (link 1 of direction 1: side 0, no records).
RefinementData Index(bool perInterval) {
    RefinementData d;
    d.perInterval = perInterval;
    d.zones = 8;
    d.intervalEnd = perInterval ? 3 : 1;
    d.first = 1;
    d.last = perInterval ? 2 : 1;
    d.intervals.resize(static_cast<std::size_t>(d.last));
    for (int i = 1; i <= d.last; ++i) {
        for (int dir = 0; dir < 2; ++dir) {
            auto& links = d.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(dir)];
            links.resize(3);
            for (int l = 1; l <= 3; ++l) {
                CountedLink& c = links[static_cast<std::size_t>(l - 1)];
                c.link = l;
                if (dir == 1 && l == 1) continue;
                c.bucketSide = 3;
                std::vector<LinkODRecord> records;
                for (int o = 1; o <= d.zones; ++o) {
                    for (int dd = 1; dd <= d.zones; ++dd) {
                        for (int t = 1; t <= d.intervalEnd; ++t) {
                            if ((o + 2 * dd + 3 * l + t + i + dir) % 3 != 0) continue;
                            for (int k = 1; k <= ((o + dd) % 2 == 0 ? 2 : 1); ++k) {
                                LinkODRecord r;
                                r.Orig = static_cast<std::int16_t>(o);
                                r.Dest = static_cast<std::int16_t>(dd);
                                r.ODInterval = static_cast<std::uint8_t>(perInterval ? t : 0);
                                r.tclass = static_cast<std::uint8_t>(k);
                                r.v = 0.1f * static_cast<float>(o) + 0.013f * static_cast<float>(dd * k + t + l);
                                records.push_back(r);
                            }
                        }
                    }
                }
                std::stable_sort(records.begin(), records.end(), [&](const LinkODRecord& a, const LinkODRecord& b) {
                    const int ka = BucketOf(3, a.Orig, a.Dest), kb = BucketOf(3, b.Orig, b.Dest);
                    return ka != kb ? ka < kb : d.KeyOf(a) < d.KeyOf(b);
                });
                c.bucketStart.assign(10, 0);
                for (const LinkODRecord& r : records) ++c.bucketStart[static_cast<std::size_t>(BucketOf(3, r.Orig, r.Dest)) + 1];
                for (int k = 0; k < 9; ++k) c.bucketStart[static_cast<std::size_t>(k) + 1] += c.bucketStart[static_cast<std::size_t>(k)];
                c.records = std::move(records);
            }
        }
    }
    return d;
}

// The flow of (o, d[, t]) summed over every record of the link, in record order.
double Brute(const RefinementData& d, const CountedLink& c, int o, int dd, int t) {
    double sum = 0;
    for (const LinkODRecord& r : c.records) {
        if (r.Orig == o && r.Dest == dd && (!d.perInterval || r.ODInterval == t)) sum += r.v;
    }
    return sum;
}

// A worker's cursor walks the cells in ascending OD key, skipping some (cells
// other workers took, or masked out): its answers equal the plain look-up's, to
// the bit, and both equal the sum of the pair's records.
TEST(LinkODLookUp, CursorGivesThePlainLookUpToTheBit) {
    for (const bool perInterval : {false, true}) {
        const RefinementData d = Index(perInterval);
        for (const int stride : {1, 2, 5}) {
            LinkODCursor cursor(d);
            int nonzero = 0, cell = 0;
            for (int o = 1; o <= d.zones; ++o) {
                for (int dd = 1; dd <= d.zones; ++dd) {
                    for (int t = 1; t <= d.intervalEnd; ++t) {
                        if (cell++ % stride != 0) continue;
                        for (int i = d.first; i <= d.last; ++i) {
                            for (int dir = 0; dir < 2; ++dir) {
                                for (int l = 1; l <= 3; ++l) {
                                    const CountedLink& c =
                                        d.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(dir)][static_cast<std::size_t>(l - 1)];
                                    const double plain = perInterval ? FindIntervalLinkODFlow(d, dir, l, o, dd, t, i)
                                                                     : FindLinkODFlow(d, dir, l, o, dd);
                                    const double cursored = perInterval ? FindIntervalLinkODFlow(d, dir, l, o, dd, t, i, &cursor)
                                                                        : FindLinkODFlow(d, dir, l, o, dd, &cursor);
                                    EXPECT_EQ(plain, Brute(d, c, o, dd, t)) << perInterval << o << dd << t << i << dir << l;
                                    EXPECT_EQ(cursored, plain) << perInterval << stride << o << dd << t << i << dir << l;
                                    nonzero += plain != 0 ? 1 : 0;
                                }
                            }
                        }
                    }
                }
            }
            EXPECT_GT(nonzero, 20) << perInterval << stride;
        }
    }
}

TEST(LinkODLookUp, NothingToFindGivesZero) {
    RefinementData d = Index(false);
    // Pair (1, 3) crosses link 1 of direction 0; (1, 2) does not.
    ASSERT_NE(FindLinkODFlow(d, 0, 1, 1, 3), 0);
    struct Case {
        const char* name;
        int direction, counted, o, dd;
    };
    const std::vector<Case> cases = {
        {"bucket side 0", 1, 1, 1, 3},
        {"counted link past the last", 0, 4, 1, 3},
        {"no such direction", 2, 1, 1, 3},
        {"pair not on the link", 0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        LinkODCursor cursor(d);
        EXPECT_EQ(FindLinkODFlow(d, c.direction, c.counted, c.o, c.dd), 0) << c.name;
        EXPECT_EQ(FindLinkODFlow(d, c.direction, c.counted, c.o, c.dd, &cursor), 0) << c.name;
    }
    d.intervals[0].links[0].clear();
    EXPECT_EQ(FindLinkODFlow(d, 0, 1, 1, 3), 0) << "direction without counted links";
    EXPECT_EQ(FindLinkODFlow(d, 0, 1, 1, 3, nullptr), 0) << "direction without counted links";
}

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

// The pair's flow as a sum over its whole bucket.
double BucketSum(const CountedLink& c, int o, int d, int t) {
    if (c.bucketSide == 0) return 0;
    double sum = 0;
    for (const LinkODRecord& r : c.Bucket(BucketOf(c.bucketSide, o, d))) {
        if (r.Orig != o || r.Dest != d || (t > 0 && r.ODInterval != t)) continue;
        sum += r.v;
    }
    return sum;
}

// On an index made by the refinement's own preparation from ground records
// (several classes on some pairs): the cursor and the plain look-up give the
// sum over the pair's bucket.
TEST(LinkODLookUp, PreparedIndexGivesTheBucketSum) {
    RefineProject p(kZones);
    p.Seed(p.temp(), "AutoTrip.tmp", [](int o, int d) { return 2.0 + o + d; });
    p.Counts(Counts());
    p.Ground(Records(1, 1));
    RefinementData d;
    PrepareRefinementData(p.ctx, d, false);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // Every cell in key order, then every third (cells that other workers took are skipped).
    for (const int stride : {1, 3}) {
        LinkODCursor worker(d);
        int found = 0, classes = 0;
        for (int cell = 0; cell < kZones * kZones; cell += stride) {
            const int o = 1 + cell / kZones, dd = 1 + cell % kZones;
            for (int dir = 0; dir < 2; ++dir) {
                const auto& links = d.intervals[0].links[static_cast<std::size_t>(dir)];
                for (int k = 1; k <= static_cast<int>(links.size()); ++k) {
                    const double expected = BucketSum(links[static_cast<std::size_t>(k - 1)], o, dd, 0);
                    EXPECT_EQ(FindLinkODFlow(d, dir, k, o, dd, &worker), expected);
                    EXPECT_EQ(FindLinkODFlow(d, dir, k, o, dd), expected);
                    found += expected != 0;
                    classes += expected != 0 && (o + dd) % 4 == 0;
                }
            }
        }
        EXPECT_GT(found, 20) << stride;
        EXPECT_GT(classes, 0) << stride;
    }
}

TEST(LinkODLookUp, PreparedPerIntervalIndexGivesTheBucketSum) {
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
                for (int i = d.first; i <= d.last; ++i) {
                    for (int dir = 0; dir < 2; ++dir) {
                        const auto& links = d.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(dir)];
                        for (int k = 1; k <= static_cast<int>(links.size()); ++k) {
                            const double expected = BucketSum(links[static_cast<std::size_t>(k - 1)], o, dd, t);
                            EXPECT_EQ(FindIntervalLinkODFlow(d, dir, k, o, dd, t, i, &worker), expected);
                            EXPECT_EQ(FindIntervalLinkODFlow(d, dir, k, o, dd, t, i), expected);
                            found += expected != 0;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(found, 50);
}

// Every item is computed exactly once whatever the number of workers; the
// passes of a gradient step lower ThreadCount to the number of items.
TEST(RefineWorkerPass, EveryItemOnceAndThreadCountLowered) {
    struct Case {
        int items, threads, lowered;
    };
    for (const Case& c : std::vector<Case>{{0, 8, 8}, {1, 8, 1}, {5, 8, 5}, {5000, 1, 1}, {5000, 3, 3}, {100000, 8, 8}}) {
        fixture::ScratchProject p;
        p.ctx.run.ThreadCount = c.threads;
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.items));
        RunBlockPass(p.ctx, c.items, [&](std::int64_t i) { ++seen[static_cast<std::size_t>(i)]; });
        for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << c.items << " " << c.threads << " " << i;
        EXPECT_EQ(p.ctx.run.ThreadCount, c.lowered) << c.items << " " << c.threads;
    }
    // The flagged items of a range, each once; the flags cleared; the others untouched.
    fixture::ScratchProject p;
    p.ctx.run.ThreadCount = 8;
    std::vector<char> todo(40, 0);
    std::vector<double> result(40, -1.0);
    for (int i = 3; i <= 30; i += 3) todo[static_cast<std::size_t>(i)] = 1;
    todo[36] = 1;  // outside the range
    std::vector<std::atomic<int>> calls(40);
    RunWorkerPass(p.ctx, 2, 33, todo, result, [&](int i) {
        ++calls[static_cast<std::size_t>(i)];
        return 10.0 * i;
    });
    for (int i = 0; i < 40; ++i) {
        const bool flagged = i >= 3 && i <= 30 && i % 3 == 0;
        EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), flagged ? 1 : 0) << i;
        EXPECT_EQ(result[static_cast<std::size_t>(i)], flagged ? 10.0 * i : -1.0) << i;
        EXPECT_EQ(todo[static_cast<std::size_t>(i)], i == 36 ? 1 : 0) << i;
    }
    EXPECT_EQ(p.ctx.run.ThreadCount, 8);
}

// One team serves passes of any size and number of workers in turn, growing
// when more are asked: every item of every pass once, on no more threads than asked.
TEST(RefineWorkerPass, TeamComputesEveryItemOncePerPass) {
    struct Case {
        int workers;
        std::int64_t items;
    };
    WorkerTeam team;
    for (const Case& c : std::vector<Case>{{3, 5000}, {8, 100000}, {1, 5000}, {8, 5}, {2, 0}, {5, 1}, {8, 100000}}) {
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.items));
        std::mutex mutex;
        std::set<std::thread::id> threads;
        team.Run(c.workers, c.items, [&](std::int64_t i) {
            ++seen[static_cast<std::size_t>(i)];
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << c.workers << " " << c.items << " " << i;
        EXPECT_LE(static_cast<std::int64_t>(threads.size()), std::min<std::int64_t>(c.workers, c.items));
    }
}

}  // namespace
}  // namespace kez
