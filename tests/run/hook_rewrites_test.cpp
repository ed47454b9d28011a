// A pass keeps the network it read, the loaded network it wrote and the highway
// times of its paths in memory for its later steps. A hook library's turn may
// rewrite any of these files: the steps after it use what the files then hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/pass_count.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// The last History line that starts with `start`.
std::string LastLine(const std::vector<std::string>& lines, const std::string& start) {
    std::string found;
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) found = line;
    }
    return found;
}

// Every time of the "HTimes" files of class 1 replaced by `minutes`.
void RewriteHighwayTimes(const std::string& temp, int minutes) {
    int files = 0;
    for (int k = 0; std::filesystem::exists(temp + "HTimes" + std::to_string(k) + ".tmp"); ++k) {
        const std::string path = temp + "HTimes" + std::to_string(k) + ".tmp";
        std::istringstream in(fixture::ReadFile(path));
        std::string out, line;
        while (std::getline(in, line)) {
            const bool cr = !line.empty() && line.back() == '\r';
            if (cr) line.pop_back();
            std::istringstream fields(line);
            std::string origin, time;
            if (!(fields >> origin)) continue;
            out += origin;
            while (fields >> time) out += " " + std::to_string(minutes);
            out += cr ? "\r\n" : "\n";
        }
        fixture::WriteFile(path, out);
        ++files;
    }
    ASSERT_GT(files, 0);
}

struct HookCase {
    const char* name;
    // Which hook of the second pass rewrites a file, as a library's entry would.
    std::function<void(PassSteps&, const std::function<bool(Context&)>&)> place;
    std::function<void(fixture::SampleProjectRun&)> rewrite;
    std::function<void(fixture::SampleProjectRun&)> check;
};

TEST(HookRewrites, StepsAfterALibraryTurnReadTheFilesAsTheHookLeftThem) {
    std::vector<int> distributed;  // the highway times distribution found in the second pass
    const HookCase cases[] = {
        {"PostAssignment puts the pass's network in place of the loaded one: nothing changes on averaging",
         [](PassSteps& s, const std::function<bool(Context&)>& h) { s.PostAssignment = h; },
         [](fixture::SampleProjectRun& run) {
             fixture::WriteFile(run.reports + "Output.dta", run.Report("Working.dta"));
         },
         [](fixture::SampleProjectRun& run) {
             EXPECT_EQ(LastLine(run.host.historyLines, "RMS change"), "RMS change from previous iteration: 0");
         }},
        {"PostPaths rewrites the highway times: the skim tables hold the rewritten minutes",
         [&distributed](PassSteps& s, const std::function<bool(Context&)>& h) {
             s.PostPaths = h;
             s.DistributeTrips = [&distributed, distribute = s.DistributeTrips](Context& ctx) {
                 auto& times = ctx.model.skims.HighwayTimes;
                 for (int o = 1; LaterPass(ctx) && o <= times.Zones(); ++o) {
                     for (int d = 1; d <= times.Zones(); ++d) distributed.push_back(times.Row(o)[d]);
                 }
                 distribute(ctx);
             };
         },
         [](fixture::SampleProjectRun& run) { RewriteHighwayTimes(run.temp, 77); },
         [&distributed](fixture::SampleProjectRun&) {
             ASSERT_GT(distributed.size(), 1u);
             EXPECT_EQ(std::count(distributed.begin(), distributed.end(), 77), std::ssize(distributed));
         }},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SampleProjectRun run(2);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        int rewrites = 0;
        const std::function<bool(Context&)> hook = [&](Context& ctx) {
            if (LaterPass(ctx)) {
                ++ctx.run.LibraryHookTurns;  // what a library's entry counts
                c.rewrite(run);
                ++rewrites;
            }
            return true;
        };
        run.ctx.steps->RunModelPass = [&](Context& ctx) {
            PassSteps steps;
            c.place(steps, hook);
            RunModelPassWith(ctx, steps);
        };
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        ASSERT_GE(rewrites, 1);
        c.check(run);
    }
}

}  // namespace
}  // namespace kez
