// The least-squares methods on the gradient search: L (origin and destination
// factors), U (one factor per zone) and W (every cell of the table).
#include "refine/search/zone_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "refine/inputs/record_lists.h"
#include "refine/inputs/refine_data.h"
#include "refine/refine_project.h"
#include "refine/refine_services.h"
#include "refine/refine_state.h"
#include "refine/search/whole_table.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

double Known(int zone, bool origin) { return origin ? 0.7 + 0.15 * zone : 1.4 - 0.1 * zone; }
double SeedCell(int o, int d) { return 10.0 + o + 2.0 * d; }

// N zones, seed 10 + o + 2d; counted link l (1..links) carries half of every OD
// pair with (3o + 5d + l) mod 4 = 0; its count is the flow of the table
// x*_o y*_d T of known factors (U: x*_o x*_d T), so that factors (and a table)
// exist which meet every count.
struct KnownFactors : RefineProject {
    KnownFactors(int zones, int links, int maxThreads = 8, char method = 'L')
        : RefineProject(zones, std::max(40, links)), links_(links) {
        ctx.params.TableRefine = method;
        ctx.params.ODz = 1e-6;
        ctx.params.ODTolerance = 1e-9;
        ctx.params.ODPrecision = 1e-9;
        ctx.params.MinODxy = 0.01;
        ctx.params.MaxODxy = 100;
        ctx.params.ExcludeExternals = 'A';
        ctx.params.MaxThreads = maxThreads;
        Seed(temp(), "AutoTrip.tmp", SeedCell);
        std::vector<GroundRecord> records;
        std::vector<double> counts(static_cast<std::size_t>(links) + 1, 0.0);
        for (int l = 1; l <= links; ++l) {
            double& c = counts[static_cast<std::size_t>(l)];
            for (int o = 1; o <= zones; ++o) {
                for (int d = 1; d <= zones; ++d) {
                    if ((3 * o + 5 * d + l) % 4 != 0) continue;
                    const double trips = SeedCell(o, d) / 2;
                    records.push_back({l, l % 2, o, d, trips});
                    // U's table has one factor per zone at both ends.
                    c += trips * Known(o, true) * Known(d, method == 'U');
                }
            }
        }
        mean_ = LinkCounts(counts);
        Ground(records);
    }
    int links_;
    double mean_ = 0;
};

TEST(LeastSquares, BothMethodsMeetCountsOfATableOfTheirForm) {
    for (const char method : {'L', 'U', 'W'}) {
        KnownFactors p(5, 8, 8, method);
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << method << p.LastError();
        EXPECT_LT(p.History("Adjusted link rmse: "), 1e-3 * p.mean_) << method;
        EXPECT_GT(p.History("Original link rmse: "), 1e-2 * p.mean_) << method;
        EXPECT_EQ(p.History("OD elements affected: "), 25) << method;
        const std::vector<double> shown = p.Objectives();
        ASSERT_GT(shown.size(), 3u) << method;
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << method << i;
        EXPECT_EQ(p.host.historyLines.back().rfind("End refinement ", 0), 0u) << method;
    }
}

TEST(LeastSquaresBiproportional, FactorFileAndChangeTable) {
    KnownFactors p(5, 8);
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // "ODFactors.txt": the scale, then x and y of every zone; "AddRTrips" T (x y - 1).
    std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
    double s = 0;
    factors >> s;
    EXPECT_EQ(s, 1);
    std::vector<double> x(6), y(6);
    for (int z = 1; z <= 5; ++z) factors >> x[z] >> y[z];
    ASSERT_TRUE(factors);
    const std::string table = p.Read(p.project(), "AddRTrips.txt");
    EXPECT_NE(table.find(FormatDefaultReal(SeedCell(2, 3) * (x[2] * y[3] - 1), 14)), std::string::npos);
}

