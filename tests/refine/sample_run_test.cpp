// The refinement variant of the Town (examples/refine) as make demo runs it: a
// copy of the Town with the variant's files over it and its "Param.txt" lines
// after the Town's, run by kez to "Done" once per refinement method.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

TEST(RefinementSample, RunsToDoneWithEveryBuiltMethod) {
    const fs::path examples = fs::path(KEZ_SOURCE_DIR) / "examples";
    for (const char* method : {"S", "L", "U", "W"}) {
        kez::fixture::ScratchFolder scratch;
        const fs::path project = fs::path(scratch.Folder()) / "refine";
        fs::copy(examples / "sample", project, fs::copy_options::recursive);
        fs::copy(examples / "refine", project, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const std::string param = ReadFile(examples / "sample" / "Param.txt") + ReadFile(examples / "refine" / "Param.txt") +
                                  "TableRefine[1]\t" + method + "\r\n";
        std::ofstream(project / "Param.txt", std::ios::binary) << param;
        int status = -1;
        const std::string output = RunKez(project, status);
        EXPECT_EQ(status, 0) << method << output;
        EXPECT_NE(output.find("\nDone  "), std::string::npos) << method << output;
        const std::string history = ReadFile(project / "Reports" / "History.txt");
        // Two passes, each refined: two bracketed refinements.
        const auto count = [&history](const std::string& text) {
            int n = 0;
            for (std::size_t at = history.find(text); at != std::string::npos; at = history.find(text, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("Begin refinement "), 2) << method;
        EXPECT_EQ(count("End refinement "), 2) << method;
        EXPECT_NE(history.find("Adjusted link rmse: "), std::string::npos) << method;
        EXPECT_TRUE(fs::exists(project / "AddRTrips.txt")) << method;
        EXPECT_TRUE(fs::exists(project / "Reports" / "ODFactors.txt")) << method;
    }
}

}  // namespace
