// Two real kez processes on folders one of them holds: the first (A) held still
// at each step of its setting aside, its record's writes and its putting back
// in a folder the second (B) writes in. B is refused at its start, naming that
// folder and A's process, and touches nothing anywhere; A killed -9 there, the
// next start (B's) acts on the record A left, and every planner's link is a
// link again, to the planner's file, as both runs then end "Done". Two layouts:
// two projects handing their trip tables to one cascade folder, where the
// planner's own table stands behind a link; and a chain of scenarios, B's
// cascade folder being A's project folder, whose "Param.txt" is a link to a
// parameter file the planner keeps elsewhere. A second start on A's own
// project folder leaves A's record there alone; and a child that a hook
// library forks holds none of a run's folders, while one it makes by the clone
// system call is named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder_lock.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;

// The project `folder` (ending with '/') as a copy of the sample with `values`
// in place of its own ("Key[1]" -> value).
void LayProject(const std::string& folder, const std::map<std::string, std::string>& values) {
    fs::create_directories(folder);
    fs::copy(fixture::SampleFolder(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string text = ReadFile(folder + "Param.txt");
    for (const auto& [key, value] : values) {
        const std::string line = "\n" + key + "\t";
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t from = at + line.size();
        text.replace(from, text.find_first_of("\r\n", from) - from, value);
    }
    WriteFile(folder + "Param.txt", text);
}

// Every name under `root` with what stands there: a link's text, a folder, or
// a file as made and last written (its inode, length and modification time),
// so that a file written again with the same bytes is told too.
std::map<std::string, std::string> Names(const std::string& root) {
    std::map<std::string, std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what;
        if (S_ISLNK(st.st_mode)) {
            what = "a link to " + fs::read_symlink(path).string();
        } else if (S_ISDIR(st.st_mode)) {
            what = "a folder";
        } else {
            what = "file " + std::to_string(st.st_ino) + " of " + std::to_string(st.st_size) + " bytes written at " +
                   std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        }
        names[path.substr(root.size())] = what;
    }
    return names;
}

std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string changed;
    for (const auto& [name, what] : after) {
        const auto it = before.find(name);
        if (it == before.end()) {
            changed += name + " made; ";
        } else if (it->second != what) {
            changed += name + " changed; ";
        }
    }
    for (const auto& [name, what] : before) {
        if (!after.count(name)) changed += name + " gone; ";
    }
    return changed;
}

// kez on `project`, its error output into `errors`; `stopAt` > 0: held still at
// that watched call in `watched` (the library's note of it in `note`).
// `program`: a copy of kez in a folder of its own, with a hook library beside it.
pid_t StartKez(const std::string& project, const std::string& errors, const std::string& watched = {}, long stopAt = 0,
               const std::string& note = {}, const std::string& program = KEZ_PROGRAM) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (stopAt > 0) {
        ::setenv("LD_PRELOAD", KEZ_STOP_LIBRARY, 1);
        ::setenv("KEZ_STOP_FOLDER", watched.c_str(), 1);
        ::setenv("KEZ_STOP_AT", std::to_string(stopAt).c_str(), 1);
        ::setenv("KEZ_STOP_NOTE", note.c_str(), 1);
    }
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = ::open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0) ::_exit(127);
    ::dup2(err, STDERR_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::execl(program.c_str(), "kez", project.c_str(), "auto", static_cast<char*>(nullptr));
    ::_exit(127);
}

