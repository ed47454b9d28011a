// Distribution in whole runs of the sample project: the trip totals of
// "LengthDs.txt" are the balanced productions times the period's hour factors,
// the History's trip times are filled, the shared rides and walks fill their
// mode tables, added person trips reach the tables of their purpose's modes, and the trip table, distances and report are the same whatever
// the number of path threads that made the skims.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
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
        std::istringstream in(Report("LengthDs.txt"));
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
        std::istringstream in(Report("PsAndAs.txt"));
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
    const std::string table = run.Report("FourthMdTrp.bin");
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
    const std::string table = run.Report("TrdMdTrp.bin");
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
    EXPECT_FALSE(run.Report("WalkTrip.txt").empty());
}

// The total of a table of 240-byte records of 4-byte reals (zeros after each row's last zone).
double TableTotal(const std::string& table) {
    double total = 0;
    for (std::size_t k = 0; k + sizeof(float) <= table.size(); k += sizeof(float)) {
        float v;
        std::memcpy(&v, table.data() + k, sizeof v);
        total += v;
    }
    return total;
}

// Added person trips ("AddPTrips.txt": ten HBW trips from Z1 to Z2) are split
// over the purpose's modes and reach their tables, also with the Town's extra
// modes. Every mode of the HBW nest (auto, shared ride, transit) travels in hour
// 7 at occupancy 1, so the tables together gain the ten trips times the hour's
// HBW rates (20 % leaving, 1 % returning); the walks (no HBW mode) gain nothing.
TEST(SampleDistribution, AddedPersonTripsReachTheModeTablesOfTheirPurpose) {
    const char* tables[] = {"AutoTrip.tmp", "FourthMdTrp.bin", "TranTrip.tmp", "TrdMdTrp.bin"};
    double before[4] = {}, after[4] = {};
    for (const bool added : {false, true}) {
        fixture::SampleProjectRun run(1);
        if (added) {
            run.ctx.params.GetPersonTrips = 'Y';
            std::string text = "Z1\r\nEND OF ROWS\r\nZ2\r\nEND OF COLUMNS\r\n10\r\n";
            for (int p = 1; p <= 8; ++p) text += "END OF TABLES\r\n";
            std::ofstream(run.folder + "AddPTrips.txt", std::ios::binary) << text;
        }
        RunProject(run.ctx);
        ASSERT_FALSE(run.ctx.Stopped()) << (run.host.messageBoxes.empty() ? "" : run.host.messageBoxes.back().text);
        for (std::size_t k = 0; k < 4; ++k) {
            // The work tables in the temporary folder, the mode tables in the reports folder.
            const std::string table = std::string(tables[k]).ends_with(".tmp") ? run.Work(tables[k]) : run.Report(tables[k]);
            ASSERT_FALSE(table.empty()) << tables[k];
            (added ? after : before)[k] = TableTotal(table);
        }
    }
    double gained = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_GT(after[k] - before[k], 0.0) << tables[k];
        gained += after[k] - before[k];
    }
    EXPECT_NEAR(gained, 10 * (0.20 + 0.01), 1e-4);
    EXPECT_EQ(after[3], before[3]);
}

TEST(SampleDistribution, OutputsDoNotDependOnThePathThreads) {
    SampleRun one(1);
    ASSERT_FALSE(one.ctx.Stopped());
    for (const char* name : {"Distance.txt", "LengthDs.txt"}) ASSERT_FALSE(one.Report(name).empty()) << name;
    ASSERT_FALSE(one.Work("AutoTrip.tmp").empty());
    for (const int threads : {2, 8}) {
        SampleRun other(threads);
        for (const char* name : {"Distance.txt", "LengthDs.txt", "PsAndAs.txt"}) {
            EXPECT_EQ(other.Report(name), one.Report(name)) << name << " with " << threads << " threads";
        }
        EXPECT_EQ(other.Work("AutoTrip.tmp"), one.Work("AutoTrip.tmp")) << threads;
    }
}

}  // namespace
}  // namespace kez
