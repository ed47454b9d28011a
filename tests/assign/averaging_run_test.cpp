// The averaged outputs of three passes of the Town on eight processors do not depend
// on the number of threads, and the movement report shows the final averaged movements.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/network/network_lines.h"
#include "run/run_drivers.h"
#include "support/movement_files.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// The files the averaging rewrites, and the ones it must have written.
const char* const kAveraged[] = {"Output.dta",   "Select.txt",    "SelMatrix.txt", "SelVols.txt",    "SelZones.txt",
                                 "Select.dta",   "SelZones.dta",  "SelectT.dta",   "SelZonesT.dta",  "ClassVolsT.dta",
                                 "TurnMove.txt", "LinkVols.txt",  "Table.bin",     "Move1.tmp",      "Ground.tmp",
                                 "Movement.txt"};
const char* const kRequired[] = {"Output.dta", "Select.txt",     "SelMatrix.txt", "TurnMove.txt", "Table.bin",
                                 "Move1.tmp",  "Select.dta",     "ClassVolsT.dta", "Movement.txt"};

// Two passes with averaging on 1, 2 and 8 threads: the loaded networks, their
// copies and what the averaging reads of them are split among the workers by lines
// (the sample's texts give each of eight workers a stretch, not an even one), and
// every file is the same.
TEST(AveragingRun, AveragedOutputsDoNotDependOnTheThreads) {
    const std::string network = fixture::ReadFile(fixture::SampleFolder() + "Town.dta");
    ASSERT_GE(network.size(), 8 * kLeastLineBytes);
    std::map<std::string, std::string> first;
    std::vector<std::string> firstChanges;
    for (const int maxThreads : {1, 2, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        fixture::SampleProjectRun run(maxThreads);
        run.ctx.params.EquilibriumIter = 2;  // two averagings
        run.ctx.params.RMSChangeCriterion = 0;
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        std::map<std::string, std::string> files;
        for (const char* name : kAveraged) {
            // The work files in the temporary folder, the rest in the reports folder.
            const std::string path = (std::string(name).ends_with(".tmp") ? run.temp : run.reports) + name;
            if (fixture::FileExists(path)) files[name] = fixture::ReadFile(path);
        }
        for (const char* name : kRequired) EXPECT_EQ(files.count(name), 1u) << name;
        std::vector<std::string> changes;
        for (const std::string& line : run.host.historyLines) {
            if (line.rfind("RMS change", 0) == 0) changes.push_back(line);
        }
        EXPECT_EQ(changes.size(), 2u);
        if (first.empty()) {
            const std::string& output = files["Output.dta"];
            const auto lines = static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
            EXPECT_GE(lines, 8 * kLeastFormattedLines);
            EXPECT_NE(lines % 8, 0u);
            first = files;
            firstChanges = changes;
            continue;
        }
        for (const auto& [name, text] : first) EXPECT_TRUE(files[name] == text) << name;
        EXPECT_EQ(changes, firstChanges);
    }
}

TEST(AveragingRun, TheMovementReportShowsTheFinalAveragedMovements) {
    for (const char labels : {'Y', 'N'}) {
        SCOPED_TRACE(std::string("LabelFiles ") + labels);
        fixture::SampleProjectRun run(2);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        run.ctx.params.LabelFiles = labels;
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        ASSERT_TRUE(fixture::FileExists(run.reports + "Movement.txt"));
        const fixture::Movements averaged = fixture::WorkFileMovements(run.Work("Move1.tmp"));
        const fixture::Movements reported = fixture::ReportedMovements(run.Report("Movement.txt"));
        ASSERT_FALSE(averaged.empty());
        ASSERT_EQ(reported.size(), averaged.size());
        for (std::size_t i = 0; i < averaged.size(); ++i) {
            for (std::size_t m = 0; m < 3; ++m) EXPECT_NEAR(reported[i][m], averaged[i][m], 0.05 + 1e-9) << i;
        }
    }
}

}  // namespace
}  // namespace kez
