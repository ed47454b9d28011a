// Distribution in whole runs of the sample project: the trip totals of
// "LengthDs.txt" are the balanced productions times the period's hour factors,
// the History's trip times are filled, the shared rides and walks fill their
// mode tables, and the trip table, distances and report are the same whatever
// the number of path threads that made the skims.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

struct SampleRun : fixture::SampleProjectRun {
    explicit SampleRun(int maxThreads) : SampleProjectRun(maxThreads) {
        ctx.params.LabelFiles = 'N';  // the reports read below in their plain layouts
        RunProject(ctx);
    }

    // The numbers of line `k` (0 direct, 1 reverse) of the vehicle trip totals of
    // "LengthDs.txt" (unlabelled: each starts with 9999).
    std::vector<double> TotalsLine(int k) const {
        std::istringstream in(Read("LengthDs.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("   9999", 0) != 0 || k-- > 0) continue;
            std::istringstream fields(line.substr(7));
            std::vector<double> values;
            for (double x; fields >> x;) values.push_back(x);
            return values;
        }
        return {};
    }
    // Column `purpose` (1..8) of "PsAndAs.txt" summed over the zones.
    double Productions(int purpose) const {
        std::istringstream in(Read("PsAndAs.txt"));
        double total = 0;
        for (std::string line; std::getline(in, line);) {
            total += std::stod(line.substr(static_cast<std::size_t>(purpose - 1) * 10, 10));
        }
        return total;
    }
};

TEST(SampleDistribution, VehicleTripTotalsAreTheProductionsTimesThePeriodFactors) {
    SampleRun run(1);
    ASSERT_FALSE(run.ctx.Stopped()) << run.host.messageBoxes.size();
    const std::vector<double> direct = run.TotalsLine(0);
    const std::vector<double> reverse = run.TotalsLine(1);
    ASSERT_EQ(direct.size(), 8u);
    ASSERT_EQ(reverse.size(), 8u);
    // Hour 7 of "HRATES4.TXT" (occupancy 1): purposes 1, 2 and 4.
    const double directRate[] = {0, 20, 5, 0, 2}, reverseRate[] = {0, 1, 0, 0, 2};
    for (int p : {1, 2, 4}) {
        const double productions = run.Productions(p);
        ASSERT_GT(productions, 0) << p;
        EXPECT_NEAR(direct[static_cast<std::size_t>(p - 1)], productions * directRate[p] / 100, 0.1) << p;
        EXPECT_NEAR(reverse[static_cast<std::size_t>(p - 1)], productions * reverseRate[p] / 100, 0.1) << p;
    }
    bool timesLine = false;
    for (const std::string& line : run.host.historyLines) {
        if (line.rfind("HBW: ", 0) == 0) timesLine = line.find("HBW: Undone") == std::string::npos;
    }
    EXPECT_TRUE(timesLine);
}

TEST(SampleDistribution, SharedRidesFillTheirModeTableWithAPlausibleShare) {
    SampleRun run(1);
    ASSERT_FALSE(run.ctx.Stopped());
    // The mode table: rows of 4-byte reals, zeros after each row's last zone.
    const std::string table = run.Read("FourthMdTrp.bin");
    ASSERT_FALSE(table.empty());
    ASSERT_EQ(table.size() % sizeof(float), 0u);
    double shared = 0;
    for (std::size_t k = 0; k < table.size(); k += sizeof(float)) {
        float v;
        std::memcpy(&v, table.data() + k, sizeof v);
        ASSERT_GE(v, 0.0f) << k;
        shared += v;
    }
    double all = 0;
    for (int k = 0; k <= 1; ++k) {
        for (const double total : run.TotalsLine(k)) all += total;
    }
    ASSERT_GT(all, 0);
    // Between one trip in ten and one in three goes by shared ride.
    EXPECT_GT(shared / all, 0.10);
    EXPECT_LT(shared / all, 0.33);
}

TEST(SampleDistribution, HomeBasedNonWorkTripsWalkBetweenTheGridCellsOnly) {
    SampleRun run(1);
    ASSERT_FALSE(run.ctx.Stopped());
    // The walks' table: one 240-byte record (60 reals) a zone; the 16 grid cells
    // are zones 1..16, the edge zones and gates (17..28) have no walking times.
    const std::string table = run.Read("TrdMdTrp.bin");
    constexpr int kZones = 28, kCells = 16, kRecord = 60;
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kZones * kRecord) * sizeof(float));
    double cells = 0, elsewhere = 0;
    for (int i = 1; i <= kZones; ++i) {
        for (int j = 1; j <= kZones; ++j) {
            float v;
            std::memcpy(&v, table.data() + (static_cast<std::size_t>((i - 1) * kRecord + j - 1)) * sizeof v, sizeof v);
            ASSERT_GE(v, 0.0f) << i << " " << j;
            (i <= kCells && j <= kCells ? cells : elsewhere) += v;
        }
    }
    EXPECT_EQ(elsewhere, 0.0);
    // Walks are HBNW trips: a plausible share of them, between one in twenty and one in three.
    const double hbnw = run.TotalsLine(0)[1] + run.TotalsLine(1)[1];
    ASSERT_GT(hbnw, 0);
    EXPECT_GT(cells / hbnw, 0.05);
    EXPECT_LT(cells / hbnw, 0.33);
    // Their trip ends carry the mode's name.
    EXPECT_FALSE(run.Read("WalkTrip.txt").empty());
}

TEST(SampleDistribution, OutputsDoNotDependOnThePathThreads) {
    SampleRun one(1);
    ASSERT_FALSE(one.ctx.Stopped());
    for (const char* name : {"Distance.txt", "LengthDs.txt", "AutoTrip.tmp"}) ASSERT_FALSE(one.Read(name).empty()) << name;
    for (const int threads : {2, 8}) {
        SampleRun other(threads);
        for (const char* name : {"Distance.txt", "LengthDs.txt", "PsAndAs.txt"}) {
            EXPECT_EQ(other.Read(name), one.Read(name)) << name << " with " << threads << " threads";
        }
        EXPECT_EQ(other.Read("AutoTrip.tmp"), one.Read("AutoTrip.tmp")) << threads;
    }
}

}  // namespace
}  // namespace kez
