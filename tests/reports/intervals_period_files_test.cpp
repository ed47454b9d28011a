// The period files of a whole time-interval run (the Town in four 15-minute
// intervals, examples/intervals, report intervals 2..4, three passes): the averaged
// trip table and the trips by zone of the extra modes, each the sum of its report
// intervals' files, and the mode reports labelled with the numbers of the tables
// they show. Files of the planner's named like a mode stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/tables/od_rows.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

constexpr const char* kPlannersFile = "a planner's own notes\r\n";

class IntervalsPeriodFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<fixture::IntervalsProjectRun>(2);
        // Files named as the modes are named, beside the mode reports: a merge that
        // looks for them must not touch them.
        for (const char* name : {"Walk.txt", "Shared ride.txt"}) fixture::WriteFile(run_->reports + name, kPlannersFile);
        RunProject(run_->ctx);
    }
    static void TearDownTestSuite() { run_.reset(); }

    void SetUp() override {
        const auto& boxes = run_->host.messageBoxes;
        ASSERT_FALSE(run_->ctx.Stopped()) << (boxes.empty() ? "" : boxes.back().text);
        ASSERT_EQ(run_->ctx.params.ReportIntervalBegin, 2);
        ASSERT_EQ(run_->ctx.params.ReportIntervalEnd, 4);
    }

    static int Zones() { return run_->ctx.model.network.ZoneCount; }

    // Every value of an OD-row table of the reports folder, [row][column] from 1.
    static std::vector<std::vector<double>> Table(const std::string& name) {
        const int zones = Zones();
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(zones) + 1,
                                              std::vector<double>(static_cast<std::size_t>(zones) + 1, 0.0));
        ODRowFile f;
        f.OpenReadOnly(run_->reports + name);
        EXPECT_EQ(f.SizeInBytes(), TableRecordsFor(zones) * kRecordBytes) << name;
        for (int r = 1; r <= zones; ++r) {
            f.ReadRow(rows[static_cast<std::size_t>(r)], r, RecordsPerRowFor(zones), zones);
        }
        return rows;
    }

    // A labelled trips-by-zone report: its lines, and per zone its label and three numbers.
    struct TripsReport {
        std::vector<std::string> lines;
        std::vector<std::string> labels;
        std::vector<std::vector<double>> values;
    };
    static TripsReport Trips(const std::string& name) {
        TripsReport t;
        std::istringstream in(run_->Report(name));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            t.lines.push_back(line);
        }
        for (std::size_t i = 4; i < t.lines.size(); ++i) {
            t.labels.push_back(t.lines[i].substr(0, 30));
            std::istringstream fields(t.lines[i].size() > 30 ? t.lines[i].substr(30) : std::string());
            std::vector<double> v;
            for (double x; fields >> x;) v.push_back(x);
            t.values.push_back(v);
        }
        return t;
    }

    static std::unique_ptr<fixture::IntervalsProjectRun> run_;
};

std::unique_ptr<fixture::IntervalsProjectRun> IntervalsPeriodFiles::run_;

TEST_F(IntervalsPeriodFiles, ThePeriodTableIsTheSumOfTheReportIntervalsAveragedTables) {
    ASSERT_TRUE(fixture::FileExists(run_->reports + "Table.bin"));
    const auto period = Table("Table.bin");
    std::vector<std::vector<std::vector<double>>> intervals;
    for (int k = 2; k <= 4; ++k) intervals.push_back(Table("Table" + std::to_string(k) + ".bin"));
    double total = 0;
    for (int i = 1; i <= Zones(); ++i) {
        for (int j = 1; j <= Zones(); ++j) {
            const auto r = static_cast<std::size_t>(i), c = static_cast<std::size_t>(j);
            const double sum = intervals[0][r][c] + intervals[1][r][c] + intervals[2][r][c];
            // Single precision, rounded after each addition.
            EXPECT_NEAR(period[r][c], sum, 1e-6 * std::max(1.0, sum)) << i << " " << j;
            total += period[r][c];
        }
    }
    EXPECT_GT(total, 0);
    EXPECT_FALSE(fixture::FileExists(run_->reports + "worktable.bin"));
}

