// Counts from observed link times: the fit of volume over time across the 81
// perturbed loadings, the estimates at the observed times, the two-way and
// each-way rules, and what an unreadable sample network leaves behind.
#include "refine/inputs/link_time_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "model/context.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Network;
using fixture::Project;

// The times of the samples: 1, 2, 3 in turn (sample 0, the free-flow loading, 0.5).
double SampleTime(int k) { return k == 0 ? 0.5 : 1.0 + (k - 1) % 3; }
// Residuals orthogonal to 1 and to the times: +1, -2, +1 in every block of three.
double Residual(int k) { return (k - 1) % 3 == 1 ? -2.0 : 1.0; }

using Volumes = std::function<double(double time, int k)>;

struct Direction {
    char flag = 0;         // 'b', 'e' or 0 (no line in "Bidirect.tmp")
    double reference = 0;
    double observed = 0;   // 0: no line in "GrdTime1.tmp"
    Volumes volume;
};

// The small network read at this pass; its two-way link 3 carries times (values
// 3 and 4) and volumes (the last two values) of each sample.
struct TimesProject {
    TimesProject() {
        net = fixture::SmallNetwork("Vux 1.09");
        p.Read(net);
        EXPECT_FALSE(p.ctx.Stopped()) << p.LastBox();
        p.ctx.params.minRSquare = 0.2;
    }
    void Samples(const Direction& ab, const Direction& ba, int interval = 0) {
        for (int k = 0; k <= 81; ++k) {
            Network copy = net;
            std::vector<std::string>& v = copy.links[2].values;
            const double t = SampleTime(k);
            v[2] = fixture::Num(t);
            v[3] = fixture::Num(t);
            v[8] = fixture::Num(ab.volume ? ab.volume(t, k) : 0);
            v[9] = fixture::Num(ba.volume ? ba.volume(t, k) : 0);
            std::string name = k == 0 ? "OutputFreeFlow" : "Output" + std::to_string(k) + "Perturb";
            if (interval > 0) name += std::to_string(interval);
            std::ofstream(p.folder + name + ".dta", std::ios::binary) << copy.Text();
        }
        std::string flags, times;
        const Direction* d[2] = {&ab, &ba};
        for (int dir = 0; dir < 2; ++dir) {
            if (d[dir]->flag != 0) {
                flags += "3 " + std::to_string(dir) + " " + fixture::Num(d[dir]->reference) + " " + d[dir]->flag + "\r\n";
            }
            if (d[dir]->observed > 0) times += "3 " + std::to_string(dir) + " " + fixture::Num(d[dir]->observed) + "\r\n";
        }
        std::ofstream(p.folder + "Bidirect.tmp", std::ios::binary) << flags;
        std::ofstream(p.folder + "GrdTime" + std::to_string(interval == 0 ? 1 : interval) + ".tmp", std::ios::binary)
            << times;
    }
    // The estimates of "GrdCountA<n>.tmp" by direction of link 3.
    std::map<int, double> Estimates(int n = 1) const {
        std::istringstream in(p.FileText("GrdCountA" + std::to_string(n) + ".tmp"));
        std::map<int, double> e;
        int link = 0, dir = 0;
        double value = 0;
        std::string d;
        while (in >> link >> dir >> value >> d) {
            EXPECT_EQ(link, 3);
            EXPECT_EQ(d, "D");
            e[dir] = value;
        }
        return e;
    }
    // The fit lines of "volumetime.tmp" (seven fields: direction, link, R^2, c0, c1, e) by direction.
    std::map<int, std::vector<double>> Fits() const {
        std::istringstream in(p.FileText("volumetime.tmp"));
        std::map<int, std::vector<double>> fits;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::vector<double> v;
            for (std::string f; std::getline(fields, f, '\t');) v.push_back(std::stod(f));
            if (v.size() == 6) fits[static_cast<int>(v[0])] = v;
        }
        return fits;
    }
    std::string HistoryLine(const std::string& head) const {
        for (const std::string& line : p.host.historyLines) {
            if (line.rfind(head, 0) == 0) return line.substr(head.size());
        }
        return "(none)";
    }
    Project p;
    Network net;
};

const Volumes kLine = [](double t, int) { return 100 + 20 * t; };

