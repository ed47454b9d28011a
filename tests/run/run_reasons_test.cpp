// The Town run automatically, as kez runs it: its "History.txt" says why the run
// stopped (the fatal message once, right before "Terminated") and names the lines
// of "Param.txt" that the load passed over or misread, before the run's save
// drops them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

    explicit TownRun(const std::string& extra, const char* blockedFile = nullptr,
                     const std::function<void(const std::string&)>& edit = {}) {
        std::filesystem::copy(fixture::SampleFolder(), folder, std::filesystem::copy_options::recursive);
        if (blockedFile) std::filesystem::create_directories(folder + blockedFile);
        if (edit) edit(folder);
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
    ASSERT_GE(history.size(), 5u);
    const std::string line = "Param.txt line ";
    EXPECT_TRUE(StartsWith(history[0], "Parameters from: ")) << history[0];
    EXPECT_EQ(history[1], line + std::to_string(last + 1) + " ignored: unknown key EquilibrumIter");
    EXPECT_EQ(history[2],
              line + std::to_string(last + 2) + " ignored: \"EquilibriumIter = 3\" is not key[index] TAB value");
    EXPECT_EQ(history[3], line + std::to_string(last + 3) + ": value ten of EquilibriumIter[1] not a number, read as 0");
    EXPECT_TRUE(StartsWith(history[4], "Kez II Version: ")) << history[4];
    EXPECT_FALSE(run.ctx.Stopped());

    // The run's save wrote the file anew: the lines are gone, and so are their findings.
    const std::string saved = ReadFile(run.folder + "Param.txt");
    EXPECT_EQ(saved.find("EquilibrumIter"), std::string::npos);
    EXPECT_TRUE(run.ctx.run.ParameterFileFindings.empty());
    ASSERT_TRUE(ReadParameterFile(run.ctx));
    EXPECT_TRUE(run.ctx.run.ParameterFileFindings.empty());
}

// The intersection and emission tables are read with the parameters, before the
// run opens its History: what they held that is not a number, or lacked, is
// named when it does, after the lines of "Param.txt", in every run until the
// next load. The values stay those the readers give.
TEST(TownHistory, TablesReadWithTheParametersNameTheirFindingsInTheHistory) {
    const auto damage = [](const std::string& folder) {
        std::string emissions = ReadFile(folder + "emfacf.txt");
        emissions.replace(0, emissions.find("\r\n"), "#@!x 9q");
        fixture::WriteFile(folder + "emfacf.txt", emissions);
        const std::string arrivals = ReadFile(folder + "HCM9-13.txt");
        const std::vector<std::string> rows = Lines(arrivals);
        fixture::WriteFile(folder + "HCM9-13.txt", rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2] + "\r\n");
    };
    TownRun run("HaltAtTimes[1]\tY\r\n", nullptr, damage);
    const std::vector<std::string> findings = {
        "HCM9-13.txt line 4: the file ends before row 4 is complete; its missing numbers were read as 0",
        "emfacf.txt line 1 value 1: \"#@!x\" is not a number, read as 0 (and 1 more values of the file)",
    };
    const std::vector<std::string> history = run.History();
    ASSERT_GE(history.size(), 4u);
    EXPECT_TRUE(StartsWith(history[0], "Parameters from: ")) << history[0];
    EXPECT_EQ(std::vector<std::string>(history.begin() + 1, history.begin() + 3), findings);
    EXPECT_TRUE(StartsWith(history[3], "Kez II Version: ")) << history[3];
    EXPECT_EQ(run.ctx.params.ArrivalTypeRow4[1], 0.0);
    EXPECT_EQ(run.ctx.model.emissions.Rate(1, 0, 0, 1), 0.0);
    EXPECT_EQ(run.ctx.model.emissions.Rate(1, 1, 0, 1), 3.45);
    // The run's save of "Param.txt" leaves them: the tables still hold what they named.
    EXPECT_EQ(run.ctx.run.TableFileFindings, findings);

    // The Town's own tables name nothing.
    TownRun town("HaltAtTimes[1]\tY\r\n");
    EXPECT_TRUE(town.ctx.run.TableFileFindings.empty());
    EXPECT_TRUE(StartsWith(town.History()[1], "Kez II Version: "));
}

}  // namespace
}  // namespace kez
