// The end-of-run e-mail notice: the composer's argument vector, no notice
// without an '@', a composer that is not installed, a composer that fails, and
// an address that the composer would read as an option.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/run_notice.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// The fixture builds a fresh scratch run log, recording host and context for each test, so history
// lines and log text never carry over between tests.
class RunNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_.params.EmailAddress = "planner@example.org";
        // Mask is the reports folder; the attachment test below clears HistoryFile and expects
        // Mask followed by "History.txt".
        ctx_.params.Mask = "/reports/";
        // The run log of the command, in a folder other than Mask.
        ctx_.run.HistoryFile = log_.Write("History.txt", "");
    }
    fixture::ScratchFolder log_;
    RecordingHost host_;
    // ctx_ is declared after host_, so the host already exists when the context is built on it.
    Context ctx_{host_};
};

TEST_F(RunNoticeTest, ComposerGetsEachPartAsItsOwnArgument) {
    // Shell metacharacters and both kinds of quote must arrive unchanged as separate argv entries,
    // so nothing between SendRunNotice and the launcher may join, quote or split them.
    ctx_.params.EmailSubject = "Run; rm -rf / $(x)";
    ctx_.params.EmailText = "Body with \"quotes\" and 'more'";
    std::vector<std::string> seen;
    // The lambda takes the launcher's place: it keeps the argument vector and returns a default
    // ComposerLaunch, which the empty history then shows counts as no failure.
    SendRunNotice(ctx_, [&](const std::vector<std::string>& argv) {
        seen = argv;
        return ComposerLaunch{};
    });
    // The expected order is the program name, then subject, body and attachment each after its
    // flag, and the address last.
    EXPECT_EQ(seen, (std::vector<std::string>{"xdg-email", "--subject", "Run; rm -rf / $(x)", "--body",
                                              "Body with \"quotes\" and 'more'", "--attach",
                                              log_.Path("History.txt"), "planner@example.org"}));
    EXPECT_TRUE(host_.historyLines.empty());
}

TEST_F(RunNoticeTest, WhatIsSentAndWhatIsSaid) {
    // Each case gives the address, what the launcher reports, whether it throws, whether
    // SendRunNotice must call it at all, and the history lines expected.
    struct Case {
        const char* name;
        std::string address;
        ComposerLaunch::Outcome outcome;
        bool throws;
        bool called;
        std::vector<std::string> history;
    };
    const Case cases[] = {
        {"no @: no notice", "planner.example.org", ComposerLaunch::Outcome::Done, false, false, {}},
        {"empty address", "", ComposerLaunch::Outcome::Done, false, false, {}},
        {"@ anywhere is enough", "@", ComposerLaunch::Outcome::Done, false, true, {}},
        {"not installed: nothing said", "a@b", ComposerLaunch::Outcome::NotInstalled, false, true, {}},
        {"composer fails: a note", "a@b", ComposerLaunch::Outcome::Failed, false, true,
         {"E-mail notice not sent: composer said no."}},
        {"composer throws: a note", "a@b", ComposerLaunch::Outcome::Done, true, true,
         {"E-mail notice not sent: broken pipe."}},
        {"address read as an option", "--attach=/etc/x@y", ComposerLaunch::Outcome::Done, false, false,
         {"E-mail notice not sent: the address --attach=/etc/x@y begins with '-'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // historyLines would otherwise keep the previous case's notes.
        host_.historyLines.clear();
        ctx_.params.EmailAddress = c.address;
        bool called = false;
        SendRunNotice(ctx_, [&](const std::vector<std::string>&) {
            called = true;
            if (c.throws) throw std::runtime_error("broken pipe");
            // The detail text only appears in a note when the outcome is Failed; NotInstalled and
            // Done say nothing.
            return ComposerLaunch{c.outcome, "composer said no"};
        });
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(host_.historyLines, c.history);
        // A note goes into the run log too; the run is not stopped by a notice.
        std::string logged;
        // Each history line is expected in the run log followed by CR LF. For example, the Failed
        // case expects "E-mail notice not sent: composer said no.\r\n", and an empty history
        // expects an empty log.
        for (const std::string& line : c.history) logged += line + "\r\n";
        EXPECT_EQ(fixture::ReadFile(ctx_.run.HistoryFile), logged);
        EXPECT_FALSE(ctx_.Stopped());
        // Empties the run log so the next case compares against its own notes only.
        fixture::WriteFile(ctx_.run.HistoryFile, "");
    }
}

TEST_F(RunNoticeTest, AttachmentFallsBackToReportsFolderOutsideACommand) {
    ctx_.run.HistoryFile.clear();
    // Index 6 is the value after "--attach": name, --subject, subject, --body, body, --attach,
    // then the path.
    EXPECT_EQ(RunNoticeArguments(ctx_)[6], "/reports/History.txt");
}

// The composer as the run starts it: a fake "xdg-email" first on PATH writes
// each argument it receives on a line of its own.
TEST_F(RunNoticeTest, AddressBeginningWithADashNeverReachesTheComposer) {
    fixture::ScratchFolder bin;
    const std::string record = bin.Path("arguments.txt");
    const std::string composer = bin.Write(kMailComposer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                              record + "'\n");
    // owner_all gives the owner execute permission, without which the script could not be started.
    std::filesystem::permissions(composer, std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // An unset PATH is kept as an empty string so it can still be restored below.
    const std::string savedPath = oldPath ? oldPath : "";
    // Prepending the scratch folder makes the fake composer win over any installed program of the
    // same name.
    setenv("PATH", (bin.Folder() + ":" + savedPath).c_str(), 1);

    ctx_.params.EmailSubject = "Run over";
    ctx_.params.EmailText = "See the log.";
    struct Case {
        std::string address;
        std::string recorded;  // the composer's arguments, one a line; empty: not started
        std::vector<std::string> history;
    } cases[] = {
        {"planner@example.org",
         "--subject\nRun over\n--body\nSee the log.\n--attach\n" + log_.Path("History.txt") + "\nplanner@example.org\n",
         {}},
        {"-x@y", "", {"E-mail notice not sent: the address -x@y begins with '-'."}},
        {"--attach=/etc/passwd@y", "", {"E-mail notice not sent: the address --attach=/etc/passwd@y begins with '-'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // With the record removed, a composer that never starts leaves no file, and the empty
        // expectation for a refused address depends on that.
        std::filesystem::remove(record);
        host_.historyLines.clear();
        ctx_.params.EmailAddress = c.address;
        // The one-argument overload starts the real program found through PATH.
        SendRunNotice(ctx_);
        EXPECT_EQ(fixture::ReadFile(record), c.recorded);
        EXPECT_EQ(host_.historyLines, c.history);
        EXPECT_FALSE(ctx_.Stopped());
    }
    setenv("PATH", savedPath.c_str(), 1);
}

// LaunchProgram maps a program that cannot be found to NotInstalled, exit code 0 to Done, and any
// other code to Failed with a detail naming the program and code, e.g. "false" exits 1.
TEST(ProgramLauncher, MissingProgramIsNotInstalledAndExitCodesAreRead) {
    EXPECT_EQ(LaunchProgram({"kez-no-such-mail-composer"}).outcome, ComposerLaunch::Outcome::NotInstalled);
    EXPECT_EQ(LaunchProgram({"true"}).outcome, ComposerLaunch::Outcome::Done);
    const ComposerLaunch failed = LaunchProgram({"false"});
    EXPECT_EQ(failed.outcome, ComposerLaunch::Outcome::Failed);
    EXPECT_EQ(failed.detail, "false ended with code 1");
}

}  // namespace
}  // namespace kez