struct ModeFiles {
    const char* name;   // ModeNames entry
    const char* label;  // the stem of its trips by zone
    const char* table;  // its trip table's stem
};
constexpr ModeFiles kModes[] = {{"Walk", "WalkTrip", "TrdMdTrp"}, {"Shared ride", "Shared rideTrip", "FourthMdTrp"}};

// Every interval's trips by zone of a mode are labelled with the numbers of the
// mode's trip table; the period's are the sums of the report intervals'; and the
// period merge leaves a planner's files named as the modes are named alone.
TEST_F(IntervalsPeriodFiles, ModeReportsLabelledAndSummedForThePeriod) {
    for (const ModeFiles& m : kModes) {
        for (int k = 1; k <= 4; ++k) {
            const std::string name = m.label + std::to_string(k) + ".txt";
            SCOPED_TRACE(name);
            const TripsReport report = Trips(name);
            ASSERT_EQ(report.lines.size(), 4u + static_cast<std::size_t>(Zones()));
            EXPECT_EQ(report.lines[0], std::string(m.name) + " TRIPS BY ZONE");
            EXPECT_EQ(report.lines[2], std::string(30, ' ') + "     Leaving    Entering   IntraZonal");
            // Leaving and entering without the intrazonal trips, then those, from the table.
            const auto table = Table(m.table + std::to_string(k) + ".bin");
            double trips = 0;
            for (int z = 1; z <= Zones(); ++z) {
                const auto u = static_cast<std::size_t>(z);
                double leaving = 0, entering = 0;
                for (int o = 1; o <= Zones(); ++o) {
                    const auto v = static_cast<std::size_t>(o);
                    if (v == u) continue;
                    leaving += table[u][v];
                    entering += table[v][u];
                }
                const std::vector<double>& line = report.values[u - 1];
                ASSERT_EQ(line.size(), 3u) << z;
                EXPECT_NEAR(line[0], leaving, 0.051) << z;
                EXPECT_NEAR(line[1], entering, 0.051) << z;
                EXPECT_NEAR(line[2], table[u][u], 0.051) << z;
                EXPECT_NE(report.labels[u - 1].find_first_not_of(' '), std::string::npos) << z;
                trips += leaving + table[u][u];
            }
            if (k > 1) {
                EXPECT_GT(trips, 0);
            }
        }
    }
    for (const ModeFiles& m : kModes) {
        const std::string period = std::string(m.label) + ".txt";
        SCOPED_TRACE(period);
        ASSERT_TRUE(fixture::FileExists(run_->reports + period));
        const TripsReport sum = Trips(period);
        const TripsReport first = Trips(m.label + std::string("1.txt"));
        ASSERT_EQ(sum.lines.size(), first.lines.size());
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sum.lines[i], first.lines[i]);
        EXPECT_EQ(sum.labels, first.labels);
        std::vector<TripsReport> intervals;
        for (int k = 2; k <= 4; ++k) intervals.push_back(Trips(m.label + std::to_string(k) + ".txt"));
        for (std::size_t z = 0; z < sum.values.size(); ++z) {
            ASSERT_EQ(sum.values[z].size(), 3u);
            for (std::size_t j = 0; j < 3; ++j) {
                double expected = 0;
                for (const TripsReport& interval : intervals) expected += interval.values[z][j];
                EXPECT_NEAR(sum.values[z][j], expected, 1e-6 * std::max(1.0, expected)) << z << " " << j;
            }
        }
    }
    for (const char* name : {"Walk.txt", "Shared ride.txt"}) EXPECT_EQ(run_->Report(name), kPlannersFile) << name;
}

}  // namespace
}  // namespace kez
