// The link-factor methods: M (a factor per counted link found by the gradient
// search) and E (balancing factors by successive approximation).
#include "refine/search/link_factors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <map>
#include <sstream>

#include "refine/inputs/refine_data.h"
#include "refine/refine_project.h"
#include "refine/refine_services.h"
#include "refine/search/entropy_factors.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

double SeedCell(int o, int d) { return 10.0 + o + 2.0 * d; }
double KnownFactor(int link) { return 0.75 + 0.08 * link; }

// N zones, seed 10 + o + 2d; counted link l (1..8) carries half of every OD pair
// with (3o + 5d + l) mod 4 = 0, so every cell crosses exactly two counted links
// with share 1/2. The counts are the flows of the table T prod K*^p of known
// link factors, a table of the method's own form whatever the uniform scale.
struct KnownLinkFactors : RefineProject {
    KnownLinkFactors(int zones, char method) : RefineProject(zones, 40) {
        ctx.params.TableRefine = method;
        ctx.params.ODz = 1e-6;
        ctx.params.ODTolerance = 1e-12;
        ctx.params.ODPrecision = 1e-12;
        ctx.params.EntropyIter = 300;
        Seed(temp(), "AutoTrip.tmp", SeedCell);
        std::vector<GroundRecord> records;
        std::vector<double> counts(9, 0.0);
        for (int o = 1; o <= zones; ++o) {
            for (int d = 1; d <= zones; ++d) {
                double kf = 1;
                for (int l = 1; l <= 8; ++l) {
                    if ((3 * o + 5 * d + l) % 4 == 0) kf *= std::sqrt(KnownFactor(l));
                }
                for (int l = 1; l <= 8; ++l) {
                    if ((3 * o + 5 * d + l) % 4 != 0) continue;
                    records.push_back({l, l % 2, o, d, SeedCell(o, d) / 2});
                    counts[l] += SeedCell(o, d) / 2 * kf;
                }
            }
        }
        mean_ = LinkCounts(counts);
        Ground(records);
    }
    double mean_ = 0;
};

TEST(LinkFactors, BothMethodsMeetCountsOfATableOfTheirForm) {
    for (const char method : {'M', 'E'}) {
        KnownLinkFactors p(5, method);
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << method << p.LastError();
        EXPECT_LT(p.History("Adjusted link rmse: "), 1e-3 * p.mean_) << method;
        if (method == 'E') {
            EXPECT_GT(p.History("Original link rmse: "), 1e-2 * p.mean_);
        } else {
            // M writes no "Original link rmse: " line; its first status shows the seed's RMSE.
            const std::string& first = p.host.statusTexts[static_cast<std::size_t>(
                std::find_if(p.host.statusTexts.begin(), p.host.statusTexts.end(),
                             [](const std::string& t) { return t.rfind("Objective: ", 0) == 0; }) -
                p.host.statusTexts.begin())];
            EXPECT_GT(std::stod(first.substr(first.find("Link RMSE: ") + 11)), 1e-2 * p.mean_);
            EXPECT_EQ(std::count_if(p.host.historyLines.begin(), p.host.historyLines.end(),
                                    [](const std::string& l) { return l.rfind("Original link rmse: ", 0) == 0; }),
                      0);
        }
        EXPECT_EQ(p.host.historyLines.back().rfind("End refinement ", 0), 0u) << method;
        if (method == 'M') {
            const std::vector<double> shown = p.Objectives();
            ASSERT_GT(shown.size(), 3u);
            for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << i;
        }
        // Each written cell change is T (s KF - 1) with KF from the written link factors.
        std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
        int two = 0, zero = 0;
        double s = 0;
        factors >> two >> zero >> s;
        EXPECT_EQ(two, 2);
        EXPECT_EQ(zero, 0);
        std::map<int, double> K;
        int direction = 0, link = 0;
        double k = 0;
        while (factors >> direction >> link >> k) {
            EXPECT_EQ(direction, link % 2) << method;
            K[link] = k;
        }
        ASSERT_EQ(K.size(), 8u) << method;
        double kf = 1;
        for (int l = 1; l <= 8; ++l) {
            if ((3 * 2 + 5 * 3 + l) % 4 == 0) kf *= std::sqrt(K[l]);
        }
        EXPECT_NE(p.Read(p.project(), "AddRTrips.txt").find(FormatDefaultReal(SeedCell(2, 3) * (s * kf - 1), 14)),
                  std::string::npos)
            << method;
        EXPECT_TRUE(p.Exists(p.reports(), "KFactors.txt")) << method;
    }
}

