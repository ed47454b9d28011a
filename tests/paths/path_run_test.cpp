// Path building in whole runs of the sample project (eight processors): the
// files of 1, 2 and 8 threads reassembled by origin, the skims and the History's
// path-error lines are the same; a worker that cannot write ends the run
// "Terminated".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "demand/distribution/distribution.h"
#include "model/context.h"
#include "model/tables/skim_tables.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// Runs the sample project with a given thread cap and reads the path files back keyed by origin
// and class, so that runs whose workers took origins in different orders can be compared as whole
// maps.
struct SampleRun : fixture::SampleProjectRun {
    explicit SampleRun(int maxThreads) : SampleProjectRun(maxThreads) {
        // Reliability trees for the path-error line.
        ctx.params.ReliabilityImpedance = 'Y';
        ctx.params.Signalized94 = '7';
        ctx.params.Someway94 = '7';
        ctx.params.ReliabilityWeight = 0.5;
        ctx.params.ReliabilityIterations = 3;
    }

    // Per origin: its "HTimes", "CTimes" and "Distance" lines, tree records and
    // disutility row, for class 1 and the trucks.
    std::map<std::string, std::string> ByOrigin() const {
        std::map<std::string, std::string> out;
        // Each origin's tree in the skims file is LinksAndNodes() three-byte records, so with 280
        // it spans 840 bytes and origin i starts at byte i * 840.
        const std::size_t tree = static_cast<std::size_t>(LinksAndNodes()) * 3;
        // The empty name is class 1 and "T" the trucks; the thread-list and disutility file names
        // put "-" where class 1 has no letter.
        for (const std::string c : {"", "T"}) {
            const std::string dashed = c.empty() ? "-" : c;
            // Worker numbers run from 0 to PathThreadCount inclusive, so a run with
            // PathThreadCount 0 still reads one set of files, numbered 0.
            for (int k = 0; k <= ctx.run.PathThreadCount; ++k) {
                const std::string w = std::to_string(k);
                std::istringstream origins(Work("PathThread" + w + dashed + ".tmp"));
                std::istringstream times(Work("HTimes" + w + c + ".tmp"));
                std::istringstream clocks(Work("CTimes" + w + c + ".tmp"));
                std::istringstream distances(Report("Distance" + w + c + ".txt"));
                const std::string skims = Work("Skims" + w + c + ".tmp");
                const std::string dis = Report("HighDis" + w + dashed + ".bin");
                std::string origin;
                // The i-th origin named in a worker's thread list goes with the i-th line of its
                // times, clocks and distance files and the i-th block of its skims and disutility
                // files.
                for (std::size_t i = 0; std::getline(origins, origin); ++i) {
                    std::string record;
                    for (std::istringstream* f : {&times, &clocks, &distances}) {
                        std::string line;
                        std::getline(*f, line);
                        record += line + "|";
                    }
                    // The key puts the class before the origin, so a truck origin never overwrites
                    // the class 1 entry for the same zone; 28 zones take 112 bytes of floats,
                    // inside one 240-byte disutility record.
                    out[c + origin] = record + skims.substr(i * tree, tree) + dis.substr(i * 240, 240);
                }
            }
        }
        return out;
    }

    int LinksAndNodes() const {
        // Reads "LkHead.tmp" as three-byte records and takes each value from its first two bytes,
        // low byte first.
        const std::string head = Work("LkHead.tmp");
        auto record = [&](std::size_t r) {
            return static_cast<int>(static_cast<unsigned char>(head[3 * r])) +
                   256 * static_cast<int>(static_cast<unsigned char>(head[3 * r + 1]));
        };
        // A head shorter than three records gives 0; otherwise, with records of 100 and 80, the
        // result is 2 * 100 + 80 = 280.
        return head.size() < 9 ? 0 : 2 * record(0) + record(1);
    }

