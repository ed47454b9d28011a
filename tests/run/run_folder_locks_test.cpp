// The folders a Run command holds: a second run on them, in this process or
// another, is refused at its start naming the folder and the process of the run
// that holds it, and touches nothing; the first run ends as it would alone.
#include "run/project/run_folder_locks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/folder_lock.h"
#include "platform/recording_host.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// The refusal's box text for `folder` (ending with '/') held by this process.
std::string HeldText(const std::string& folder) {
    return "Folder in use by another run!\n\r" + folder.substr(0, folder.size() - 1) + " is held by the run of process " +
           std::to_string(::getpid());
}

TEST(RunFolderLocks, TheReportsAndTemporaryFoldersAreHeldOnceEach) {
    struct Case {
        const char* what;
        const char* reports;  // folder names under the scratch folder, "" for the project folder
        const char* temp;
        std::size_t held;
    };
    const Case cases[] = {
        {"two folders", "reports/", "temp/", 2},
        {"one folder named twice", "reports/", "reports/../reports", 1},
        {"both the project folder", "", "", 1},
        {"a missing temporary folder is left to the run's folder checks", "reports/", "missing/", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScratchProject p;
        const auto folder = [&p](const char* name) { return *name ? p.folder.Folder() + name : std::string(); };
        p.ctx.params.Mask = folder(c.reports);
        p.ctx.params.IntermediateMask = folder(c.temp);
        const std::vector<std::string> names = fixture::FileNames(p.folder.Folder());

        RunFolderLocks locks;
        ASSERT_TRUE(locks.Hold(p.ctx));
        EXPECT_EQ(locks.Count(), c.held);
        // Held again by the same Run (a cascade back to the folder): nothing new, no refusal.
        EXPECT_TRUE(locks.Hold(p.ctx));
        EXPECT_EQ(locks.Count(), c.held);
        EXPECT_FALSE(p.ctx.Stopped());
        // Another Run in this process is refused on the reports folder, and holds nothing.
        fixture::ScratchProject other;
        other.ctx.run.ProjectFolder = p.project();
        other.ctx.params.Mask = p.ctx.params.Mask;
        other.ctx.params.IntermediateMask = p.ctx.params.IntermediateMask;
        RunFolderLocks second;
        EXPECT_FALSE(second.Hold(other.ctx));
        EXPECT_EQ(second.Count(), 0u);
        EXPECT_TRUE(other.ctx.Stopped());
        const std::string reports = *c.reports ? folder(c.reports) : p.project();
        EXPECT_EQ(other.LastError(), HeldText(reports));
        // Let go, the folders are free; no file was added anywhere.
        locks.ReleaseAfter(0);
        EXPECT_EQ(locks.Count(), 0u);
        EXPECT_TRUE(second.Hold(other.ctx));
        EXPECT_EQ(fixture::FileNames(p.folder.Folder()), names);
    }
}

// The temporary folder held by another run after the reports folder was taken:
// the refused call lets go of what it took, and keeps what the Run held before.
TEST(RunFolderLocks, ARefusedCallLetsGoOfWhatItTook) {
    fixture::ScratchProject p;
    FolderLock otherRun;
    ASSERT_EQ(otherRun.Take(p.temp()), FolderLock::Outcome::Held);
    fixture::ScratchProject home;
    RunFolderLocks locks;
    ASSERT_TRUE(locks.Hold(home.ctx));
    ASSERT_EQ(locks.Count(), 2u);

    EXPECT_FALSE(locks.Hold(p.ctx));
    EXPECT_EQ(p.LastError(), HeldText(p.temp()));
    EXPECT_EQ(locks.Count(), 2u);
    FolderLock reports;
    EXPECT_EQ(reports.Take(p.reports()), FolderLock::Outcome::Held);
    EXPECT_EQ(reports.Take(home.reports()), FolderLock::Outcome::Busy);
}

// A folder whose lock the file system refuses (no lock support, a network file
// system's refusal) is run unprotected: the call goes on, holds nothing, and
// tells the History and the error output which folder and why, once each.
TEST(RunFolderLocks, AFolderThatCannotBeLockedIsNamedWithItsReasonAndTheRunGoesOn) {
    struct Case {
        int error;
        const char* reason;
    } cases[] = {{ENOLCK, "No locks available"}, {EOPNOTSUPP, "Operation not supported"}, {EIO, "Input/output error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        fixture::ScratchProject p;
        p.ctx.run.HistoryFile = p.reports() + "History.txt";
        int calls = 0;
        RunFolderLocks locks([&](int) {
            ++calls;
            return c.error;
        });
        ASSERT_TRUE(locks.Hold(p.ctx));
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(locks.Count(), 0u);
        EXPECT_FALSE(p.ctx.Stopped());
        EXPECT_TRUE(p.host.historyLines.empty());  // told once the History is there
        locks.TellUnlocked(p.ctx);
        std::vector<std::string> expected;
        for (const std::string& folder : {p.reports(), p.temp()}) {
            expected.push_back("Folder not locked against a second run: " + folder.substr(0, folder.size() - 1) + " (" +
                               c.reason + "); the run goes on without the lock.");
        }
        EXPECT_EQ(p.host.historyLines, expected);
        EXPECT_EQ(p.host.readingWarnings, expected);
        EXPECT_EQ(fixture::LinesOf(fixture::ReadFile(p.reports() + "History.txt")), expected);
        locks.TellUnlocked(p.ctx);  // told once
        EXPECT_EQ(p.host.historyLines.size(), 2u);
        // Nothing was left held: another run takes the folders.
        FolderLock other;
        EXPECT_EQ(other.Take(p.reports()), FolderLock::Outcome::Held);
    }
}

// The Town run through the Run command; while its first pass is under way, a
// second Run command on the same folder (as a second kez, or the window's Run,
// would give it).
TEST(RunFolderLocks, ASecondRunOnTheFolderIsRefusedTouchingNothingAndTheFirstEndsAsAlone) {
    fixture::ScenarioRun alone(fixture::Scenario{}, 2);
    alone.Run();
    ASSERT_FALSE(alone.Terminated());
    ASSERT_TRUE(alone.StopMessages().empty());

    fixture::ScenarioRun first(fixture::Scenario{}, 2);
    bool secondRan = false;
    std::map<std::string, std::string> before, after;
    RecordingHost secondHost;
    Context second(secondHost);
    first.ctx.hooks->PostIteration = [&] {
        if (secondRan) return true;
        secondRan = true;
        before = fixture::FilesUnder(first.folder);
        RunControl control(second);
        control.Start({first.folder, "auto"}, first.folder);
        EXPECT_FALSE(second.run.ParametersMissing);
        control.RunCommand();
        after = fixture::FilesUnder(first.folder);
        return true;
    };
    first.Run();

    ASSERT_TRUE(secondRan);
    // The second run: refused with the folder and the process, every file as it was.
    EXPECT_TRUE(second.run.RunCommandTerminated);
    ASSERT_EQ(secondHost.messageBoxes.size(), 1u);
    EXPECT_EQ(secondHost.messageBoxes[0].caption, "Terminating");
    EXPECT_EQ(secondHost.messageBoxes[0].text, HeldText(first.folder + "Reports/"));
    EXPECT_TRUE(secondHost.historyLines.empty());
    ASSERT_TRUE(before.count("Reports/History.txt"));
    fixture::ExpectSameFiles(before, after);
    // The first run: as it ends alone, to the byte.
    EXPECT_FALSE(first.Terminated());
    EXPECT_TRUE(first.StopMessages().empty());
    const std::map<std::string, std::string> mine = first.ComparableFiles();
    const std::map<std::string, std::string> theirs = alone.ComparableFiles();
    fixture::ExpectSameFiles(theirs, mine, "is missing", "differs");
    // Its end let go of the folders: a run now starts.
    RunFolderLocks again;
    EXPECT_TRUE(again.Hold(first.ctx));
}

}  // namespace
}  // namespace kez
