// The folders a Run command holds: a second run on them, in this process or
// another, is refused at its start naming the folder and the process of the run
// that holds it, and touches nothing; the first run ends as it would alone.
#include "run/project/run_folder_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sched.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/folder_lock.h"
#include "platform/recording_host.h"
#include "platform/set_aside_record.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "support/child_process.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ScratchFolder;

// The refusal's whole text (as the error output prints it; the box cuts a long
// one) for `folder` (ending with '/') held by this process.
std::string HeldText(const std::string& folder) {
    return "Folder in use by another run!\n\r" + folder.substr(0, folder.size() - 1) + " is held by the run of process " +
           std::to_string(::getpid()) + ": wait for that run to end, or give this run folders of its own";
}

// The last refusal's whole text in `p`, or "" when none was shown.
std::string LastStop(const fixture::ScratchProject& p) {
    return p.host.stopTexts.empty() ? std::string() : p.host.stopTexts.back();
}

// Every folder the run writes in is held, each once by its identity on disk:
// the reports, temporary and project folders, the cascade folder, and the
// folders the trip table and the mode times go to.
TEST(RunFolderLocks, EveryFolderOfTheRunIsHeldOnceByItsIdentity) {
    struct Case {
        const char* what;
        const char* reports;  // folder names under the scratch folder, "" for the project folder
        const char* temp;
        const char* cascade;
        const char* adds;   // AddVTripsDirectory and AddXTimesDirectory, with a table and times handed there
        const char* times;
        std::size_t held;
    };
    const Case cases[] = {
        {"four folders", "reports/", "temp/", "cascade/", nullptr, nullptr, 4},
        {"one folder named twice", "reports/", "reports/../reports", "cascade/", nullptr, nullptr, 3},
        {"both the project folder", "", "", "cascade/", nullptr, nullptr, 2},
        {"a missing temporary folder is left to the run's folder checks", "reports/", "missing/", "cascade/", nullptr,
         nullptr, 3},
        {"the cascade folder the reports folder by a linked name", "reports/", "temp/", "linked/", nullptr, nullptr, 3},
        {"the trip table and the mode times handed to folders of their own", "reports/", "temp/", "cascade/", "adds/",
         "times/", 6},
        {"the trip table and the mode times handed to the cascade folder", "reports/", "temp/", "cascade/",
         "cascade/", "cascade/", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScratchProject p;
        const auto folder = [&p](const char* name) { return *name ? p.folder.Folder() + name : std::string(); };
        fs::create_directories(p.folder.Folder() + "reports");
        fs::create_symlink(p.folder.Folder() + "reports", p.folder.Folder() + "linked");
        p.ctx.params.Mask = folder(c.reports);
        p.ctx.params.IntermediateMask = folder(c.temp);
        p.ctx.params.CascadeDirectory = folder(c.cascade);
        if (c.adds != nullptr) {
            fs::create_directories(folder(c.adds));
            fs::create_directories(folder(c.times));
            p.ctx.params.CascadeTable = 'T';
            p.ctx.params.AddVTripsPlace = 'A';
            p.ctx.params.AddVTripsDirectory = folder(c.adds);
            p.ctx.params.CascadeTimes = '3';
            p.ctx.params.Disutilities = 'Y';
            p.ctx.params.AddXTimesDirectory = folder(c.times);
        }
        const std::vector<std::string> names = fixture::FileNames(p.folder.Folder());

        RunFolderLocks locks;
        ASSERT_TRUE(locks.Hold(p.ctx));
        EXPECT_EQ(locks.Count(), c.held);
        // Held again by the same Run (a cascade back to the folder): nothing new, no refusal.
        EXPECT_TRUE(locks.Hold(p.ctx));
        EXPECT_TRUE(locks.HoldProject(p.ctx, true));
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
        EXPECT_EQ(LastStop(other), HeldText(reports));
        // Each folder of the run is held: a run of another project that writes
        // in it alone is refused on it.
        for (const char* name : {c.cascade, c.adds, c.times}) {
            if (name == nullptr) continue;
            SCOPED_TRACE(name);
            fixture::ScratchProject third;
            third.ctx.params.CascadeDirectory = folder(name);
            RunFolderLocks refused;
            EXPECT_FALSE(refused.Hold(third.ctx));
            EXPECT_EQ(LastStop(third), HeldText(folder(name)));
        }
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
    ASSERT_EQ(locks.Count(), 4u);

    EXPECT_FALSE(locks.Hold(p.ctx));
    EXPECT_EQ(LastStop(p), HeldText(p.temp()));
    EXPECT_EQ(locks.Count(), 4u);
    FolderLock reports;
    EXPECT_EQ(reports.Take(p.reports()), FolderLock::Outcome::Held);
    EXPECT_EQ(reports.Take(home.reports()), FolderLock::Outcome::Busy);
}

// A process of the number `pid` (one that ended and was waited for), made by
// clone3 with the number asked for; 0 where that is not permitted here (not
// root) or the number is taken. The child sleeps until killed.
pid_t ProcessNumbered(pid_t pid) {
    clone_args args {};
    args.exit_signal = SIGCHLD;
    pid_t number = pid;
    args.set_tid = reinterpret_cast<std::uintptr_t>(&number);
    args.set_tid_size = 1;
    const long made = ::syscall(SYS_clone3, &args, sizeof args);
    if (made == 0) {
        for (;;) ::pause();
    }
    return made == pid ? pid : 0;
}

// A folder held by a process that the process which took its lock started,
// that run being over: a run of an earlier version (its child made by fork
// keeps the lock), a child made by the clone system call (the run ended, or let
// go with its process living on, as the window's after its Run), two such
// children, and the ended run's number given to another process. The refusal
// names the process that took the lock, that its run has ended, and the
// processes that hold the folder, to wait for; never the process of the
// taker's number as a run to wait for.
TEST(RunFolderLocks, AFolderHeldByAProcessThatAnEndedRunStartedNamesThatProcess) {
    enum class Taker { EarlierVersionEnded, CloneEnded, CloneLetGoAndLives, TwoClonesEnded, CloneEndedNumberReused };
    const struct {
        const char* what;
        Taker taker;
    } cases[] = {
        {"a run of an earlier version, ended: its child made by fork", Taker::EarlierVersionEnded},
        {"a run that ended: its child made by clone", Taker::CloneEnded},
        {"a run that let go, its process living on: its child made by clone", Taker::CloneLetGoAndLives},
        {"a run that ended: two children made by clone", Taker::TwoClonesEnded},
        {"a run that ended, its number given to another process: its child made by clone",
         Taker::CloneEndedNumberReused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ScratchProject p;
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t taker = ::fork();
        ASSERT_GE(taker, 0);
        if (taker == 0) {
            ::close(told[0]);
            FolderLock lock;
            if (c.taker == Taker::EarlierVersionEnded) {
                // The lock taken as a run of an earlier version took it, with no
                // fork handler to close its child's copy.
                const int fd = ::open(p.reports().c_str(), O_RDONLY | O_DIRECTORY);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
            } else if (lock.Take(p.reports()) != FolderLock::Outcome::Held) {
                ::_exit(1);
            }
            for (int made = 0; made < (c.taker == Taker::TwoClonesEnded ? 2 : 1); ++made) {
                const pid_t child = c.taker == Taker::EarlierVersionEnded ? ::fork() : fixture::CloneChild();
                if (child == 0) {
                    ::close(told[1]);
                    for (int second = 0; second < 60; ++second) ::sleep(1);
                    ::_exit(0);
                }
                if (child < 0 || ::write(told[1], &child, sizeof child) != sizeof child) ::_exit(1);
            }
            if (c.taker != Taker::CloneLetGoAndLives) ::_exit(0);
            lock.Release();
            ::close(told[1]);  // the end of what it tells: it let go
            for (;;) ::pause();
        }
        ::close(told[1]);
        std::vector<long> children;
        for (pid_t child = 0; ::read(told[0], &child, sizeof child) == sizeof child;) children.push_back(child);
        ::close(told[0]);
        pid_t reused = 0;
        if (c.taker != Taker::CloneLetGoAndLives) {
            int status = 0;
            ASSERT_EQ(::waitpid(taker, &status, 0), taker);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            if (c.taker == Taker::CloneEndedNumberReused) reused = ProcessNumbered(taker);
        }

        RunFolderLocks locks;
        EXPECT_FALSE(locks.Hold(p.ctx));
        const std::vector<long> holders = FolderLockHolders(*IdentityOf(p.reports()));
        for (const long child : children) ::kill(static_cast<pid_t>(child), SIGKILL);
        for (const pid_t other : {c.taker == Taker::CloneLetGoAndLives ? taker : 0, reused}) {
            if (other == 0) continue;
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
        }
        if (c.taker == Taker::CloneEndedNumberReused && reused == 0) {
            std::printf("%s: not tried (a process of a chosen number is not permitted here)\n", c.what);
            continue;
        }
        ASSERT_EQ(children.size(), c.taker == Taker::TwoClonesEnded ? 2u : 1u);
        std::sort(children.begin(), children.end());
        EXPECT_EQ(holders, children);
        const std::string reports = p.reports();
        const std::string held =
            children.size() == 1
                ? "process " + std::to_string(children[0]) + ", which the run of process " + std::to_string(taker) +
                      " started (that run has ended): wait for process " + std::to_string(children[0]) + " to end"
                : "processes " + std::to_string(children[0]) + " and " + std::to_string(children[1]) +
                      ", which the run of process " + std::to_string(taker) +
                      " started (that run has ended): wait for those processes to end";
        EXPECT_EQ(LastStop(p), "Folder in use by another run!\n\r" + reports.substr(0, reports.size() - 1) +
                                   " is held by " + held + ", or give this run folders of its own");
    }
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
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(locks.Count(), 0u);
        EXPECT_FALSE(p.ctx.Stopped());
        EXPECT_TRUE(p.host.historyLines.empty());  // told once the History is there
        locks.TellUnlocked(p.ctx);
        std::vector<std::string> expected;
        for (const std::string& folder : {p.reports(), p.temp(), p.project(), p.cascade()}) {
            expected.push_back("Folder not locked against a second run: " + folder.substr(0, folder.size() - 1) + " (" +
                               c.reason + "); the run goes on without the lock.");
        }
        EXPECT_EQ(p.host.historyLines, expected);
        EXPECT_EQ(p.host.readingWarnings, expected);
        EXPECT_EQ(fixture::LinesOf(fixture::ReadFile(p.reports() + "History.txt")), expected);
        locks.TellUnlocked(p.ctx);  // told once
        EXPECT_EQ(p.host.historyLines.size(), 4u);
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
    ASSERT_EQ(secondHost.stopTexts.size(), 1u);
    EXPECT_EQ(secondHost.stopTexts[0], HeldText(first.folder + "Reports/"));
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

// The load of a project's parameters (the window's, the command line's) holds
// the project folder while it reads the folder's record and "Param.txt", and
// lets go then: a window that waits holds nothing. A killed run's record there
// is acted on first ("Param.txt"'s link goes back over the killed run's copy
// and the load reads through it); a live run's, whose holder the load finds,
// is left alone, the copy read as it stands. Where the link put back leads
// nowhere (the record damaged, or the planner's file gone), nothing is loaded,
// and the problem names the file, the record and the link.
TEST(RunFolderLocks, TheLoadActsOnlyOnARecordNoLiveRunHolds) {
    enum class Case { Live, Killed, LeadsNowhere };
    for (const Case c : {Case::Live, Case::Killed, Case::LeadsNowhere}) {
        SCOPED_TRACE(c == Case::Live     ? "a live run holds the project folder"
                     : c == Case::Killed ? "the run that set the link aside was killed"
                                         : "killed, and the link leads nowhere");
        ScratchFolder scratch;
        const std::string project = scratch.SubFolder("project");
        const std::string planner = scratch.SubFolder("planner");
        for (const char* name : {"HCM9-7.txt", "HCM9-13.txt", "HCM9-14.txt", "HCM10-4.txt", "Param.txt"}) {
            fs::copy_file(fixture::SampleFolder() + name, project + name);
        }
        // The planner's parameters behind the link; the run's copy with the
        // sample's value at the name, its entry in the record.
        std::string planners = fixture::ReadFile(project + "Param.txt");
        const std::string key = "\nEquilibriumIter[1]\t";
        const std::size_t at = planners.find(key) + key.size();
        planners.replace(at, planners.find('\r', at) - at, "3");
        if (c != Case::LeadsNowhere) fixture::WriteFile(planner + "Param.txt", planners);
        {
            SetAsideRecord record;
            record.Place(HeldFolders{{"project", project}});
            ASSERT_TRUE(record.LinkAside(project + "Param.txt", planner + "Param.txt"));
            ASSERT_TRUE(record.FileAt(project + "Param.txt", *RunFileAt(project + "Param.txt", false)));
        }
        const std::string recordFile = project + std::string(SetAsideRecord::kName);
        const std::string recorded = fixture::ReadFile(recordFile);
        ASSERT_FALSE(recorded.empty());
        FolderLock liveRun;
        if (c == Case::Live) {
            ASSERT_EQ(liveRun.Take(project), FolderLock::Outcome::Held);
        }

        RecordingHost host;
        Context ctx(host);
        RunControl control(ctx);
        control.Start({project}, project);
        std::error_code ec;
        const std::string putBack =
            "The link " + project + "Param.txt to " + planner + "Param.txt that a killed run set aside is put back.";
        switch (c) {
            case Case::Live:
                ASSERT_FALSE(ctx.run.ParametersMissing) << ctx.run.ParametersProblem;
                EXPECT_EQ(ctx.params.EquilibriumIter, 10);
                EXPECT_FALSE(fs::is_symlink(project + "Param.txt", ec));
                EXPECT_EQ(fixture::ReadFile(recordFile), recorded);
                EXPECT_TRUE(ctx.run.LeftByKilledRun.empty());
                break;
            case Case::Killed:
                ASSERT_FALSE(ctx.run.ParametersMissing) << ctx.run.ParametersProblem;
                EXPECT_EQ(ctx.params.EquilibriumIter, 3);
                EXPECT_EQ(fs::read_symlink(project + "Param.txt", ec), fs::path(planner + "Param.txt"));
                EXPECT_FALSE(fixture::FileExists(recordFile));
                EXPECT_EQ(ctx.run.LeftByKilledRun, std::vector<std::string>{putBack});
                break;
            case Case::LeadsNowhere: {
                EXPECT_TRUE(ctx.run.ParametersMissing);
                const std::string problem = project + "Param.txt: not found: the record " + recordFile +
                                            " put back the link to " + planner +
                                            "Param.txt there, which leads nowhere (the record may be damaged): put "
                                            "the link to your parameters back yourself";
                EXPECT_EQ(ctx.run.ParametersProblem, problem);
                ASSERT_EQ(host.messageBoxes.size(), 1u);
                EXPECT_EQ(host.messageBoxes[0].text, problem);
                EXPECT_TRUE(ctx.run.TextsNotGiven.empty()) << "the link is back: no text is kept from its file";
                EXPECT_EQ(fs::read_symlink(project + "Param.txt", ec), fs::path(planner + "Param.txt"));
                EXPECT_FALSE(fixture::FileExists(recordFile));
                EXPECT_EQ(ctx.run.LeftByKilledRun, std::vector<std::string>{putBack});
                break;
            }
        }
        if (c != Case::LeadsNowhere) {
            EXPECT_EQ(fixture::ReadFile(planner + "Param.txt"), planners);
        }
        // The window, waiting for its Run command, holds nothing.
        liveRun.Release();
        FolderLock next;
        EXPECT_EQ(next.Take(project), FolderLock::Outcome::Held);
    }
}

}  // namespace
}  // namespace kez
