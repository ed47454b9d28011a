// Method B: the zone table from the district table, fitted to the counts by an
// origin and a destination factor per zone (and, with an OD mask, cell additions).
#include "refine/inputs/district_disaggregation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "refine/refine_project.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

using fixture::GroundRecord;
using fixture::RefineProject;

double OriginFactor(int zone) { return 0.7 + 0.05 * zone; }
double DestinationFactor(int zone) { return 1.3 - 0.04 * zone; }

// `zones` zones in `districts` districts of equal size; district trips
// 100 + 10E + 3F, 0 between district 1 and the last one. Counted link l (1..8)
// carries half of every OD pair with (3o + 5d + l) mod 4 = 0 (all of a pair
// whose district pair has no trips); its count is the flow of the table
// D x*_o y*_d of known factors, a table of the method's own form.
struct DistrictProject : RefineProject {
    DistrictProject(int zones, int districts) : RefineProject(zones, 40), zones_(zones), districts_(districts) {
        ParameterStore& p = ctx.params;
        p.TableRefine = 'B';
        p.ODz = 1e-6;
        p.ODTolerance = 1e-9;
        p.ODPrecision = 1e-9;
        p.MinODxy = 0.01;
        p.MaxODxy = 100;
        p.ExcludeExternals = 'A';
        p.AllowFactor = 'N';
        p.TimeAdjust = 'N';
        p.DisaggConstant = 0.1;
        std::string list = std::to_string(districts) + "\r\n", labels;
        const int size = zones / districts;
        for (int e = 1; e <= districts; ++e) {
            list += std::to_string(size) + "\r\n";
            for (int z = (e - 1) * size + 1; z <= e * size; ++z) list += std::to_string(z) + "\r\n";
            labels += "District " + std::to_string(e) + "\r\n";
        }
        Write(temp(), "DistList.tmp", list);
        Write(reports(), "DistLabl.txt", labels);
        std::string table = labels + "END OF ROWS\r\n" + labels + "END OF COLUMNS\r\n";
        for (int e = 1; e <= districts; ++e) {
            for (int f = 1; f <= districts; ++f) table += " " + FormatDefaultReal(Trips(e, f), 14);
            table += "\r\n";
        }
        Write(project(), "AddDTrips.txt", table + "END OF TABLES\r\n");
        std::string zonal;
        for (int z = 1; z <= zones; ++z) zonal += "1 2 3 4 5 6 7 8 9 CODE" + std::to_string(1000 + z) + " 1 1\r\n";
        Write(temp(), "Zonal.tmp", zonal);
        Times({});
        std::vector<GroundRecord> records;
        std::vector<double> counts(9, 0.0);
        for (int o = 1; o <= zones; ++o) {
            for (int d = 1; d <= zones; ++d) {
                const double D = Trips(DistrictOf(o), DistrictOf(d));
                for (int l = 1; l <= 8; ++l) {
                    if ((3 * o + 5 * d + l) % 4 != 0) continue;
                    records.push_back({l, l % 2, o, d, D > 0 ? D / 2 : 3.0});
                    counts[l] += (D > 0 ? 0.5 : 1.0) * D * OriginFactor(o) * DestinationFactor(d);
                }
            }
        }
        mean_ = LinkCounts(counts);
        Ground(records);
    }
    double Trips(int e, int f) const { return e == 1 && f == districts_ ? 0 : 100 + 10 * e + 3 * f; }
    int DistrictOf(int zone) const { return (zone - 1) / (zones_ / districts_) + 1; }
    // "HTimes0.tmp": every time 10 + o + d, except the lines given.
    void Times(const std::map<int, std::string>& lines, int worker = 0) {
        std::string text;
        for (int o = 1; o <= zones_; ++o) {
            if (lines.count(o) > 0) {
                text += lines.at(o) + "\r\n";
                continue;
            }
            text += std::to_string(o);
            for (int d = 1; d <= zones_; ++d) text += " " + std::to_string(10 + o + d);
            text += "\r\n";
        }
        Write(temp(), "HTimes" + std::to_string(worker) + ".tmp", text);
    }
    int zones_, districts_;
    double mean_ = 0;
};