TEST(LeastSquaresBiproportional, EdgeCases) {
    struct Case {
        const char* name;
        int zones, externals;
        char exclude;
        double maxFactor;
        std::string line;  // a History line expected
    };
    const std::vector<Case> cases = {
        // 10 zones, 3 external stations: 7 zones adjusted, 2 x 7 x 10 - 49 cells.
        {"internal zones only", 10, 3, 'E', 100, "OD elements affected: 91"},
        {"'Y' reads as 'E'", 10, 3, 'Y', 100, "OD elements affected: 91"},
        {"external stations only", 10, 3, 'I', 100, "OD elements affected: 51"},
        // Letters other than E, Y and I adjust every zone, as the dialog shows them.
        {"other letters read as 'A'", 10, 3, 'X', 100, "OD elements affected: 100"},
        // No external station to adjust: no search, factors 1, tables written.
        {"empty range", 5, 0, 'I', 100, "OD elements affected: 0"},
        // The counts want factors above 1.1: some are held at the bound.
        {"held at MaxODxy", 5, 0, 'A', 1.1, "OD elements affected: 25"},
    };
    for (const Case& c : cases) {
        KnownFactors p(c.zones, 8);
        p.ctx.model.network.ExternalCount = c.externals;
        p.ctx.params.ExcludeExternals = c.exclude;
        p.ctx.params.MaxODxy = c.maxFactor;
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << c.name << p.LastError();
        EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(), c.line), p.host.historyLines.end())
            << c.name;
        EXPECT_GE(p.ctx.run.ThreadCount, 1) << c.name;
        std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
        double s = 0, x = 0, y = 0, highest = 0;
        factors >> s;
        const int adjustedFrom = c.exclude == 'I' ? c.zones - c.externals + 1 : 1;
        const int adjustedTo = c.exclude == 'E' || c.exclude == 'Y' ? c.zones - c.externals : c.zones;
        for (int z = 1; z <= c.zones && factors >> x >> y; ++z) {
            if (z < adjustedFrom || z > adjustedTo) {
                EXPECT_EQ(x, 1) << c.name << " zone " << z;
                EXPECT_EQ(y, 1) << c.name << " zone " << z;
            }
            EXPECT_LE(x, c.maxFactor) << c.name;
            EXPECT_LE(y, c.maxFactor) << c.name;
            highest = std::max({highest, x, y});
        }
        if (c.maxFactor < 2) {
            EXPECT_EQ(highest, c.maxFactor) << c.name;
        }
        // The change table a run's start names where a file of its name stands.
        EXPECT_EQ(p.ChangeTables(), std::set<std::string>{"AddRTrips.txt"}) << c.name;
        EXPECT_EQ(RefinedChangeTables(p.ctx), std::vector<std::string>{"AddRTrips.txt"}) << c.name;
    }
}

TEST(LeastSquares, FilesAreTheSameForAnyThreadCount) {
    for (const char method : {'L', 'U', 'W'}) {
    std::map<std::string, std::string> first;
    for (const int threads : {1, 2, 8}) {
        KnownFactors p(12, 10, threads, method);
        p.ctx.params.EquilibriumIter = 2;
        p.ctx.run.RemainingPasses = 2;
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_EQ(p.ctx.run.ThreadCount, threads);
        std::map<std::string, std::string> files = {{"ODFactors", p.Read(p.reports(), "ODFactors.txt")},
                                                    {"AddATrips", p.Read(p.reports(), "AddATrips.txt")},
                                                    {"AddRTrips", p.Read(p.project(), "AddRTrips.txt")}};
        if (method == 'W') files["KFactors"] = p.Read(p.reports(), "KFactors.txt");
        EXPECT_TRUE(fixture::SameFilesAsFirst(first, files)) << method << threads;
    }
    }
}

TEST(LeastSquaresWholeTable, EdgeCases) {
    struct Case {
        const char* name;
        int zones, externals;
        char exclude;
        const char* mask;  // "AddODMask.txt" cell values by row; nullptr: no mask
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        // A mask listing no cell: nothing moves, the change table is (s - 1) T = 0.
        {"empty mask", 5, 0, 'A', "0", {"Relevant and unmasked ODs: 0", "OD elements affected: 25"}},
        {"internal zones only", 10, 3, 'E', nullptr, {"OD elements affected: 49"}},
        {"'Y' reads as 'E'", 10, 3, 'Y', nullptr, {"OD elements affected: 49"}},
        // No zone to adjust: no search, the tables are written all the same.
        {"empty range", 5, 0, 'I', nullptr, {"OD elements affected: 0", "Relevant and unmasked ODs: 0"}},
    };
    for (const Case& c : cases) {
        KnownFactors p(c.zones, 8, 8, 'W');
        p.ctx.model.network.ExternalCount = c.externals;
        p.ctx.params.ExcludeExternals = c.exclude;
        if (c.mask != nullptr) {
            p.ctx.params.AddODMask = 'Y';
            p.Write(p.project(), "AddODMask.txt",
                    p.ZoneTable(std::vector<std::vector<double>>(5, std::vector<double>(5, std::stod(c.mask)))) +
                        "END OF TABLES\r\n");
        }
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << c.name << p.LastError();
        for (const std::string& line : c.lines) {
            EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(), line), p.host.historyLines.end())
                << c.name << ": " << line;
        }
        EXPECT_GE(p.ctx.run.ThreadCount, 1) << c.name;
        if (c.mask != nullptr || c.exclude == 'I') {
            // No cell moved: every change 0 and every K factor 1.
            const std::vector<double> change = p.Cells(p.project() + "AddRTrips.txt");
            const std::vector<double> k = p.Cells(p.reports() + "KFactors.txt");
            ASSERT_EQ(change.size(), 25u) << c.name;
            ASSERT_EQ(k.size(), 25u) << c.name;
            for (std::size_t i = 0; i < 25; ++i) {
                EXPECT_EQ(change[i], 0) << c.name << i;
                EXPECT_EQ(k[i], 1) << c.name << i;
            }
        }
    }
}

