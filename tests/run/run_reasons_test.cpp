// The Town run automatically, as kez runs it: its "History.txt" says why the run
// stopped (the fatal message once, right before "Terminated") and names the lines
// of "Param.txt" that the load passed over or misread, which the run then leaves
// as written.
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

// A copy of the Town (or of a variant of it: its "Param.txt" over the Town's)
// whose "Param.txt" has `extra` lines after its own, run by the Run command,
// automatically as kez runs it or by hand as the window does.
struct TownRun {
    fixture::ScratchFolder scratch;
    std::string folder = scratch.SubFolder("town");
    RecordingHost host;
    Context ctx{host};

    explicit TownRun(const std::string& extra, const char* blockedFile = nullptr, bool automatic = true,
                     const char* variant = nullptr, const char* removedFile = nullptr,
                     const std::function<void(const std::string&)>& edit = {}) {
        std::filesystem::copy(fixture::SampleFolder(), folder, std::filesystem::copy_options::recursive);
        if (variant) {
            fixture::WriteFile(folder + "Param.txt",
                               ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/" + variant + "/Param.txt"));
        }
        if (blockedFile) std::filesystem::create_directories(folder + blockedFile);
        if (removedFile) std::filesystem::remove(folder + removedFile);
        if (edit) edit(folder);
        fixture::WriteFile(folder + "Param.txt", ReadFile(folder + "Param.txt") + extra);
        ctx.run.ProcessorCountOverride = 2;
        RunControl control(ctx);
        std::vector<std::string> args = {folder};
        if (automatic) args.push_back("auto");
        control.Start(args, folder);
        EXPECT_FALSE(ctx.run.ParametersMissing);
        control.RunCommand();
    }
    // "History.txt" of the Town's reports folder.
    std::vector<std::string> History() const { return Lines(ReadFile(folder + "Reports/History.txt")); }
};

// Whatever the step, its message and detail are the line before "Terminated", once,
// in an automatic run and in a run by hand (where the line is written as the box
// shows): nothing of the run comes between the reason and its end line.
TEST(TownHistory, AFatalErrorIsWrittenOnceRightBeforeTerminated) {
    const struct Case {
        const char* name;
        const char* extra;        // lines after the Town's
        const char* blockedTemp;  // a folder where the run start's save writes its temporary file
        const char* variant;      // the variant of the Town, if any
        const char* removed;      // a file of the Town taken away, if any
        std::vector<std::string> reasons;  // each reason in turn; "<town>" is the project folder
    } cases[] = {
        {"missing highway file", "HighwayName[1]\tMissing.dta\r\n", nullptr, nullptr, nullptr,
         {"[Terminating] Cannot find highway file! <town>Missing.dta"}},
        // A folder at the work name of the parameters' save is refused at the start.
        {"a folder at the work name of the parameters", "", ".Param.txt.part", nullptr, nullptr,
         {"[Terminating] Cannot write file! <town>.Param.txt.part: a folder where the run writes its text for "
          "Param.txt before it takes that name, and not a work file a killed run left (no record holds it as "
          "one): remove it, or move it out of the project folder"}},
        // A stop in interval 1 of an interval run: no clock line of a later interval follows.
        {"interval run without its network", "HighwayName[1]\tMissing.dta\r\n", nullptr, "intervals", nullptr,
         {"[Terminating] Cannot find highway file! <town>Missing.dta"}},
        {"interval run without its Fratar table", "", nullptr, "intervals", "AddFTrips.txt",
         {"[Terminating] Cannot find AddFTrips.txt <town>AddFTrips.txt: not found"}},
        // An interval length that does not divide the hour is refused when the
        // interval rates are interpolated, as the run start refuses a value.
        {"interval length not a divisor of 60", "IntervalMinutes[1]\t7\r\n", nullptr, "intervals", nullptr,
         {"[Terminating] Illegal values. IntervalMinutes = 7 on Param.txt line 1356: does not divide 60, the interval "
          "rates cannot be interpolated (InterpolateRates = Y)"}},
        // The run start refuses a cascade folder that is missing, once: the stopped
        // run does not go on to that folder.
        {"cascade to a missing folder", "CascadeDirectory[1]\tNoSuchFolder/\r\n", nullptr, nullptr, nullptr,
         {"[Terminating] Cannot find cascade folder! <town>NoSuchFolder: folder does not exist (CascadeDirectory = "
          "\"NoSuchFolder/\" on Param.txt line 2352): make it, or empty CascadeDirectory"}},
    };
    for (const Case& c : cases) {
        for (const bool automatic : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (automatic ? " (automatic)" : " (by hand)"));
            TownRun run(c.extra, c.blockedTemp, automatic, c.variant, c.removed);
            std::vector<std::string> reasons;
            for (std::string expected : c.reasons) {
                for (std::size_t at; (at = expected.find("<town>")) != std::string::npos;) expected.replace(at, 6, run.folder);
                reasons.push_back(expected);
            }
            const std::vector<std::string> history = run.History();
            ASSERT_GE(history.size(), 2u);
            EXPECT_TRUE(StartsWith(history.back(), "Terminated   ")) << history.back();
            // Every reason, in order, each right before a "Terminated" line and nowhere else.
            std::vector<std::string> written;
            for (std::size_t k = 0; k < history.size(); ++k) {
                if (!StartsWith(history[k], "[Terminating]")) continue;
                written.push_back(history[k]);
                ASSERT_LT(k + 1, history.size());
                EXPECT_TRUE(StartsWith(history[k + 1], "Terminated   ")) << "after " << history[k] << ": " << history[k + 1];
            }
            EXPECT_EQ(written, reasons);
            for (std::size_t k = 0; k < history.size(); ++k) {
                if (StartsWith(history[k], "Terminated   ")) {
                    EXPECT_TRUE(k > 0 && StartsWith(history[k - 1], "[Terminating]")) << "line " << k;
                }
            }
        }
    }
}

