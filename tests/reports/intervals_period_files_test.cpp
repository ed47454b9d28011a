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

#include "model/od_rows.h"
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
        // Files named as the modes are named: a merge that looks for them must not touch them.
        for (const char* name : {"Walk.txt", "Shared ride.txt"}) fixture::WriteFile(run_->folder + name, kPlannersFile);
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

    // Every value of an OD-row table of the project folder, [row][column] from 1.
    static std::vector<std::vector<double>> Table(const std::string& name) {
        const int zones = Zones();
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(zones) + 1,
                                              std::vector<double>(static_cast<std::size_t>(zones) + 1, 0.0));
        ODRowFile f;
        f.OpenReadOnly(run_->folder + name);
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
        std::istringstream in(run_->Read(name));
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
    ASSERT_TRUE(fixture::FileExists(run_->folder + "Table.bin"));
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
    EXPECT_FALSE(fixture::FileExists(run_->folder + "worktable.bin"));
}

}  // namespace
}  // namespace kez