TEST(CountsFromTimes, StraightLineIsFoundAndReadAtTheObservedTime) {
    TimesProject w;
    w.Samples({'e', 70, 2.5, kLine}, {'e', 80, 1.5, kLine});
    SynthesizeCountsFromTimes(w.p.ctx, 0);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    const auto fits = w.Fits();
    ASSERT_EQ(fits.size(), 2u);
    for (const auto& [dir, fit] : fits) {
        EXPECT_EQ(fit[1], 3);
        EXPECT_NEAR(fit[2], 1.0, 1e-9) << dir;  // R^2
        EXPECT_NEAR(fit[3], 100, 1e-4) << dir;  // c0
        EXPECT_NEAR(fit[4], 20, 1e-4) << dir;   // c1
        EXPECT_EQ(fit[5], 1) << dir;            // the time exponent
    }
    const auto e = w.Estimates();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e.at(0), 150, 1e-3);
    EXPECT_NEAR(e.at(1), 130, 1e-3);
    EXPECT_EQ(w.HistoryLine("Bypassed direction splits: "), "0/2");
    // Per direction a time line and a volume line of the 82 samples; sample 0's volume 0.
    const std::string text = w.p.FileText("volumetime.tmp");
    std::istringstream in(text);
    int points = 0;
    for (std::string line; std::getline(in, line);) {
        if (std::count(line.begin(), line.end(), '\t') == 83) ++points;
    }
    EXPECT_EQ(points, 4);
    EXPECT_NE(text.find("0\t3\t 5.00000000000000E-0001\t 1.00000000000000E+0000"), std::string::npos);
    EXPECT_NE(text.find("0\t3\t 0.00000000000000E+0000\t 1.20000000000000E+0002"), std::string::npos);
}

