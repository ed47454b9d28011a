// The averaged outputs of three passes of the Town on eight processors do not depend
// on the number of threads, and the movement report shows the final averaged movements.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run/run_drivers.h"
#include "support/movement_files.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// The files the averaging rewrites, and the ones it must have written.
const char* const kAveraged[] = {"Output.dta",  "Select.txt",  "SelMatrix.txt", "SelVols.txt", "SelZones.txt",
                                 "Select.dta",  "SelZones.dta", "TurnMove.txt", "LinkVols.txt", "Table.bin",
                                 "Move1.tmp",   "Ground.tmp"};
const char* const kRequired[] = {"Output.dta", "Select.txt", "SelMatrix.txt", "TurnMove.txt", "Table.bin"};

TEST(AveragingRun, AveragedOutputsDoNotDependOnTheThreads) {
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
