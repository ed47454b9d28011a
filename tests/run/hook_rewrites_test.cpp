// A pass keeps the network it read, the loaded network it wrote, the highway
// times of its paths and the intersection work files in memory for its later
// steps. A hook library's turn may rewrite any of these files: the steps after it
// use what the files then hold.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assign/intersection_rows.h"
#include "model/context.h"
#include "model/pass_count.h"
#include "model/tables/held_work_texts.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_preparation.h"
#include "run/passes/pass_steps.h"
#include "run/project/user_hooks.h"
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
    // Which hook of a later pass rewrites a file, as a library's entry would.
    std::function<void(Context&, PassSteps&, const std::function<bool(Context&)>&)> place;
    std::function<void(fixture::SampleProjectRun&)> rewrite;
    std::function<void(fixture::SampleProjectRun&)> check;
    const char* end = "Done";  // how the run's History ends
};

// The first line of the temporary folder's `file`, its end from the last `from` on replaced by `to`.
void RewriteFirstLine(fixture::SampleProjectRun& run, const std::string& file, const std::string& from,
                      const std::string& to) {
    std::string text = run.Work(file);
    const std::size_t end = text.find('\r');
    const std::size_t at = text.rfind(from, end);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, end - at, to);
    fixture::WriteFile(run.temp + file, text);
}

TEST(HookRewrites, StepsAfterALibraryTurnReadTheFilesAsTheHookLeftThem) {
    std::vector<int> distributed;  // the highway times distribution found in the second pass
    const HookCase cases[] = {
        {"PostAssignment puts the pass's network in place of the loaded one: nothing changes on averaging",
         [](Context&, PassSteps& s, const std::function<bool(Context&)>& h) { s.PostAssignment = h; },
         [](fixture::SampleProjectRun& run) {
             fixture::WriteFile(run.reports + "Output.dta", run.Report("Working.dta"));
         },
         [](fixture::SampleProjectRun& run) {
             EXPECT_EQ(LastLine(run.host.historyLines, "RMS change"), "RMS change from previous iteration: 0");
         }},
        {"PostPaths rewrites the highway times: the skim tables hold the rewritten minutes",
         [&distributed](Context&, PassSteps& s, const std::function<bool(Context&)>& h) {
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
        {"PostPaths gives link 1 a wrong geometry code: the loaded network's writer stops on it",
         [](Context&, PassSteps& s, const std::function<bool(Context&)>& h) { s.PostPaths = h; },
         [](fixture::SampleProjectRun& run) { RewriteFirstLine(run, "Saturate.tmp", "1313c", "A313c "); },
         [](fixture::SampleProjectRun& run) {
             ASSERT_FALSE(run.host.messageBoxes.empty());
             // The codes as they stand (A to B first); the network of the pass named,
             // whose read noted no code the intersections refuse.
             EXPECT_EQ(run.host.messageBoxes.back().text,
                       "Invalid geometry/sign code for a link (A1)!\n\r" + run.reports + "Working.dta: Link is 1");
         },
         "Terminated"},
        {"PostAssignment cuts the pass's first movement line: the averaging stops on it",
         [](Context&, PassSteps& s, const std::function<bool(Context&)>& h) { s.PostAssignment = h; },
         [](fixture::SampleProjectRun& run) { RewriteFirstLine(run, "Move2.tmp", " ", " x"); },
         [](fixture::SampleProjectRun& run) {
             ASSERT_FALSE(run.host.messageBoxes.empty());
             EXPECT_EQ(run.host.messageBoxes.back().text,
                       "Problem reading work file.\n\r" + run.temp + "Move2.tmp 1");
         },
         "Terminated"},
        {"PostIteration cuts the network update: the next pass reads the file as the hook left it",
         [](Context& ctx, PassSteps&, const std::function<bool(Context&)>& h) {
             ctx.hooks->PostIteration = [&ctx, h] { return h(ctx); };
         },
         [](fixture::SampleProjectRun& run) {
             const std::string text = run.Report("Output.dta");
             fixture::WriteFile(run.reports + "Output.dta", text.substr(0, text.size() / 2));
         },
         [](fixture::SampleProjectRun& run) {
             ASSERT_FALSE(run.host.messageBoxes.empty());
             const std::string read = "Problem reading network file.\n\r" + run.reports + "Working.dta line ";
             EXPECT_EQ(run.host.messageBoxes.back().text.rfind(read, 0), 0u) << run.host.messageBoxes.back().text;
             EXPECT_TRUE(run.host.messageBoxes.back().text.ends_with(": the file ends early"));
         },
         "Terminated"},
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
            c.place(ctx, steps, hook);
            RunModelPassWith(ctx, steps);
        };
        RunWithCascades(run.ctx);
        EXPECT_EQ(run.host.historyLines.back().rfind(c.end, 0), 0u) << run.host.historyLines.back();
        ASSERT_GE(rewrites, 1);
        c.check(run);
    }
}

// The files of a folder by name, the History (its time lines), logs and the
// per-worker files (which worker takes which origin varies) aside.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    static const std::regex perWorker("(Skims|Slices|Smears|HTimes|CTimes|Distance|HighDis|PathThread)[0-9].*");
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.find("History") != std::string::npos || name.ends_with(".log") ||
            std::regex_match(name, perWorker)) {
            continue;
        }
        files[name] = fixture::ReadFile(entry.path().string());
    }
    return files;
}