TEST(TownHistory, LinesTheLoadPassedOverAreNamedAndTheFileIsLeftAsWritten) {
    const std::string param = ReadFile(fixture::SampleFolder() + "Param.txt");
    const int last = static_cast<int>(Lines(param).size());
    // HaltAtTimes: the run ends after its start, which saves "Param.txt".
    const std::string added = "EquilibrumIter[1]\t3\r\nEquilibriumIter = 3\r\nEquilibriumIter[1]\tten\r\nHaltAtTimes[1]\tY\r\n";
    TownRun run(added);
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

    // The run's start did not save over those lines: the file is as written, the
    // History names the first of them, and the next load finds them again.
    EXPECT_EQ(ReadFile(run.folder + "Param.txt"), param + added);
    EXPECT_EQ(std::count(history.begin(), history.end(),
                         "Param.txt left as written, not saved: the run read a line of it otherwise than written (" +
                             line + std::to_string(last + 1) + " ignored: unknown key EquilibrumIter)."),
              1);
    const std::vector<std::string> findings = run.ctx.run.ParameterFileFindings;
    EXPECT_EQ(findings.size(), 5u);
    ASSERT_TRUE(ReadParameterFile(run.ctx));
    EXPECT_EQ(run.ctx.run.ParameterFileFindings, findings);
}

// What the load read otherwise than written reaches the host as a warning as
// well (the command line shows it on the error output), once each and in the
// History's order; an element a later line gives again is read as written there
// and is no warning.
TEST(TownHistory, MisreadLinesAreWarnings) {
    const auto damage = [](const std::string& folder) {
        const std::vector<std::string> rows = Lines(ReadFile(folder + "HCM9-13.txt"));
        fixture::WriteFile(folder + "HCM9-13.txt", rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2] + "\r\n");
    };
    TownRun run("EquilibrumIter[1]\t3\r\nStepSize[1] 0.1\r\nRMSChangeCriterion[1]\t0.5\r\nStepSize[1]\t0,5\r\n"
                "DoPurpose[1-8]\ty\ty\tN\ty\tN\tN\tN\tN\r\nHaltAtTimes[1]\tY\r\n",
                nullptr, true, nullptr, nullptr, damage);
    const std::vector<std::string> history = run.History();
    std::vector<std::string> misread;
    for (const std::string& line : history) {
        if ((StartsWith(line, "Param.txt line ") || StartsWith(line, "HCM9-13.txt")) &&
            std::find(misread.begin(), misread.end(), line) == misread.end()) {
            misread.push_back(line);
        }
    }
    ASSERT_EQ(misread.size(), 8u);  // four lines, three switches, the table
    EXPECT_TRUE(misread[4].ends_with("value y of DoPurpose[1] not Y or N, read as N (DoPurpose is yes only for Y)"))
        << misread[4];
    EXPECT_EQ(run.host.readingWarnings, misread);
    // The repeats are in the History, but not among the warnings.
    EXPECT_NE(std::find_if(history.begin(), history.end(), [](const std::string& l) { return StartsWith(l, "Param.txt lines "); }),
              history.end());
}

// A land-use-only run (LoadTraffic 'N') ends "Terminated" with no fatal error:
// the line before its end line says what was not loaded and which key said so.
TEST(TownHistory, ALandUseOnlyRunSaysWhyItEndsTerminated) {
    for (const char* variant : {static_cast<const char*>(nullptr), "intervals"}) {
        SCOPED_TRACE(variant ? variant : "sample");
        TownRun run("LoadTraffic[1]\tN\r\n", nullptr, true, variant);
        const std::vector<std::string> history = run.History();
        ASSERT_GE(history.size(), 2u);
        EXPECT_TRUE(StartsWith(history.back(), "Terminated   ")) << history.back();
        EXPECT_EQ(history[history.size() - 2],
                  "No trips were loaded: LoadTraffic = N, a land-use-only run, ends after the land-use step.");
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [](const std::string& l) { return StartsWith(l, "No trips were loaded"); }),
                  1);
    }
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
    TownRun run("", nullptr, true, nullptr, nullptr, damage);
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
    TownRun town("");
    EXPECT_TRUE(town.ctx.run.TableFileFindings.empty());
    EXPECT_TRUE(StartsWith(town.History()[1], "Kez II Version: "));
}

}  // namespace
}  // namespace kez