TEST(CountsFromTimes, EdgeCases) {
    // Noise orthogonal to the line, sized so that the fit's R^2 is 0.15:
    // R^2 = 1 - SSE (n - 1)^2 / (n^2 SST) with SSE = 162 E^2 and SST = 54 x 20^2 + SSE.
    const double q = (80.0 / 81) * (80.0 / 81);
    const double E = std::sqrt(0.85 * 54 * 400 / (162 * (q - 0.85)));
    const Volumes noisy = [E](double t, int k) { return 100 + 20 * t + E * Residual(k); };
    const Volumes falling = [](double t, int) { return 500 - 20 * t; };
    const Volumes zero = [](double, int) { return 0.0; };
    const Volumes constant = [](double, int) { return 50.0; };
    const Volumes high = [](double t, int) { return 100 + 80 * t; };  // 300 at 2.5
    const Volumes low = [](double t, int) { return 50 + 20 * t; };    // 100 at 2.5
    struct Case {
        const char* name;
        Direction ab, ba;
        std::vector<int> fitted;  // directions with a fit line
        double eAB, eBA;          // the estimates written (both 0: no line)
        const char* bypassed;
    };
    const std::vector<Case> cases = {
        {"R^2 0.15 is bypassed", {'e', 70, 2.5, noisy}, {'e', 80, 2.5, kLine}, {0, 1}, 70, 150, "1/2"},
        {"a falling slope is rejected", {'e', 70, 2.5, falling}, {'e', 80, 2.5, kLine}, {0, 1}, 70, 150, "1/2"},
        {"two-way estimates split the references", {'b', 500, 2.5, high}, {'b', 300, 2.5, low}, {0, 1}, 600, 200,
         "0/2"},
        {"two-way without a B->A estimate keeps the references", {'b', 500, 2.5, high}, {'b', 300, 2.5, zero}, {0}, 500,
         300, "1/2"},
        {"all sample volumes 0: no fit", {'e', 70, 2.5, zero}, {'e', 80, 2.5, kLine}, {1}, 70, 150, "1/2"},
        {"all sample volumes equal: no fit", {'e', 70, 2.5, constant}, {'e', 80, 2.5, kLine}, {1}, 70, 150, "1/2"},
        // No observed time B->A: one candidate; the direction keeps its reference.
        {"no observed time", {'e', 70, 2.5, kLine}, {'e', 80, 0, kLine}, {0}, 150, 80, "0/1"},
        // A direction estimate without a positive partner writes no line.
        {"one-way flag only", {'e', 70, 2.5, kLine}, {0, 0, 0, kLine}, {0}, 0, 0, "0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimesProject w;
        w.Samples(c.ab, c.ba);
        SynthesizeCountsFromTimes(w.p.ctx, 0);
        ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
        const auto fits = w.Fits();
        std::vector<int> fitted;
        for (const auto& [dir, fit] : fits) fitted.push_back(dir);
        EXPECT_EQ(fitted, c.fitted);
        if (std::string(c.name).rfind("R^2", 0) == 0) {
            ASSERT_EQ(fits.count(0), 1u);
            EXPECT_NEAR(fits.at(0)[2], 0.15, 1e-6);
            EXPECT_NEAR(fits.at(0)[4], 20, 1e-4);
        }
        const auto e = w.Estimates();
        if (c.eAB == 0 && c.eBA == 0) {
            EXPECT_TRUE(e.empty());
        } else {
            ASSERT_EQ(e.size(), 2u);
            EXPECT_NEAR(e.at(0), c.eAB, 1e-3);
            EXPECT_NEAR(e.at(1), c.eBA, 1e-3);
        }
        EXPECT_EQ(w.HistoryLine("Bypassed direction splits: "), c.bypassed);
    }
}

TEST(CountsFromTimes, PerIntervalFilesAndTheChangeOfALaterPass) {
    TimesProject w;
    w.Samples({'e', 70, 2.5, kLine}, {'e', 80, 1.5, kLine}, 2);
    // A later pass: the link volumes of "Output2.dta" and "Working2.dta" differ on link 3 by 3 and 4.
    Network output = w.net, working = w.net;
    output.links[2].values[8] = "10", output.links[2].values[9] = "20";
    working.links[2].values[8] = "13", working.links[2].values[9] = "24";
    std::ofstream(w.p.folder + "Output2.dta", std::ios::binary) << output.Text();
    std::ofstream(w.p.folder + "Working2.dta", std::ios::binary) << working.Text();
    w.p.ctx.params.EquilibriumIter = 3;
    w.p.ctx.run.RemainingPasses = 1;
    SynthesizeCountsFromTimes(w.p.ctx, 2);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    EXPECT_EQ(w.Estimates(2).size(), 2u);
    EXPECT_FALSE(w.p.Has("GrdCountA1.tmp"));
    // Links 1 and 6 are connectors (two directions), 2 and 5 one-way, 3, 4 and 7 two-way: 12 directions.
    EXPECT_NEAR(std::stod(w.HistoryLine("RMS change from previous iteration: ")), std::sqrt(25.0 / 12), 1e-8);
}

// A time that is not a number leaves the direction unfitted, like a volume that
// never changes.
TEST(CountsFromTimes, AFitThatCannotBeMadeLeavesTheDirectionUnfitted) {
    std::vector<double> x, y;
    for (int k = 1; k <= 81; ++k) {
        x.push_back(SampleTime(k));
        y.push_back(kLine(SampleTime(k), k));
    }
    ASSERT_TRUE(FitVolumeOnTime(x, y).fitted);
    std::vector<double> notANumber = x;
    notANumber[40] = std::nan("");
    EXPECT_FALSE(FitVolumeOnTime(notANumber, y).fitted);
    EXPECT_FALSE(FitVolumeOnTime(x, std::vector<double>(81, 50.0)).fitted);
}

// The fit is the least-squares line whatever the size of its intercept: times
// that hardly move under large volumes give intercepts of many thousands.
TEST(CountsFromTimes, FitsAreTheLeastSquaresLine) {
    // Points exactly on a line: the line itself, R^2 1.
    struct Line {
        double c0, c1, t0, dt;  // y = c0 + c1 t at t = t0 + dt (k mod 7) for k = 1..81
    };
    const std::vector<Line> lines = {
        {100, 20, 1, 1},
        {-2000, 1500, 2.0, 0.01},
        {-130000, 60000, 2.2, 0.002},
        {5000, 3, 0.3, 40},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.c0);
        std::vector<double> x, y;
        for (int k = 1; k <= 81; ++k) {
            x.push_back(l.t0 + l.dt * (k % 7));
            y.push_back(l.c0 + l.c1 * x.back());
        }
        const VolumeTimeFit fit = FitVolumeOnTime(x, y);
        ASSERT_TRUE(fit.fitted);
        EXPECT_NEAR(fit.c0, l.c0, 1e-6 * std::max(1.0, std::abs(l.c0)));
        EXPECT_NEAR(fit.c1, l.c1, 1e-6 * std::abs(l.c1));
        EXPECT_NEAR(fit.r2, 1.0, 1e-9);
    }
    // Scattered points: the solution of the normal equations in raw sums
    //   n c0 + Sx c1 = Sy,  Sx c0 + Sxx c1 = Sxy
    // and R^2 from the mean squared residual.
    std::vector<double> x, y;
    for (int k = 1; k <= 81; ++k) {
        x.push_back(2.0 + 0.013 * ((k * 37) % 23));
        y.push_back(-40000 + 21000 * x.back() + 150 * std::sin(k * 1.7) + 90 * ((k * 11) % 5));
    }
    long double n = 81, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sx += x[k], sy += y[k], sxx += x[k] * static_cast<long double>(x[k]), sxy += x[k] * static_cast<long double>(y[k]);
    }
    const long double det = n * sxx - sx * sx;
    const double c1 = static_cast<double>((n * sxy - sx * sy) / det);
    const double c0 = static_cast<double>((sy * sxx - sx * sxy) / det);
    double sse = 0, sst = 0;
    const double mean = static_cast<double>(sy / n);
    for (std::size_t k = 0; k < x.size(); ++k) {
        sse += (y[k] - c0 - c1 * x[k]) * (y[k] - c0 - c1 * x[k]);
        sst += (y[k] - mean) * (y[k] - mean);
    }
    const double variance = sst / 80, rms2 = sse / 81;
    const VolumeTimeFit fit = FitVolumeOnTime(x, y);
    ASSERT_TRUE(fit.fitted);
    EXPECT_NEAR(fit.c0, c0, 1e-6 * std::abs(c0));
    EXPECT_NEAR(fit.c1, c1, 1e-6 * std::abs(c1));
    EXPECT_NEAR(fit.r2, (variance - rms2 * 80 / 81) / variance, 1e-9);
    EXPECT_GT(fit.r2, 0.2);
    EXPECT_LT(fit.r2, 0.999);
    // Every time the same: no slope can be found.
    EXPECT_FALSE(FitVolumeOnTime(std::vector<double>(81, 2.0), y).fitted);
}