TEST(DistrictDisaggregation, MeetsCountsOfATableOfItsForm) {
    DistrictProject p(6, 3);
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_LT(p.History("Adjusted link rmse: "), 1e-3 * p.mean_);
    EXPECT_GT(p.History("Original link rmse: "), 1e-2 * p.mean_);
    EXPECT_EQ(p.History("OD elements affected: "), 36);
    const std::vector<double> shown = p.Objectives();
    ASSERT_GT(shown.size(), 3u);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << i;
    // "AddRTrips" holds the table s D x_o y_d itself (six digits): 0 wherever the
    // district pair has no trips.
    std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
    double s = 0;
    factors >> s;
    EXPECT_EQ(s, 1);
    std::vector<double> x(7), y(7);
    for (int z = 1; z <= 6; ++z) factors >> x[z] >> y[z];
    ASSERT_TRUE(factors);
    const std::vector<double> cells = p.Cells(p.project() + "AddRTrips.txt");
    ASSERT_EQ(cells.size(), 36u);
    for (int o = 1; o <= 6; ++o) {
        for (int d = 1; d <= 6; ++d) {
            const double D = p.Trips(p.DistrictOf(o), p.DistrictOf(d));
            EXPECT_NEAR(cells[static_cast<std::size_t>((o - 1) * 6 + d - 1)], D * x[o] * y[d], 1e-5 * D + 1e-12)
                << o << " " << d;
            if (D == 0) {
                EXPECT_EQ(cells[static_cast<std::size_t>((o - 1) * 6 + d - 1)], 0) << o << " " << d;
            }
        }
    }
    EXPECT_EQ(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
}

TEST(DistrictDisaggregation, TimeRatios) {
    struct Case {
        double constant, t, tm, ratio;
    };
    const std::vector<Case> cases = {
        {0.1, 800, 1000, 1},           // exp(-80) / exp(-80)
        {0.1, 500, 1000, std::exp(30.0)},  // exp(-50) / exp(-80)
        {0.1, 10, 20, std::exp(1.0)},
        {0, 500, 10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TimeRatio(c.constant, c.t, c.tm), c.ratio, 1e-12 * c.ratio) << c.t << " " << c.tm;
    }
}

// The time files of every path worker 0..PathThreadCount are read, whatever the
// refinement has left in ThreadCount; a short line ends in times of 7200.
TEST(DistrictDisaggregation, ZoneTimesFromEveryPathWorker) {
    DistrictProject p(6, 3);
    p.ctx.run.PathThreadCount = 2;
    p.ctx.run.ThreadCount = 0;
    p.Times({{1, "1 5 6"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}}, 0);
    p.Times({{1, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}}, 1);
    p.Times({{1, ""}, {2, ""}, {4, ""}, {5, ""}, {6, ""}}, 2);
    std::vector<float> times;
    ASSERT_TRUE(ReadZoneTimes(p.ctx, 6, times)) << p.LastError();
    const auto t = [&](int o, int d) { return times[static_cast<std::size_t>(o * 7 + d)]; };
    EXPECT_EQ(t(1, 1), 5);
    EXPECT_EQ(t(1, 2), 6);
    EXPECT_EQ(t(1, 3), 7200);
    EXPECT_EQ(t(1, 6), 7200);
    EXPECT_EQ(t(2, 4), 16);  // worker 1
    EXPECT_EQ(t(3, 6), 19);  // worker 2
    EXPECT_EQ(t(4, 1), 7200);  // no worker wrote zone 4

    // Without worker 2's file the run ends with an error naming it.
    std::remove((p.temp() + "HTimes2.tmp").c_str());
    EXPECT_FALSE(ReadZoneTimes(p.ctx, 6, times));
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_NE(p.LastError().find("HTimes2.tmp"), std::string::npos) << p.LastError();
}

TEST(DistrictDisaggregation, MissingTimeFileStopsTheRefinement) {
    DistrictProject p(6, 3);
    p.ctx.run.PathThreadCount = 1;
    RefineTripTable(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_NE(p.LastError().find("HTimes1.tmp"), std::string::npos) << p.LastError();
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt"));
}

TEST(DistrictDisaggregation, EdgeCases) {
    struct Case {
        const char* name;
        char timeAdjust;
        bool mask;
        int originalLines;
        char exclude = 'A';
    };
    const std::vector<Case> cases = {
        // Three fits, each with its "Original link rmse: " line.
        {"time adjusted", 'Y', false, 3},
        // All 36 cells masked: more than 2n, the list grows; each cell's addition is written.
        {"mask of every cell", 'N', true, 1},
        // No external station to adjust: no variable, every factor 1, the tables written.
        {"empty range", 'N', false, 1, 'I'},
    };
    for (const Case& c : cases) {
        DistrictProject p(6, 3);
        p.ctx.params.ODTolerance = 1e-7;
        p.ctx.params.ODPrecision = 1e-7;
        p.ctx.params.TimeAdjust = c.timeAdjust;
        p.ctx.params.ExcludeExternals = c.exclude;
        if (c.mask) {
            p.ctx.params.AddODMask = 'Y';
            p.Write(p.project(), "AddODMask.txt",
                    p.ZoneTable(std::vector<std::vector<double>>(6, std::vector<double>(6, 1.0))) + "END OF TABLES\r\n");
        }
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << c.name << p.LastError();
        EXPECT_EQ(std::count_if(p.host.historyLines.begin(), p.host.historyLines.end(),
                                [](const std::string& l) { return l.rfind("Original link rmse: ", 0) == 0; }),
                  c.originalLines)
            << c.name;
        EXPECT_GE(p.ctx.run.ThreadCount, 1) << c.name;
        if (c.exclude == 'I') {
            EXPECT_EQ(p.History("OD elements affected: "), 0);
            EXPECT_EQ(p.History("Adjusted link rmse: "), p.History("Original link rmse: "));
        } else {
            EXPECT_LT(p.History("Adjusted link rmse: "), 1e-3 * p.mean_) << c.name;
        }
        std::istringstream factors(p.Read(p.reports(), "ODFactors.txt"));
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(factors, line)) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.mask ? 43u : 7u) << c.name;
        if (c.mask) {
            int o = 0, d = 0;
            double addition = -1;
            std::istringstream last(lines.back());
            last >> o >> d >> addition;
            EXPECT_EQ(o, 6);
            EXPECT_EQ(d, 6);
            EXPECT_GE(addition, 0);
        }
    }
}

