// The Town run automatically, as kez runs it: its "History.txt" says why the run
// stopped (the fatal message once, right before "Terminated") and names the lines
// of "Param.txt" that the load passed over or misread, before the run's save
// drops them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "run/project/startup.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;

// The lines of a CR LF text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

bool StartsWith(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

// A copy of the Town whose "Param.txt" has `extra` lines after the sample's, run
// by the Run command in automatic mode.
struct TownRun {
    fixture::ScratchFolder scratch;
    std::string folder = scratch.SubFolder("town");
    RecordingHost host;
    Context ctx{host};

    explicit TownRun(const std::string& extra, const char* blockedFile = nullptr) {
        std::filesystem::copy(fixture::SampleFolder(), folder, std::filesystem::copy_options::recursive);
        if (blockedFile) std::filesystem::create_directories(folder + blockedFile);
        fixture::WriteFile(folder + "Param.txt", ReadFile(folder + "Param.txt") + extra);
        ctx.run.ProcessorCountOverride = 2;
        RunControl control(ctx);
        control.Start({folder, "auto"}, folder);
        EXPECT_FALSE(ctx.run.ParametersMissing);
        control.RunCommand();
    }
    // "History.txt" of the Town's reports folder.
    std::vector<std::string> History() const { return Lines(ReadFile(folder + "Reports/History.txt")); }
};

// Whatever the step, its message and detail are the line before "Terminated", once
// (the automatic run's line of the box is that line).
TEST(TownHistory, AFatalErrorIsWrittenOnceRightBeforeTerminated) {
    const struct Case {
        const char* name;
        const char* extra;      // lines after the Town's
        const char* blockedTemp;  // a folder where the run start's save writes its temporary file
        std::string line;       // the reason; "<town>" is the project folder
    } cases[] = {
        {"missing highway file", "HighwayName[1]\tMissing.dta\r\n", nullptr, "[Terminating] Cannot find highway file! <town>Missing.dta"},
        {"parameters that cannot be saved", "", "Param.TXT.tmp",
         "[Terminating] Cannot write parameter file! <town>Param.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TownRun run(c.extra, c.blockedTemp);
        std::string expected = c.line;
        if (const std::size_t at = expected.find("<town>"); at != std::string::npos)
            expected.replace(at, 6, run.folder);
        const std::vector<std::string> history = run.History();
        ASSERT_GE(history.size(), 2u);
        EXPECT_TRUE(StartsWith(history.back(), "Terminated   ")) << history.back();
        EXPECT_EQ(history[history.size() - 2], expected);
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [](const std::string& line) { return StartsWith(line, "[Terminating]"); }),
                  1);
    }
}

TEST(TownHistory, LinesTheLoadPassedOverAreNamedBeforeTheSaveDropsThem) {
    const std::string param = ReadFile(fixture::SampleFolder() + "Param.txt");
    const int last = static_cast<int>(Lines(param).size());
    // HaltAtTimes: the run ends after its start, which saves "Param.txt".
    TownRun run("EquilibrumIter[1]\t3\r\nEquilibriumIter = 3\r\nEquilibriumIter[1]\tten\r\nHaltAtTimes[1]\tY\r\n");
    const std::vector<std::string> history = run.History();
    ASSERT_GE(history.size(), 7u);
    const std::string line = "Param.txt line ";
    EXPECT_TRUE(StartsWith(history[0], "Parameters from: ")) << history[0];
    EXPECT_EQ(history[1], line + std::to_string(last + 1) + " ignored: unknown key EquilibrumIter");
    EXPECT_EQ(history[2],
              line + std::to_string(last + 2) + " ignored: \"EquilibriumIter = 3\" is not key[index] TAB value");
    EXPECT_EQ(history[3], line + std::to_string(last + 3) + ": value ten of EquilibriumIter[1] not a number, read as 0");
    // The sample's own lines of the keys come first: the last lines are read.
    const std::string third = std::to_string(last + 3), fourth = std::to_string(last + 4);
    EXPECT_TRUE(StartsWith(history[4], "Param.txt lines ")) << history[4];
    EXPECT_TRUE(history[4].ends_with(" and " + third + " both give EquilibriumIter[1]: line " + third + " is read"))
        << history[4];
    EXPECT_TRUE(history[5].ends_with(" and " + fourth + " both give HaltAtTimes[1]: line " + fourth + " is read"))
        << history[5];
    EXPECT_TRUE(StartsWith(history[6], "Kez II Version: ")) << history[6];
    EXPECT_FALSE(run.ctx.Stopped());

    // The run's save wrote the file anew: the lines are gone, and so are their findings.
    const std::string saved = ReadFile(run.folder + "Param.txt");
    EXPECT_EQ(saved.find("EquilibrumIter"), std::string::npos);
    EXPECT_TRUE(run.ctx.run.ParameterFileFindings.empty());
    ASSERT_TRUE(ReadParameterFile(run.ctx));
    EXPECT_TRUE(run.ctx.run.ParameterFileFindings.empty());
}

}  // namespace
}  // namespace kez