TEST(LinkFactors, FilesAreTheSameForAnyThreadCount) {
    for (const char method : {'M', 'E'}) {
        std::map<std::string, std::string> first;
        for (const int threads : {1, 2, 8}) {
            KnownLinkFactors p(12, method);
            p.ctx.params.MaxThreads = threads;
            p.ctx.params.EquilibriumIter = 2;
            p.ctx.run.RemainingPasses = 2;
            p.ctx.params.EntropyIter = 20;
            RefineTripTable(p.ctx);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
            const std::map<std::string, std::string> files = {{"ODFactors", p.Read(p.reports(), "ODFactors.txt")},
                                                              {"AddATrips", p.Read(p.reports(), "AddATrips.txt")},
                                                              {"KFactors", p.Read(p.reports(), "KFactors.txt")},
                                                              {"AddRTrips", p.Read(p.project(), "AddRTrips.txt")}};
            for (const auto& [name, text] : files) EXPECT_FALSE(text.empty()) << method << name;
            EXPECT_TRUE(fixture::SameFilesAsFirst(first, files)) << method << threads;
        }
    }
}

// A cell factor table set by hand, written: the change is limited to
// +-1000000, the K factor to 0 below 1e-30 and to 1e30.
TEST(LinkFactors, WrittenCellsAreLimited) {
    struct Case {
        const char* name;
        double seed, kf, change, kfactor;
    };
    const std::vector<Case> cases = {
        {"huge factor", 10, 1e31, 1000000, 1e30},
        {"tiny factor", 10, 1e-31, -10, 0},
        {"large loss", 2e6, 0.1, -1000000, 0.1},
        {"plain", 10, 1.5, 5, 1.5},
    };
    RefineProject p(static_cast<int>(cases.size()));
    RefinementData d;
    d.zones = static_cast<int>(cases.size());
    d.intervals.resize(1);
    const std::size_t side = cases.size() + 1;
    d.seeds.assign(1, std::vector<float>(side * side, 0.0f));
    LinkFactorTable table(d);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int z = static_cast<int>(i) + 1;
        d.Seed(0, z, z) = static_cast<float>(cases[i].seed);
        table.Cell(z, z) = cases[i].kf;
    }
    double squares = 0;
    ASSERT_TRUE(WriteLinkFactorResults(p.ctx, d, table, 1.0, squares)) << p.LastError();
    std::istringstream change(p.Read(p.project(), "AddRTrips.txt"));
    std::istringstream kfactors(p.Read(p.reports(), "KFactors.txt"));
    std::string line;
    for (std::size_t skip = 0; skip < 2 * cases.size() + 2; ++skip) {
        std::getline(change, line);
        std::getline(kfactors, line);
    }
    double expectedSquares = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (std::size_t j = 0; j < cases.size(); ++j) {
            double a = 0, k = 0;
            change >> a;
            kfactors >> k;
            if (i != j) continue;
            EXPECT_EQ(a, cases[i].change) << cases[i].name;
            EXPECT_EQ(k, cases[i].kfactor) << cases[i].name;
            expectedSquares += a * a;
        }
    }
    EXPECT_DOUBLE_EQ(squares, expectedSquares);
    // "2 0  s", then no counted link.
    EXPECT_EQ(p.Read(p.reports(), "ODFactors.txt"), "2 0  " + FormatDefaultReal(1.0) + "\r\n");
}

// A cell factor whose product overflows is reset to 1 and the product goes on.
TEST(LinkFactors, AProductThatIsNotFiniteResetsTheCell) {
    RefinementData d;
    d.zones = 2;
    d.intervals.resize(1);
    d.seeds.assign(1, std::vector<float>(9, 1.0f));
    auto& links = d.intervals[0].links[0];
    links.resize(12);
    for (CountedLink& c : links) c.records = {{1.0f, 1, 2}};
    LinkFactorTable table(d);
    for (std::size_t l = 0; l < 12; ++l) table.K(l) = 1e30;
    table.Rebuild();
    // 1e300 after ten links, not finite at the eleventh (reset to 1), 1e30 after the twelfth.
    EXPECT_EQ(table.Cell(1, 2), 1e30);
    EXPECT_EQ(table.Cell(2, 1), 1);
    // Updating one link multiplies its cells by the ratio of its new factor to the old.
    table.K(11) = 2e30;
    table.UpdateLink(11, 1e30);
    EXPECT_DOUBLE_EQ(table.Cell(1, 2), 2e30);
}