// Without an earlier "AddATrips" the smoothed table is the mean of the refined
// cell and the plain disaggregation D (tau = 1/2).
TEST(DistrictDisaggregation, FirstSmoothedTableStartsFromTheDistrictTable) {
    DistrictProject p(6, 3);
    p.ctx.params.EquilibriumIter = 2;
    p.ctx.run.RemainingPasses = 2;
    RefineTripTable(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    const std::vector<double> refined = p.Cells(p.project() + "AddRTrips.txt");
    const std::vector<double> smoothed = p.Cells(p.reports() + "AddATrips.txt");
    ASSERT_EQ(refined.size(), 36u);
    ASSERT_EQ(smoothed.size(), 36u);
    for (int o = 1; o <= 6; ++o) {
        for (int d = 1; d <= 6; ++d) {
            const std::size_t i = static_cast<std::size_t>((o - 1) * 6 + d - 1);
            const double D = p.Trips(p.DistrictOf(o), p.DistrictOf(d));
            EXPECT_NEAR(smoothed[i], (D + refined[i]) / 2, 1e-5 * (D + 1)) << o << " " << d;
        }
    }
}

TEST(DistrictDisaggregation, FilesAreTheSameForAnyThreadCount) {
    std::map<std::string, std::string> first;
    for (const int threads : {1, 2, 8}) {
        DistrictProject p(12, 4);
        p.ctx.params.MaxThreads = threads;
        p.ctx.params.TimeAdjust = 'Y';
        p.ctx.params.ODTolerance = 1e-6;
        p.ctx.params.ODPrecision = 1e-6;
        p.ctx.params.EquilibriumIter = 2;
        p.ctx.run.RemainingPasses = 2;
        RefineTripTable(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_EQ(p.ctx.run.ThreadCount, threads);
        const std::map<std::string, std::string> files = {{"ODFactors", p.Read(p.reports(), "ODFactors.txt")},
                                                          {"AddATrips", p.Read(p.reports(), "AddATrips.txt")},
                                                          {"AddRTrips", p.Read(p.project(), "AddRTrips.txt")}};
        EXPECT_TRUE(fixture::SameFilesAsFirst(first, files)) << threads;
    }
}

TEST(DistrictDisaggregation, AStopInTheSearchWritesNothing) {
    DistrictProject p(6, 3);
    int calls = 0;
    p.host.onProcessMessages = [&] {
        const bool searching = !p.host.statusTexts.empty() && p.host.statusTexts.back().rfind("Objective: ", 0) == 0;
        if (searching && ++calls == 3) p.ctx.StopRun();
    };
    RefineTripTable(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt"));
    EXPECT_FALSE(p.Exists(p.project(), "AddRTrips.txt.part"));
    EXPECT_FALSE(p.Exists(p.reports(), "ODFactors.txt"));
    EXPECT_NE(p.host.historyLines.back().rfind("End refinement ", 0), 0u);
}

}  // namespace
}  // namespace kez