// How `pid` ended or stopped (waitpid's status), within two minutes; -1 when it did not.
int WaitFor(pid_t pid, int options = 0) {
    for (int tenths = 0; tenths < 1200; ++tenths) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, options | WNOHANG);
        if (got == pid) return status;
        if (got < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// kez on `project` to its end: its exit status (-1: ended otherwise).
int RunKez(const std::string& project, const std::string& errors, const std::string& program = KEZ_PROGRAM) {
    const int status = WaitFor(StartKez(project, errors, {}, 0, {}, program));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A layout of the two projects under `root`, and the planner's links whose
// files the runs must never lose: each name and the planner's file behind it.
struct Layout {
    const char* what;
    std::function<void(const std::string& root)> lay;
    std::string watched;  // the folder A is held still in, under the root
    std::vector<std::pair<std::string, std::string>> links;
};

// Each planner's link a link to its file, and that file a regular file.
std::string LinksLost(const std::string& root, const Layout& layout) {
    std::string lost;
    for (const auto& [name, file] : layout.links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(root + name, ec)) || fs::read_symlink(root + name, ec) != root + file) {
            lost += name + " is no link to " + file + "; ";
        }
        if (!fs::is_regular_file(fs::symlink_status(root + file, ec))) lost += file + " is no file; ";
    }
    return lost;
}

std::vector<Layout> Layouts() {
    const std::map<std::string, std::string> handsOn = {
        {"CascadeTable[1]", "A"}, {"GetVehicleTrips[1]", "N"}, {"MaximumCascades[1]", "0"},
        {"EquilibriumIter[1]", "1"}, {"MaxThreads[1]", "2"}};
    return {
        {"two projects handing their trip tables to one cascade folder",
         [handsOn](const std::string& root) {
             auto values = handsOn;
             values["CascadeDirectory[1]"] = root + "shared/";
             LayProject(root + "A/", values);
             LayProject(root + "B/", values);
             fs::create_directories(root + "shared");
             fs::create_directories(root + "planner");
             fs::copy_file(fixture::SampleFolder() + "AddVTrips.txt", root + "planner/master.txt");
             fs::create_symlink(root + "planner/master.txt", root + "shared/AddVTrips.txt");
         },
         "shared/",
         {{"shared/AddVTrips.txt", "planner/master.txt"}}},
        {"a chain of scenarios: B's cascade folder is A's project folder, whose Param.txt is a link",
         [handsOn](const std::string& root) {
             std::map<std::string, std::string> alone = {{"EquilibriumIter[1]", "1"}, {"MaxThreads[1]", "2"}};
             LayProject(root + "A/", alone);
             auto values = handsOn;
             values["CascadeDirectory[1]"] = root + "A/";
             LayProject(root + "B/", values);
             fs::create_directories(root + "planner");
             fs::rename(root + "A/Param.txt", root + "planner/Param.txt");
             fs::create_symlink(root + "planner/Param.txt", root + "A/Param.txt");
         },
         "A/",
         {{"A/Param.txt", "planner/Param.txt"}}},
    };
}

TEST(LiveRunFolders, ASecondRunIsRefusedAtEachStepOfTheFirstsAndAKilledFirstsRecordIsActedOn) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.what);
        int points = 0;
        for (long at = 1; at < 400; ++at) {
            SCOPED_TRACE("A held at its watched call " + std::to_string(at));
            ScratchFolder scratch;
            const std::string root = scratch.SubFolder("t");
            layout.lay(root);
            if (HasFatalFailure()) return;
            const std::string note = scratch.Path("note.txt");
            const pid_t a = StartKez(root + "A/", scratch.Path("a.err"), root + layout.watched, at, note);
            const int held = WaitFor(a, WUNTRACED);
            ASSERT_NE(held, -1) << "A did not stop nor end";
            if (!WIFSTOPPED(held)) {
                // Past A's last step there: it ran to its end alone.
                ASSERT_TRUE(WIFEXITED(held)) << held;
                EXPECT_EQ(WEXITSTATUS(held), 0) << ReadFile(scratch.Path("a.err"));
                EXPECT_EQ(LinksLost(root, layout), "");
                break;
            }
            ++points;
            const std::string step = ReadFile(note);
            SCOPED_TRACE("at " + step);

            // B, while A is held there: refused, naming the folder and A's process.
            const std::map<std::string, std::string> before = Names(root);
            EXPECT_EQ(RunKez(root + "B/", scratch.Path("b.err")), 1);
            const std::string refusal = ReadFile(scratch.Path("b.err"));
            const std::string folder = root + layout.watched;
            EXPECT_NE(refusal.find("Folder in use by another run!"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(folder.substr(0, folder.size() - 1) + " is held by the run of process " +
                                   std::to_string(a)),
                      std::string::npos)
                << refusal;
            EXPECT_EQ(Changes(before, Names(root)), "") << "B touched these while A was held";

            // A killed there: B's start acts on its record; then both run to "Done".
            ::kill(a, SIGKILL);
            ::kill(a, SIGCONT);
            const int killed = WaitFor(a);
            ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
            EXPECT_EQ(RunKez(root + "B/", scratch.Path("b.err")), 0) << ReadFile(scratch.Path("b.err"));
            EXPECT_EQ(LinksLost(root, layout), "") << "after B's run";
            EXPECT_EQ(RunKez(root + "A/", scratch.Path("a.err")), 0) << ReadFile(scratch.Path("a.err"));
            EXPECT_EQ(LinksLost(root, layout), "") << "after A's run";
            if (HasFailure()) break;  // one step's failures are enough to read
        }
        EXPECT_GT(points, 3) << "A was held at few steps";
        std::printf("%s: A held at %d steps\n", layout.what, points);
    }
}