TEST(EntropyBalance, NewtonCases) {
    struct Case {
        const char* name;
        std::vector<BalanceTerm> terms;
        double count;
        double mu;       // before the sweep's limits
        int steps;       // 0: fewer than 41
        bool floored;    // mu went through 1e-5
    };
    const std::vector<Case> cases = {
        // V = a mu: exact after one step.
        {"linear", {{100, 1}}, 50, 0.5, 0, false},
        // V = 50 sqrt(mu): the first step overshoots below 0; the target is 4e-4.
        {"negative step", {{100, 0.5}}, 1, 4e-4, 0, true},
        // The target 4e-10 lies below 1e-5, which the step keeps returning to.
        {"step cap", {{100, 0.5}}, 1e-3, 1e-5, 41, true},
        // Shares of 0 make the volume independent of mu: mu = 1 at once.
        {"no dependence", {}, 50, 1, 1, false},
        // A slope so small that the step is not finite: the step is skipped.
        {"step not finite", {{1e-320, 1}}, 1, 1, 41, false},
    };
    for (const Case& c : cases) {
        std::vector<double> trace;
        const BalanceResult r = SolveLinkBalance(c.terms, c.count, 1.0, &trace);
        EXPECT_NEAR(r.mu, c.mu, 1e-9 * c.mu) << c.name;
        if (c.steps > 0) {
            EXPECT_EQ(r.steps, c.steps) << c.name;
        } else {
            EXPECT_LT(r.steps, 41) << c.name;
        }
        EXPECT_EQ(std::find(trace.begin(), trace.end(), 1e-5) != trace.end(), c.floored) << c.name;
        EXPECT_EQ(static_cast<int>(trace.size()), r.steps) << c.name;
    }
}

// One counted link whose count is far below its seed flow of share 1/2: the
// Newton step goes below 0 and the factor of the visit is raised to 0.5.
TEST(EntropyBalance, FactorOfAVisitIsRaisedToOneHalf) {
    RefineProject p(2, 10);
    p.ctx.params.TableRefine = 'E';
    p.ctx.params.EntropyIter = 1;
    p.Seed(p.temp(), "AutoTrip.tmp", [](int, int) { return 400.0; });
    p.Counts(RefineProject::CountLine(1, 0, 1) + RefineProject::CountLine(2, 0, 400));
    p.Ground({{1, 0, 1, 2, 200}, {2, 0, 2, 1, 400}});
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
    std::string first;
    std::getline(factors, first);
    int direction = 0, link = 0;
    double k = 0;
    factors >> direction >> link >> k;
    EXPECT_EQ(link, 1);
    EXPECT_EQ(k, 0.5);
}

TEST(EntropyBalance, StatusEveryTenSweeps) {
    for (const int sweeps : {9, 20}) {
        KnownLinkFactors p(5, 'E');
        p.ctx.params.EntropyIter = sweeps;
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        std::vector<std::string> shown;
        for (const std::string& s : p.host.statusTexts) {
            if (s.rfind("Entropy Iter: ", 0) == 0) shown.push_back(s.substr(0, s.find("   L = ")));
        }
        const std::vector<std::string> expected =
            sweeps == 9 ? std::vector<std::string>{} : std::vector<std::string>{"Entropy Iter: 10", "Entropy Iter: 20"};
        EXPECT_EQ(shown, expected) << sweeps;
        EXPECT_NE(std::find_if(p.host.historyLines.begin(), p.host.historyLines.end(),
                               [](const std::string& l) { return l.rfind("Lagrangian: ", 0) == 0; }),
                  p.host.historyLines.end());
    }
}

// Names of the files of a folder.
std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A stop in the search (M), in the sweeps (E) or while the tables are written
// leaves no table, not even a partial one under its temporary name.
TEST(LinkFactors, AStopLeavesNoFiles) {
    struct Case {
        char method;
        bool whileWriting;
    };
    for (const Case c : {Case{'M', false}, Case{'M', true}, Case{'E', false}, Case{'E', true}}) {
        KnownLinkFactors p(5, c.method);
        const std::vector<std::string> reportsBefore = FilesOf(p.reports());
        const std::vector<std::string> projectBefore = FilesOf(p.project());
        int calls = 0;
        bool writing = false;
        p.host.onProcessMessages = [&] {
            if (!p.host.statusTexts.empty() && p.host.statusTexts.back() == "Saving OD factors and AddRTrips.txt.") {
                writing = true;
            }
            const std::string& shown = p.host.statusTexts.empty() ? std::string() : p.host.statusTexts.back();
            const bool searching = shown == "Optimizing OD factors." || shown.rfind("Objective: ", 0) == 0;
            if (c.whileWriting ? writing && ++calls == 2 : searching && ++calls == 3) p.ctx.StopRun();
        };
        RefineTripTable(p.ctx);
        EXPECT_TRUE(p.ctx.Stopped()) << c.method << c.whileWriting;
        EXPECT_EQ(FilesOf(p.reports()), reportsBefore) << c.method << c.whileWriting;
        EXPECT_EQ(FilesOf(p.project()), projectBefore) << c.method << c.whileWriting;
        EXPECT_NE(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
    }
}

}  // namespace
}  // namespace kez
