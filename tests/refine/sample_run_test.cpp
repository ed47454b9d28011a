// The refinement variant of the Town (examples/refine) as make demo runs it: a
// copy of the Town with the variant's files over it and its "Param.txt" lines
// after the Town's, run by kez to "Done" once per refinement method, for a
// single period and per time interval.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kez::fixture::ReadFile;

std::string RunKez(const fs::path& project, int& status) {
    const std::string command = "cd '" + project.string() + "' && '" + KEZ_PROGRAM + "' . auto 2>&1";
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// Two 30-minute intervals, both reported, refined once after the single pass.
const char* const kIntervals =
    "DoDynamics[1]\tY\r\nNumberOfIntervals[1]\t2\r\nIntervalMinutes[1]\t30\r\n"
    "ReportIntervalBegin[1]\t1\r\nReportIntervalEnd[1]\t2\r\nEquilibriumIter[1]\t0\r\n";

TEST(RefinementSample, RunsToDoneWithEveryBuiltMethod) {
    struct Case {
        const char* method;
        bool perInterval;
        std::string lines;  // further "Param.txt" lines of the case
    };
    const std::vector<Case> cases = {
        {"L", false, ""},
        {"S", false, ""},
        {"U", false, ""},
        {"W", false, "AddODMask[1]\tY\r\n"},
        {"M", false, ""},
        {"E", false, ""},
        {"B", false, ""},
        {"L", true, kIntervals},
        {"S", true, kIntervals},
        {"W", true, kIntervals},
    };
    const fs::path examples = fs::path(KEZ_SOURCE_DIR) / "examples";
    for (const Case& c : cases) {
        const std::string name = std::string(c.method) + (c.perInterval ? " per interval" : "");
        SCOPED_TRACE(name);
        kez::fixture::ScratchFolder scratch;
        const fs::path project = fs::path(scratch.Folder()) / "refine";
        fs::copy(examples / "sample", project, fs::copy_options::recursive);
        fs::copy(examples / "refine", project, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const std::string param = ReadFile(examples / "sample" / "Param.txt") + ReadFile(examples / "refine" / "Param.txt") +
                                  "TableRefine[1]\t" + c.method + "\r\n" + c.lines;
        std::ofstream(project / "Param.txt", std::ios::binary) << param;
        int status = -1;
        const std::string output = RunKez(project, status);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("\nDone  "), std::string::npos) << output;
        const std::string history = ReadFile(project / "Reports" / "History.txt");
        const auto count = [&history](const std::string& text) {
            int n = 0;
            for (std::size_t at = history.find(text); at != std::string::npos; at = history.find(text, at + 1)) ++n;
            return n;
        };
        // A single period runs two passes, each refined; per interval one pass, refined once.
        const int refinements = c.perInterval ? 1 : 2;
        EXPECT_EQ(count("Begin refinement "), refinements);
        EXPECT_EQ(count("End refinement "), refinements);
        EXPECT_EQ(count("Adjusted link rmse: "), refinements);
        // Counts from observed times for every interval of the run; the network's
        // observed times ("GrdTime1.tmp") belong to interval 1: the four flagged links
        // of the Town, both directions timed, eight candidates.
        EXPECT_EQ(count("Bypassed direction splits: "), refinements * (c.perInterval ? 2 : 1));
        EXPECT_EQ(count("/8\r\n"), refinements);
        // The flagged links are busy enough that their times move with their
        // volumes: every refinement fits a line to at least one direction.
        const std::string bypassed = "Bypassed direction splits: ";
        for (std::size_t at = history.find(bypassed); at != std::string::npos; at = history.find(bypassed, at + 1)) {
            const std::string split = history.substr(at + bypassed.size(), history.find('\r', at) - at - bypassed.size());
            if (split.ends_with("/8")) {
                EXPECT_LT(std::stoi(split), 8) << split;
            }
        }
        if (c.perInterval) {
            EXPECT_EQ(count("Bypassed direction splits: 0/0\r\n"), 1);
        }
        const std::string suffix = c.perInterval ? "1" : "";
        EXPECT_TRUE(fs::exists(project / ("AddRTrips" + suffix + ".txt")));
        EXPECT_TRUE(fs::exists(project / "Reports" / ("ODFactors" + suffix + ".txt")));
        if (c.perInterval) {
            EXPECT_TRUE(fs::exists(project / "AddRTrips2.txt"));
            EXPECT_TRUE(fs::exists(project / "Reports" / "ODFactors2.txt"));
        }
        if (std::string(c.method) == "W") {
            EXPECT_TRUE(fs::exists(project / "Reports" / ("KFactors" + suffix + ".txt")));
        }
    }
}

}  // namespace