// A second start on the very project folder of a live run, held still once it
// set the link at its "Param.txt" aside: the load finds the folder held and
// leaves that run's record alone (it reads the run's copy as it stands), the
// Run command is refused, and the link is still aside, the record untouched,
// nothing anywhere changed. Killed, the run's record is the next start's: the
// link goes back.
TEST(LiveRunFolders, ASecondStartOnALiveRunsProjectFolderLeavesItsRecordAlone) {
    bool tried = false;
    for (long at = 1; at < 40 && !tried; ++at) {
        SCOPED_TRACE("A held at its watched call " + std::to_string(at));
        ScratchFolder scratch;
        const std::string root = scratch.SubFolder("t");
        LayProject(root + "A/", {{"EquilibriumIter[1]", "0"}, {"MaxThreads[1]", "2"}});
        fs::create_directories(root + "planner");
        fs::rename(root + "A/Param.txt", root + "planner/Param.txt");
        fs::create_symlink(root + "planner/Param.txt", root + "A/Param.txt");
        const Layout layout{"", nullptr, "A/", {{"A/Param.txt", "planner/Param.txt"}}};
        const std::string note = scratch.Path("note.txt");
        const pid_t a = StartKez(root + "A/", scratch.Path("a.err"), root + "A/", at, note);
        const int held = WaitFor(a, WUNTRACED);
        ASSERT_TRUE(held != -1 && WIFSTOPPED(held)) << "A ran past its setting aside: " << ReadFile(scratch.Path("a.err"));
        const std::string record = root + "A/.kez-set-aside";
        std::error_code ec;
        // Not yet there: the link is not aside, or its record not written whole.
        if (fs::is_symlink(root + "A/Param.txt", ec) || !fs::is_regular_file(root + "A/Param.txt", ec) ||
            ReadFile(record).find(root + "planner/Param.txt\t") == std::string::npos) {
            ::kill(a, SIGKILL);
            ::kill(a, SIGCONT);
            WaitFor(a);
            continue;
        }
        tried = true;
        SCOPED_TRACE("at " + ReadFile(note));
        const std::string recorded = ReadFile(record);
        const std::map<std::string, std::string> before = Names(root);

        EXPECT_EQ(RunKez(root + "A/", scratch.Path("b.err")), 1);
        const std::string refusal = ReadFile(scratch.Path("b.err"));
        EXPECT_NE(refusal.find("Folder in use by another run!"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(" is held by the run of process " + std::to_string(a)), std::string::npos) << refusal;
        EXPECT_FALSE(fs::is_symlink(root + "A/Param.txt", ec)) << "the live run's link was put back under it";
        EXPECT_EQ(ReadFile(record), recorded) << "the live run's record was acted on";
        EXPECT_EQ(Changes(before, Names(root)), "") << "the second start touched these while A was held";

        ::kill(a, SIGKILL);
        ::kill(a, SIGCONT);
        const int killed = WaitFor(a);
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
        EXPECT_EQ(RunKez(root + "A/", scratch.Path("b.err")), 0) << ReadFile(scratch.Path("b.err"));
        EXPECT_EQ(LinksLost(root, layout), "") << "after the next run";
    }
    EXPECT_TRUE(tried) << "A was never held with the link aside";
}

// A hook library's PostRun that makes a child living on after the run without
// starting a program. Made by fork(), the child holds none of the run's
// folders: a second run of the project while it lives is not refused, and both
// end "Done". Made by the clone system call itself, the child keeps every
// folder of the run: a second run is refused, naming the child and the run
// that started it, and touches nothing; once the child ended, a run ends "Done".
TEST(LiveRunFolders, AChildAHookForksHoldsNoneOfTheRunsFoldersAndOneItClonesIsNamed) {
    for (const bool clone : {false, true}) {
        SCOPED_TRACE(clone ? "made by clone" : "made by fork");
        ScratchFolder scratch;
        const std::string root = scratch.SubFolder("t");
        fs::create_directories(root + "program");
        const std::string kez = root + "program/kez";
        fs::copy_file(KEZ_PROGRAM, kez);
        fs::copy_file(KEZ_FORKING_HOOK_LIBRARY, root + "program/libkezlib64.so");
        LayProject(root + "A/", {{"EquilibriumIter[1]", "0"}, {"MaxThreads[1]", "2"}});
        if (HasFatalFailure()) return;
        const std::string children = scratch.Path("children.txt");
        ::setenv("KEZ_HOOK_CHILDREN", children.c_str(), 1);
        if (clone) ::setenv("KEZ_HOOK_CLONE", "1", 1);
        const pid_t firstRun = StartKez(root + "A/", scratch.Path("first.err"), {}, 0, {}, kez);
        const int first = WaitFor(firstRun);
        const std::string afterFirst = ReadFile(children);
        const std::map<std::string, std::string> before = Names(root);
        const int second = RunKez(root + "A/", scratch.Path("second.err"), kez);
        const std::map<std::string, std::string> afterSecond = Names(root);
        ::unsetenv("KEZ_HOOK_CLONE");

        std::vector<pid_t> pids;
        std::istringstream listed(ReadFile(children));
        for (long pid = 0; listed >> pid;) pids.push_back(static_cast<pid_t>(pid));
        const bool firstChildLived = !pids.empty() && ::kill(pids.front(), 0) == 0;
        for (const pid_t pid : pids) ::kill(pid, SIGKILL);
        EXPECT_TRUE(WIFEXITED(first) && WEXITSTATUS(first) == 0) << ReadFile(scratch.Path("first.err"));
        ASSERT_FALSE(afterFirst.empty()) << "the first run's PostRun made no child";
        EXPECT_TRUE(firstChildLived) << "the first run's child ended before the second run";
        const std::string refusal = ReadFile(scratch.Path("second.err"));
        if (!clone) {
            EXPECT_EQ(second, 0) << refusal;
            EXPECT_EQ(refusal.find("Folder in use"), std::string::npos) << refusal;
            EXPECT_EQ(pids.size(), 2u);
        } else {
            const std::string child = std::to_string(pids.front());
            EXPECT_EQ(second, 1) << refusal;
            EXPECT_NE(refusal.find("Folder in use by another run!"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(" is held by process " + child + ", which the run of process " +
                                   std::to_string(firstRun) + " started (that run has ended): wait for process " +
                                   child + " to end, or give this run folders of its own"),
                      std::string::npos)
                << refusal;
            EXPECT_EQ(Changes(before, afterSecond), "") << "the refused run touched these";
            EXPECT_EQ(pids.size(), 1u);
            // The child ended: the folders are free.
            for (int tenths = 0; tenths < 100 && !ProcessEnded(pids.front()); ++tenths) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_EQ(RunKez(root + "A/", scratch.Path("third.err")), 0) << ReadFile(scratch.Path("third.err"));
        }
        ::unsetenv("KEZ_HOOK_CHILDREN");
    }
}

}  // namespace
}  // namespace kez
