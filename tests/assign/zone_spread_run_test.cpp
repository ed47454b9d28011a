// The Town with its zones spread over their loading nodes (`ZoneSpread` 'Y'), as a
// single period and in four 15-minute intervals (examples/intervals), each through
// averaged passes: every zone, the edge zones and the gates included, has loading
// nodes whose shares make up the zone, each averaging blends the loading-node
// volumes of its own interval ("WorkSprd" and "SprdVols" with the interval number)
// and leaves the others alone, and the run ends "Done".
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/project_paths.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// A loading-node volume file: per line the node and its trips produced, attracted
// and kept inside, in file order.
struct SpreadLine {
    int node = 0;
    double values[3] = {};
};

std::vector<SpreadLine> ParseSpread(const std::string& text) {
    std::vector<SpreadLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        std::istringstream fields(line);
        SpreadLine s;
        fields >> s.node >> s.values[0] >> s.values[1] >> s.values[2];
        EXPECT_FALSE(fields.fail()) << line;
        lines.push_back(s);
    }
    return lines;
}

// The loading-node shares of "ZoneSplit.tmp": zone -> (node, share) in file order.
std::map<int, std::vector<std::pair<int, double>>> ParseZoneSplit(const std::string& text) {
    std::map<int, std::vector<std::pair<int, double>>> zones;
    std::istringstream in(text);
    int zone = 0, count = 0;
    while (in >> zone >> count) {
        auto& nodes = zones[zone];
        for (int i = 0; i < count; ++i) {
            int node = 0;
            double share = 0, pixels = 0;
            long long longitude = 0, latitude = 0;
            in >> node >> share >> pixels >> longitude >> latitude;
            nodes.emplace_back(node, share);
        }
    }
    return zones;
}

struct SpreadCase {
    const char* name;
    bool intervals;
    int passes;  // EquilibriumIter
    int averagings;  // passes after the first, times the intervals
};

class ZoneSpreadRun : public ::testing::TestWithParam<SpreadCase> {};

// Runs the case; every averaging is checked against the two files it blends: the
// pass's new loading-node volumes and the averaged state of the earlier passes.
template <typename Run>
void RunWithAveragingCheck(Run& run, const SpreadCase& c, int& checked) {
    Context& ctx = run.ctx;
    ctx.params.ZoneSpread = 'Y';
    ctx.params.EquilibriumIter = c.passes;
    ctx.params.Intermediate = 'Y';  // keeps "ZoneSplit.tmp"
    const int intervals = c.intervals ? 4 : 1;
    auto name = [&](const std::string& stem, int k) {
        return run.reports + (c.intervals ? stem + std::to_string(k) + ".txt" : stem + ".txt");
    };
    const auto average = ctx.steps->AverageVolumes;
    ctx.steps->AverageVolumes = [&, average](Context& inner, int interval) {
        const int k = c.intervals ? interval : 1;
        std::vector<std::string> before(static_cast<std::size_t>(intervals) + 1);
        for (int j = 1; j <= intervals; ++j) {
            before[static_cast<std::size_t>(j)] = fixture::ReadFile(name("SprdVols", j));
        }
        const std::vector<SpreadLine> work = ParseSpread(fixture::ReadFile(name("WorkSprd", k)));
        const std::vector<SpreadLine> fresh = ParseSpread(before[static_cast<std::size_t>(k)]);
        const std::size_t history = run.host.historyLines.size();
        average(inner, interval);
        if (inner.Stopped()) return;
        SCOPED_TRACE("interval " + std::to_string(k));
        ++checked;
        // The weight of this averaging, from its History line.
        double w = 0;
        for (std::size_t i = history; i < run.host.historyLines.size(); ++i) {
            const std::string& line = run.host.historyLines[i];
            if (line.rfind("Weight: ", 0) == 0) w = std::stod(line.substr(8));
        }
        ASSERT_GT(w, 0.0);
        // x_old + w (x_new - x_old), line by line until the work file ends.
        const std::vector<SpreadLine> averaged = ParseSpread(fixture::ReadFile(name("SprdVols", k)));
        ASSERT_FALSE(work.empty());
        ASSERT_EQ(averaged.size(), work.size());
        for (std::size_t i = 0; i < work.size(); ++i) {
            EXPECT_EQ(averaged[i].node, fresh[i].node);
            for (int v = 0; v < 3; ++v) {
                const double expected = work[i].values[v] + w * (fresh[i].values[v] - work[i].values[v]);
                EXPECT_NEAR(averaged[i].values[v], expected, 1e-6 * (1 + std::abs(expected)))
                    << "node " << fresh[i].node << " value " << v + 1;
            }
        }
        EXPECT_FALSE(inner.files.Exists(name("WorkSprd", k)));
        // The other intervals' files are theirs to average.
        for (int j = 1; j <= intervals; ++j) {
            if (j != k) {
                EXPECT_EQ(fixture::ReadFile(name("SprdVols", j)), before[static_cast<std::size_t>(j)]) << j;
            }
        }
    };
    RunProject(ctx);
}

TEST_P(ZoneSpreadRun, EveryZoneLoadsAtItsNodesAndEachIntervalAveragesItsOwnVolumes) {
    const SpreadCase& c = GetParam();
    int checked = 0;
    std::unique_ptr<fixture::SampleProjectRun> single;
    std::unique_ptr<fixture::IntervalsProjectRun> intervals;
    Context* ctx = nullptr;
    const RecordingHost* host = nullptr;
    if (c.intervals) {
        intervals = std::make_unique<fixture::IntervalsProjectRun>(2);
        RunWithAveragingCheck(*intervals, c, checked);
        ctx = &intervals->ctx;
        host = &intervals->host;
    } else {
        single = std::make_unique<fixture::SampleProjectRun>(2);
        RunWithAveragingCheck(*single, c, checked);
        ctx = &single->ctx;
        host = &single->host;
    }

    EXPECT_FALSE(ctx->Stopped());
    // Zone spreading writes no select-link pair matrix: the sample's automatic
    // conversions of it (after "Done") are passed over with one History line, and
    // nothing complains.
    EXPECT_TRUE(host->messageBoxes.empty());
    std::size_t last = host->historyLines.size();
    while (last > 0 && host->historyLines[last - 1].rfind("Automatic conversions passed over ", 0) == 0 &&
           host->historyLines[last - 1].find("SelMatrix") != std::string::npos) {
        --last;
    }
    ASSERT_GT(last, 0u);
    EXPECT_EQ(host->historyLines[last - 1].rfind("Done", 0), 0u) << host->historyLines[last - 1];
    EXPECT_EQ(checked, c.averagings);

    // Every zone (16 cells, 8 edge zones, 4 gates) has loading nodes, its shares
    // make up the whole zone, and Elm Court, which only string links reach, is none.
    const auto zones = ParseZoneSplit(fixture::ReadFile(TemporaryPath(*ctx, "ZoneSplit.tmp")));
    ASSERT_EQ(zones.size(), 28u);
    for (const auto& [zone, nodes] : zones) {
        SCOPED_TRACE("zone " + std::to_string(zone));
        ASSERT_FALSE(nodes.empty());
        double sum = 0;
        for (const auto& [node, share] : nodes) {
            EXPECT_NE(node, 59);
            sum += share;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Town, ZoneSpreadRun,
                         ::testing::Values(SpreadCase{"SinglePeriodTwoPasses", false, 1, 1},
                                           SpreadCase{"FourIntervalsThreePasses", true, 2, 8}),
                         [](const ::testing::TestParamInfo<SpreadCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kez
