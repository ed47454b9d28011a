// Method S per interval: one factor per departure interval found by the
// gradient search, with worker threads.
#include <gtest/gtest.h>

#include <map>

#include "refine/refine_project.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

constexpr int kIntervals = 10;

double KnownFactor(int t) { return 0.5 + 0.1 * t; }

// Three zones, seeds of 100 in every interval. Count interval i counts link i:
// trips of departure interval i on (1,2) (share 0.4) and of i - 1 on (2,3) (0.3).
struct TenIntervals : RefineProject {
    explicit TenIntervals(int maxThreads) : RefineProject(3) {
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = kIntervals;
        ctx.params.ReportIntervalEnd = kIntervals;
        ctx.params.MaxThreads = maxThreads;
        ctx.params.ODz = 1e-9;
        ctx.params.ODTolerance = 1e-14;
        ctx.params.ODPrecision = 1e-14;
        std::map<int, std::vector<GroundRecord>> byFile;
        for (int i = 1; i <= kIntervals; ++i) {
            Seed(temp(), "AutoTrip" + std::to_string(i) + ".tmp", [](int, int) { return 100.0; });
            Counts(CountLine(i, 0, Count(i)), i);
            byFile[i].push_back({i, 0, 1, 2, 40, i, i});
            if (i > 1) byFile[i - 1].push_back({i, 0, 2, 3, 30, i, i - 1});
        }
        for (int t = 1; t <= kIntervals; ++t) Ground(byFile[t], "ground" + std::to_string(t) + ".tmp");
    }
    static double Count(int i) { return 40 * KnownFactor(i) + (i > 1 ? 30 * KnownFactor(i - 1) : 0); }
    double Factor(int t) { return std::stod(Read(reports(), "ODFactors" + std::to_string(t) + ".txt")); }
};

TEST(IntervalSingleFactor, FactorsMeetCountsFromKnownFactors) {
    TenIntervals p(8);
    RefineIntervalTables(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    double mean = 0;
    for (int i = 1; i <= kIntervals; ++i) mean += TenIntervals::Count(i) / kIntervals;
    for (int i = 1; i <= kIntervals; ++i) {
        const double m = 40 * p.Factor(i) + (i > 1 ? 30 * p.Factor(i - 1) : 0);
        EXPECT_NEAR(m, TenIntervals::Count(i), 1e-4 * mean) << i;
    }
    // The objective shown never rises.
    double last = 1e300;
    int shown = 0;
    for (const std::string& s : p.host.statusTexts) {
        if (s.rfind("Objective: ", 0) != 0) continue;
        const double v = std::stod(s.substr(11));
        EXPECT_LE(v, last) << s;
        last = v;
        ++shown;
    }
    EXPECT_GT(shown, 3);
    // The change table of interval 4: T (f - 1) in every cell.
    const std::string table = p.Read(p.project(), "AddRTrips4.txt");
    EXPECT_NE(table.find(FormatDefaultReal(100 * (p.Factor(4) - 1), 14)), std::string::npos);
    EXPECT_EQ(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
    // The change tables a run's start names where a file of theirs stands are those written.
    p.ctx.params.DoDynamics = 'Y';
    const std::vector<std::string> named = RefinedChangeTables(p.ctx);
    EXPECT_EQ(p.ChangeTables(), std::set<std::string>(named.begin(), named.end()));
}

TEST(IntervalSingleFactor, FilesAreTheSameForAnyThreadCount) {
    std::map<std::string, std::string> first;
    for (const int threads : {1, 2, 8}) {
        TenIntervals p(threads);
        p.ctx.params.EquilibriumIter = 2;
        p.ctx.run.RemainingPasses = 2;
        RefineIntervalTables(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_EQ(p.ctx.run.ThreadCount, std::min(threads, 8));
        std::map<std::string, std::string> files;
        for (int t = 1; t <= kIntervals; ++t) {
            for (const std::string& name : {"ODFactors" + std::to_string(t) + ".txt", "AddATrips" + std::to_string(t) + ".txt"}) {
                files[name] = p.Read(p.reports(), name);
            }
            files["AddRTrips" + std::to_string(t)] = p.Read(p.project(), "AddRTrips" + std::to_string(t) + ".txt");
        }
        EXPECT_TRUE(fixture::SameFilesAsFirst(first, files)) << threads;
    }
}

TEST(IntervalSingleFactor, ExactStartEndsTheSearch) {
    // Counts met by factors of 1 and no table term: the best objective is 0 from the start.
    TenIntervals p(2);
    p.ctx.params.ODz = 0;
    p.ctx.params.ODTolerance = 0;
    for (int i = 1; i <= kIntervals; ++i) p.Counts(RefineProject::CountLine(i, 0, 40 + (i > 1 ? 30 : 0)), i);
    RefineIntervalTables(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // The search ends (the shares are Singles, so the fit is exact to their precision).
    for (int t = 1; t <= kIntervals; ++t) EXPECT_NEAR(p.Factor(t), 1.0, 1e-6);
}

TEST(IntervalSingleFactor, AStopInTheSearchWritesNothing) {
    TenIntervals p(2);
    int afterStart = 0;
    p.host.onProcessMessages = [&] {
        if (p.host.statusTexts.back() == "Optimizing OD factors." || afterStart > 0) {
            if (++afterStart == 3) p.ctx.StopRun();
        }
    };
    RefineIntervalTables(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips1.txt"));
    EXPECT_FALSE(p.Exists(p.reports(), "ODFactors1.txt"));
    EXPECT_NE(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
}

TEST(IntervalSingleFactor, UnweightedCountsStopWithTheirMessage) {
    TenIntervals p(2);
    p.ctx.params.UniformLinkWeights = 'N';
    RefineIntervalTables(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    ASSERT_FALSE(p.host.messageBoxes.empty());
    EXPECT_EQ(p.host.messageBoxes.back().caption, "Trip Table Refine");
    EXPECT_EQ(p.host.messageBoxes.back().text, "No links with ground counts or links not weighted!");
}

// A method without an interval form refines nothing; the History says so once
// in a run, however many passes open the refinement, and no table is written.
TEST(IntervalSingleFactor, OtherMethodsRefineNothingAndSaySoOnce) {
    for (const char method : {'E', 'U', 'B', 'M'}) {
        SCOPED_TRACE(method);
        TenIntervals p(2);
        p.ctx.params.TableRefine = method;
        RefineIntervalTables(p.ctx);
        RefineIntervalTables(p.ctx);
        EXPECT_FALSE(p.ctx.Stopped());
        const std::vector<std::string>& h = p.host.historyLines;
        ASSERT_EQ(h.size(), 3u);
        EXPECT_EQ(h[0].rfind("Begin refinement   ", 0), 0u);
        EXPECT_EQ(h[1], std::string("TableRefine = \"") + method +
                            "\": a time-interval run is refined by L, S or W only; the interval tables are not refined");
        EXPECT_EQ(h[2].rfind("Begin refinement   ", 0), 0u);
        EXPECT_FALSE(p.Exists(p.project(), "AddRTrips1.txt"));
        EXPECT_FALSE(p.Exists(p.reports(), "ODFactors1.txt"));
    }
}

}  // namespace
}  // namespace kez