// The intersection work files a pass writes are kept in memory for the loaded
// networks' writers, a later pass's loaded network for its averaging, and the
// network update for the next pass's network. Whenever a pass, a writer or the
// averaging starts, each kept text is the file's bytes; and a run whose steps read
// every file from disk leaves the same files.
TEST(HookRewrites, KeptWorkTextsAreTheFilesAndLeaveTheSameOutputs) {
    for (const int maxThreads : {1, 3}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        std::map<std::string, std::string> outputs[2];
        for (const bool kept : {true, false}) {
            fixture::SampleProjectRun run(maxThreads);
            // Three passes: the third opens the network update of the second.
            run.ctx.params.EquilibriumIter = 2;
            run.ctx.params.RMSChangeCriterion = 0;
            std::set<std::string> seen;
            std::vector<bool> outputAtStart;  // a kept "Output.dta" when each pass starts
            auto check = [&](Context& ctx) {
                for (const auto& [path, held] : ctx.run.handOvers.texts.byPath) {
                    // A lent text is the saturation rows' own.
                    const std::string& text =
                        held.lent ? ctx.run.handOvers.intersectionRows->saturations.text : held.text;
                    if (held.lent) {
                        EXPECT_EQ(std::filesystem::path(path).filename().string(), "Saturate.tmp");
                    }
                    EXPECT_EQ(text, fixture::ReadFile(path)) << path;
                    seen.insert(std::filesystem::path(path).filename().string());
                }
                if (!kept) DropWorkTexts(ctx);
            };
            run.ctx.steps->RunModelPass = [&](Context& ctx) {
                PassSteps steps;
                steps.CreateLoadedNetwork = [&check, write = steps.CreateLoadedNetwork](
                                                Context& c, int interval, bool freeFlow, int perturbation) {
                    check(c);
                    write(c, interval, freeFlow, perturbation);
                };
                RunModelPassWith(ctx, steps);
            };
            run.ctx.steps->PreparePass = [&](Context& ctx) {
                PassSteps steps;
                steps.StartRun = [&, start = steps.StartRun](Context& c) {
                    outputAtStart.push_back(c.run.handOvers.texts.byPath.count(c.files.Resolve(run.reports + "Output.dta")) == 1);
                    check(c);
                    start(c);
                };
                PreparePassWith(ctx, steps);
            };
            run.ctx.steps->AverageVolumes = [&check, average = run.ctx.steps->AverageVolumes](Context& c, int k) {
                check(c);
                average(c, k);
            };
            RunWithCascades(run.ctx);
            ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
            if (kept) {
                EXPECT_EQ(seen, (std::set<std::string>{"Cycle.tmp", "Move1.tmp", "Move2.tmp", "Output.dta", "Saturate.tmp"}));
                // The first pass's loaded network and the second's network update, for
                // the next pass's network.
                EXPECT_EQ(outputAtStart, (std::vector<bool>{false, true, true}));
            }
            outputs[kept ? 1 : 0] = FolderFiles(run.reports);
            for (auto& [name, text] : FolderFiles(run.temp)) outputs[kept ? 1 : 0]["Temp/" + name] = std::move(text);
        }
        ASSERT_GT(outputs[0].size(), 20u);
        EXPECT_EQ(outputs[0].size(), outputs[1].size());
        for (const auto& [name, text] : outputs[0]) EXPECT_TRUE(outputs[1][name] == text) << name;
    }
}