// Through the whole routine: a direction whose line has a large negative
// intercept is estimated, not bypassed.
TEST(CountsFromTimes, ALargeInterceptIsEstimated) {
    TimesProject w;
    const Volumes steep = [](double t, int) { return -5000 + 2600 * t; };  // 1500 at 2.5
    w.Samples({'e', 70, 2.5, steep}, {'e', 80, 1.5, kLine});
    SynthesizeCountsFromTimes(w.p.ctx, 0);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    const auto fits = w.Fits();
    ASSERT_EQ(fits.count(0), 1u);
    EXPECT_NEAR(fits.at(0)[3], -5000, 1e-6);
    EXPECT_NEAR(fits.at(0)[4], 2600, 1e-6);
    const auto e = w.Estimates();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e.at(0), 1500, 1e-6);
    EXPECT_EQ(w.HistoryLine("Bypassed direction splits: "), "0/2");
}

// A sample network, or on a later pass a volume network, that cannot be read.
TEST(CountsFromTimes, AnUnreadableNetworkWritesNothing) {
    for (const char* missing : {"Output40Perturb.dta", "OutputFreeFlow.dta", "Working.dta"}) {
        SCOPED_TRACE(missing);
        TimesProject w;
        w.Samples({'e', 70, 2.5, kLine}, {'e', 80, 1.5, kLine});
        if (std::string(missing) == "Working.dta") {
            std::ofstream(w.p.folder + "Output.dta", std::ios::binary) << w.net.Text();
            w.p.ctx.params.EquilibriumIter = 2;
            w.p.ctx.run.RemainingPasses = 1;
        }
        std::remove((w.p.folder + missing).c_str());
        SynthesizeCountsFromTimes(w.p.ctx, 0);
        EXPECT_TRUE(w.p.ctx.Stopped());
        EXPECT_NE(w.p.LastBox().find(missing), std::string::npos) << w.p.LastBox();
        EXPECT_FALSE(w.p.Has("volumetime.tmp"));
        EXPECT_FALSE(w.p.Has("GrdCountA1.tmp"));
        EXPECT_EQ(w.HistoryLine("Bypassed direction splits: "), "(none)");
    }
}

}  // namespace
}  // namespace kez