TEST(LeastSquaresBiproportional, AStopInTheSearchWritesNothing) {
    KnownFactors p(5, 8);
    int afterStart = 0;
    p.host.onProcessMessages = [&] {
        if (p.host.statusTexts.back() == "Optimizing OD factors." || afterStart > 0) {
            if (++afterStart == 3) p.ctx.StopRun();
        }
    };
    RefineTripTable(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt"));
    EXPECT_FALSE(p.Exists(p.reports(), "ODFactors.txt"));
    EXPECT_NE(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The derivatives from the zone record lists equal, to the bit, a scan of the
// origin (destination) buckets of every counted link in index order.
TEST(LeastSquaresBiproportional, ZoneListsGiveTheBucketScanToTheBit) {
    KnownFactors p(12, 10);
    p.ctx.params.ODz = 0.5;
    RefinementData d;
    PrepareRefinementData(p.ctx, d, false);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    OriginDestinationFactors method(p.ctx, d);
    std::vector<double> x(13, 1.0), y(13, 1.0), gx, gy;
    for (int z = 1; z <= 12; ++z) x[z] = 0.9 + 0.03 * z, y[z] = 1.2 - 0.02 * z;
    ASSERT_TRUE(method.Derivatives(x, y, gx, gy));
    for (int zone = 1; zone <= 12; ++zone) {
        for (const bool origin : {true, false}) {
            double link = 0;
            for (const auto& direction : d.intervals[0].links) {
                for (const CountedLink& c : direction) {
                    double sum = 0;
                    const int b = c.bucketSide;
                    for (int k = 0; k < b * b; ++k) {
                        const bool mine = origin ? k / b == zone % b : k % b == zone % b;
                        if (!mine) continue;
                        for (const LinkODRecord& r : c.Bucket(k)) {
                            if (origin && r.Orig == zone) sum += r.v * y[r.Dest];
                            if (!origin && r.Dest == zone) sum += r.v * x[r.Orig];
                        }
                    }
                    link += (c.modelVolume - c.count) * c.weight * sum;
                }
            }
            double table = 0;
            for (int k = 1; k <= 12; ++k) {
                const double T = origin ? d.Seed(0, zone, k) : d.Seed(0, k, zone);
                const double partner = origin ? y[k] : x[k];
                table += T * T * partner * ((origin ? x[zone] : y[zone]) * partner - 1);
            }
            const double expected = 2 * (link + 0.5 * table);
            EXPECT_EQ(origin ? gx[zone] : gy[zone], expected) << zone << origin;
        }
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// Four zones, three departure intervals; count interval i counts links 1..6 for
// the trips departing in i, from the table x*_ot y*_dt T of known factors.
struct IntervalFactors : RefineProject {
    IntervalFactors(int maxThreads, char method) : RefineProject(4, 40) {
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = 3;
        ctx.params.ReportIntervalEnd = 3;
        ctx.params.TableRefine = method;
        ctx.params.ODz = 1e-6;
        ctx.params.ODTolerance = 1e-9;
        ctx.params.ODPrecision = 1e-9;
        ctx.params.MinODxy = 0.01;
        ctx.params.MaxODxy = 100;
        ctx.params.ExcludeExternals = 'A';
        ctx.params.MaxThreads = maxThreads;
        for (int t = 1; t <= 3; ++t) {
            Seed(temp(), "AutoTrip" + std::to_string(t) + ".tmp", SeedCell);
            std::vector<GroundRecord> records;
            std::string counts;
            for (int l = 1; l <= 6; ++l) {
                double c = 0;
                for (int o = 1; o <= 4; ++o) {
                    for (int d = 1; d <= 4; ++d) {
                        if ((3 * o + 5 * d + l + t) % 3 != 0) continue;
                        records.push_back({l, 0, o, d, SeedCell(o, d) / 2, t, t});
                        c += SeedCell(o, d) / 2 * (Known(o, true) + 0.1 * t) * Known(d, false);
                    }
                }
                counts += CountLine(l, 0, c);
                mean_ += c / 18;
            }
            Counts(counts, t);
            Ground(records, "ground" + std::to_string(t) + ".tmp");
        }
    }
    double mean_ = 0;
};

// L (zone factors) and W (every cell) per departure interval.
TEST(LeastSquares, PerIntervalTablesMeetCountsWhateverTheThreads) {
    for (const char method : {'L', 'W'}) {
    SCOPED_TRACE(method);
    std::map<std::string, std::string> first;
    for (const int threads : {1, 2, 8}) {
        IntervalFactors p(threads, method);
        RefineIntervalTables(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        const std::vector<double> shown = p.Objectives();
        ASSERT_GT(shown.size(), 3u);
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << i;
        double rmse = -1;
        for (const std::string& line : p.host.historyLines) {
            if (line.rfind("Adjusted link rmse: ", 0) == 0) rmse = std::stod(line.substr(20));
        }
        EXPECT_GE(rmse, 0);
        EXPECT_LT(rmse, 1e-3 * p.mean_);
        EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(), "OD elements affected: 48"),
                  p.host.historyLines.end());
        std::map<std::string, std::string> files;
        for (int t = 1; t <= 3; ++t) {
            files["ODFactors" + std::to_string(t)] = p.Read(p.reports(), "ODFactors" + std::to_string(t) + ".txt");
            files["AddRTrips" + std::to_string(t)] = p.Read(p.project(), "AddRTrips" + std::to_string(t) + ".txt");
            if (method == 'W') files["KFactors" + std::to_string(t)] = p.Read(p.reports(), "KFactors" + std::to_string(t) + ".txt");
        }
        for (const auto& [name, text] : files) EXPECT_FALSE(text.empty()) << name;
        EXPECT_TRUE(fixture::SameFilesAsFirst(first, files)) << threads;
    }
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// Per interval the OD mask holds for every departure interval: with only the
// cells of origin 1 listed, the other rows keep their seed (change 0, K factor
// 1) in every interval; with no cell listed nothing moves at all.
TEST(LeastSquaresWholeTable, PerIntervalMask) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        IntervalFactors p(8, 'W');
        p.ctx.params.AddODMask = 'Y';
        std::vector<std::vector<double>> mask(4, std::vector<double>(4, 0.0));
        if (!empty) mask[0] = {1, 1, 1, 1};
        p.Write(p.project(), "AddODMask.txt", p.ZoneTable(mask) + "END OF TABLES\r\n");
        RefineIntervalTables(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        const std::string relevant = empty ? "Relevant and unmasked ODs: 0" : "Relevant and unmasked ODs: 12";
        EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(), relevant), p.host.historyLines.end());
        double moved = 0;
        for (int t = 1; t <= 3; ++t) {
            const std::vector<double> change = p.Cells(p.project() + "AddRTrips" + std::to_string(t) + ".txt");
            const std::vector<double> k = p.Cells(p.reports() + "KFactors" + std::to_string(t) + ".txt");
            ASSERT_EQ(change.size(), 16u) << t;
            ASSERT_EQ(k.size(), 16u) << t;
            for (std::size_t i = 0; i < 16; ++i) {
                if (empty || i >= 4) {
                    EXPECT_EQ(change[i], 0) << t << " " << i;
                    EXPECT_EQ(k[i], 1) << t << " " << i;
                } else {
                    moved += std::fabs(change[i]);
                }
            }
        }
        if (!empty) {
            EXPECT_GT(moved, 0);
        }
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The volumes are every link's records at the cells z (the seed outside the
// adjusted range) summed in record order, and the cell derivatives from the
// cell record lists equal, to the bit, the look-up of every cell's flow on
// every counted link in index order; a cell that crosses no counted link gets
// the table part alone, and 0 once it has left the mask. Three classes give flows (sums of the classes' records)
// that are no floats; links of differing bucket sides are summed link by link.
// With many links of one side the workers sum them phase by phase, a chunk's
// phase waiting for its phase before: those cases carry enough records (some
// 65,000 a worker) for the pass to take the workers they name.
TEST(LeastSquaresWholeTable, VolumesAndCellListsGiveTheRecordScanToTheBit) {
    struct Case {
        const char* name;
        int classes;
        char exclude;
        bool mixedSides;
        int links = 12;
        int threads = 8;
        int zones = 12;
    };
    const std::vector<Case> cases = {
        {"one class", 1, 'A', false},
        {"three classes", 3, 'A', false},
        {"externals outside the range", 1, 'E', false},
        {"links of differing bucket sides", 3, 'A', true},
        {"many links on two workers", 1, 'E', false, 300, 2, 48},
        {"many links on three workers", 1, 'A', false, 300, 3, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnownFactors p(c.zones, c.links, c.threads, 'W');
        // Past zone 14 the known factors turn negative, and so would the counts.
        if (c.zones > 12) p.LinkCounts(std::vector<double>(static_cast<std::size_t>(c.links) + 1, 1000.0));
        p.ctx.params.ODz = 0.5;
        p.ctx.params.AllowFactor = 'Y';
        p.ctx.model.network.ExternalCount = 3;
        p.ctx.params.ExcludeExternals = c.exclude;
        // Each cell crosses about (o mod 4 + d mod 3) / 11 of the links: none to half of them.
        std::vector<GroundRecord> records;
        for (int l = 1; l <= c.links; ++l) {
            for (int o = 1; o <= c.zones; ++o) {
                for (int dd = 1; dd <= c.zones; ++dd) {
                    if ((o * dd + 5 * l) % 11 >= o % 4 + dd % 3) continue;
                    for (int k = 1; k <= c.classes; ++k) {
                        GroundRecord r{l, l % 2, o, dd, SeedCell(o, dd) / (2 + 0.37 * k + 0.13 * l)};
                        r.tclass = k;
                        records.push_back(r);
                    }
                }
            }
        }
        p.Ground(records);
        RefinementData d;
        PrepareRefinementData(p.ctx, d, false);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        if (c.mixedSides) {
            // The first link's records in one bucket: its records' order is the OD key order.
            CountedLink& first = d.intervals[0].links[0].empty() ? d.intervals[0].links[1][0] : d.intervals[0].links[0][0];
            ASSERT_GT(first.bucketSide, 1);
            std::stable_sort(first.records.begin(), first.records.end(),
                             [&](const LinkODRecord& a, const LinkODRecord& b) { return d.KeyOf(a) < d.KeyOf(b); });
            first.bucketSide = 1;
            first.bucketStart = {0, static_cast<std::uint32_t>(first.records.size())};
        }
        WholeTable method(p.ctx, d);
        ASSERT_TRUE(method.Prepare());
        p.ctx.run.ThreadCount = c.threads;
        const double s = p.ctx.refine->UniformScale;
        EXPECT_NE(s, 1);
        const int last = c.exclude == 'E' ? c.zones - 3 : c.zones;
        std::vector<double> z = method.Cells(), g;
        ASSERT_EQ(z.size(), static_cast<std::size_t>(last * last));
        for (std::size_t k = 0; k < z.size(); ++k) z[k] *= 0.8 + 0.03 * static_cast<double>(k % 13);
        std::vector<double> again;
        ASSERT_TRUE(method.Derivatives(z, g));
        ASSERT_TRUE(method.Derivatives(z, again));
        const auto cell = [&](int o, int dd) {
            return static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(last) + static_cast<std::size_t>(dd - 1);
        };
        for (const auto& direction : d.intervals[0].links) {
            for (const CountedLink& link : direction) {
                double m = 0;
                for (const LinkODRecord& r : link.records) {
                    m += r.v * (r.Orig <= last && r.Dest <= last ? z[cell(r.Orig, r.Dest)] : d.Seed(0, r.Orig, r.Dest));
                }
                EXPECT_EQ(link.modelVolume, m) << link.link;
            }
        }
        int crossing = 0;
        for (int o = 1; o <= last; ++o) {
            for (int dd = 1; dd <= last; ++dd) {
                double link = 0, flows = 0;
                for (int dir = 0; dir < 2; ++dir) {
                    const auto& links = d.intervals[0].links[static_cast<std::size_t>(dir)];
                    for (std::size_t l = 0; l < links.size(); ++l) {
                        const CountedLink& counted = links[l];
                        const double flow = FindLinkODFlow(d, dir, static_cast<int>(l) + 1, o, dd);
                        link += (s * counted.modelVolume - counted.count) * counted.weight * flow;
                        flows += flow;
                    }
                }
                const double expected = 2 * s * (link + 0.5 * (s * z[cell(o, dd)] - d.Seed(0, o, dd)));
                EXPECT_EQ(g[cell(o, dd)], expected) << o << " " << dd;
                // From the second derivatives on, such a cell is out of the mask.
                EXPECT_EQ(again[cell(o, dd)], flows > 0 ? expected : 0) << o << " " << dd;
                crossing += flows > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(crossing, 10);
        EXPECT_LT(crossing, last * last);
    }
}

}  // namespace
}  // namespace kez