// The loaded network that the next pass takes as its network, rewritten between
// the passes with a left penalty twice as high in a line as long, its times
// restored: the next pass reads the file as it then is, and the run leaves the
// files of a run that reads every file from disk (not those of a run whose
// network was not touched).
TEST(HookRewrites, ANetworkRewrittenBetweenPassesWithItsTimesRestoredIsRead) {
    enum class Mode { Rewritten, RewrittenAndReadFromDisk, Untouched };
    std::map<Mode, std::map<std::string, std::string>> outputs;
    for (const Mode mode : {Mode::Rewritten, Mode::RewrittenAndReadFromDisk, Mode::Untouched}) {
        SCOPED_TRACE(static_cast<int>(mode));
        fixture::SampleProjectRun run(1);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        int passes = 0;
        run.ctx.hooks->PostIteration = [&] {
            if (++passes != 1 || mode == Mode::Untouched) return true;
            const std::string output = run.reports + "Output.dta";
            std::string text = fixture::ReadFile(output);
            const std::string was = "1.00000000000000E-0001 units", now = "2.00000000000000E-0001 units";
            const std::size_t at = text.find("Left penalty");
            EXPECT_EQ(text.compare(text.find_first_not_of(' ', at + 12), was.size(), was), 0);
            text.replace(text.find(was, at), was.size(), now);
            fixture::RewriteKeepingTimes(output, text);
            if (mode == Mode::RewrittenAndReadFromDisk) DropWorkTexts(run.ctx);
            return true;
        };
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        EXPECT_EQ(passes, 2);
        outputs[mode] = FolderFiles(run.reports);
    }
    ASSERT_GT(outputs[Mode::Rewritten].size(), 20u);
    EXPECT_TRUE(outputs[Mode::Rewritten] == outputs[Mode::RewrittenAndReadFromDisk]);
    EXPECT_FALSE(outputs[Mode::Rewritten] == outputs[Mode::Untouched]);
}

// A run leaves no text kept in memory once it ends, whether "Done" or stopped by a
// hook after a pass whose last network the next pass would have taken.
TEST(HookRewrites, ARunKeepsNoTextOnceItEnds) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "PostIteration stops the run" : "the run ends Done");
        fixture::SampleProjectRun run(1);
        run.ctx.params.EquilibriumIter = 2;
        run.ctx.params.RMSChangeCriterion = 0;
        std::size_t heldAtStop = 0;
        if (stop) {
            run.ctx.hooks->PostIteration = [&run, &heldAtStop] {
                heldAtStop = run.ctx.run.handOvers.texts.byPath.size();
                return false;
            };
        }
        RunWithCascades(run.ctx);
        if (stop) {
            EXPECT_GT(heldAtStop, 0u);
        }
        EXPECT_TRUE(run.ctx.run.handOvers.texts.byPath.empty());
    }
}

}  // namespace
}  // namespace kez