    std::vector<std::string> PathErrorLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.historyLines) {
            // rfind from position 0 only matches at the start, so this keeps lines that begin with
            // the prefix.
            if (line.rfind("Path Error:", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

TEST(PathRun, SampleFilesByOriginAndPathErrorsDoNotDependOnTheThreads) {
    std::map<std::string, std::string> first;
    std::vector<std::string> firstErrors;
    for (const int maxThreads : {1, 2, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        SampleRun run(maxThreads);
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        // One thread cap leaves no worker threads, and eight leaves seven.
        EXPECT_EQ(run.ctx.run.PathThreadCount, std::min(maxThreads - 1, 8));
        const auto byOrigin = run.ByOrigin();
        EXPECT_EQ(byOrigin.size(), 2u * 28u);  // 28 zones, class 1 and trucks
        const auto errors = run.PathErrorLines();
        EXPECT_EQ(errors.size(), 2u);
        EXPECT_TRUE(fixture::FileExists(run.reports + "Result.dta"));
        // The first run becomes the baseline; every later thread count must give the same map and
        // the same error lines.
        if (first.empty()) {
            first = byOrigin;
            firstErrors = errors;
            continue;
        }
        EXPECT_TRUE(byOrigin == first);
        EXPECT_EQ(errors, firstErrors);
    }
}

// Before every pass's generation, the highway times and trip distances that path
// building handed over are the tables its files give when read back.
TEST(PathRun, TablesHandedOverEqualTheTablesOfTheirFiles) {
    for (const int maxThreads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        SampleRun run(maxThreads);
        run.ctx.params.TripDistance = 'Y';
        int compared = 0;
        // The pass is wrapped so the comparison runs before each pass and the real pass still runs
        // after it.
        const auto pass = run.ctx.steps->RunModelPass;
        run.ctx.steps->RunModelPass = [&](Context& ctx) {
            SkimTableState& s = ctx.model.skims;
            HandedSkims& handed = ctx.run.handOvers.skims;
            // The kept copy restores the handover twice: once so the second load takes it, and
            // once so the real pass gets it as the model would.
            const HandedSkims kept = handed;
            const int zones = ctx.model.network.ZoneCount;
            if (kept.timesHeld && kept.distancesHeld) {
                // With both flags cleared the load reads the tables from the files.
                handed.timesHeld = handed.distancesHeld = false;
                LoadSkimTables(ctx, zones, true);
                ASSERT_TRUE(ReadTripDistances(ctx));
                const SkimTableState fromFiles = s;
                FreeSkimTables(ctx, zones);
                handed = kept;
                LoadSkimTables(ctx, zones, true);
                ASSERT_TRUE(ReadTripDistances(ctx));
                EXPECT_FALSE(handed.timesHeld || handed.distancesHeld);  // taken
                EXPECT_EQ(s.MaxTripTime, fromFiles.MaxTripTime);
                for (int i = 1; i <= zones; ++i) {
                    for (int j = 1; j <= zones; ++j) {
                        ASSERT_EQ(s.HighwayTimes(i, j), fromFiles.HighwayTimes(i, j)) << i << " " << j;
                        ASSERT_EQ(s.TripDistances(i, j), fromFiles.TripDistances(i, j)) << i << " " << j;
                    }
                }
                FreeSkimTables(ctx, zones);
                handed = kept;
                ++compared;
            }
            pass(ctx);
        };
        RunWithCascades(run.ctx);
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done");
        EXPECT_GE(compared, 1);  // the tables were held at least once
    }
}

TEST(PathRun, AWorkerThatCannotWriteEndsTheRunTerminated) {
    SampleRun run(8);
    // Writes to /dev/full fail with no space left, so every worker's "HTimes" file, numbered 0 to
    // 8, fails on writing.
    for (int k = 0; k <= 8; ++k) fs::create_symlink("/dev/full", run.temp + "HTimes" + std::to_string(k) + ".tmp");
    RunWithCascades(run.ctx);
    ASSERT_FALSE(run.host.historyLines.empty());
    EXPECT_EQ(run.host.historyLines.back().substr(0, 10), "Terminated");
    ASSERT_FALSE(run.host.messageBoxes.empty());
    EXPECT_EQ(run.host.messageBoxes.front().text.substr(0, 18), "Cannot write file!");
}

}  // namespace
}  // namespace kez
