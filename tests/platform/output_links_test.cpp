// The links at outputs' names that a run sets aside: the file behind each is
// given the run's text whole or not at all, with what it had (permissions,
// owner, group, extended attributes); a kill at any step of a run leaves every
// link back after the next run's start, and a second signal puts them back at
// once; every file behind them then as it was or whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "platform/set_aside_record.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::Child;
using fixture::InChild;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256] = {};
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(got));
}

bool WriteOver(OutputFiles& outputs, const std::string& path, const std::string& text) {
    bool cut = false;
    const int fd = outputs.OpenToWriteOver(path, Overwrite::Afresh, cut);
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return CutAndClose(fd, cut, written) == 0 && ok;
}

// The names of a folder that a give-back or a move may leave: work files and the record.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> left;
    for (const std::string& name : fixture::FileNames(folder)) {
        if (IsReplacementWorkName(name) || name == SetAsideRecord::kName) left.push_back(name);
    }
    return left;
}

// What stands behind the link at a run's output decides how the run's text gets
// there: a file is replaced whole by a work file beside it given its
// permissions, owner, group and extended attributes; a file that must keep its
// inode (other hard links, a mount point) is written in place once the room is
// reserved. A file that cannot be given the text (a full or read-only file
// system, a protected file, one of the run's inputs) stays as it was, the link
// is put back all the same, and the run's text is kept beside the link under
// the name the problem gives.
TEST(OutputLinks, TheFileBehindALinkIsGivenTheRunsTextWholeOrKeptAsItWas) {
    enum class Given { Whole, InPlace, Kept };
    const std::string old(40 * 1024, 'o');
    const std::string text(48 * 1024, 'n');
    struct Row {
        const char* what;
        // The planner's file made at `target` (its folder there), with its
        // attributes; false: this row cannot be set up here. Runs in a private
        // mount namespace when `mounts`.
        std::function<bool(const std::string& target, const std::string& scratch)> make;
        bool mounts;
        bool input;  // the file is one of the run's inputs
        Given given;
        int chain = 0;  // links of the planner's between the output's link and the file
    };
    const auto plain = [&old](const std::string& target, const std::string&) {
        WriteFile(target, old);
        ::chmod(target.c_str(), 0640);
        return ::setxattr(target.c_str(), "user.note", "mine", 4, 0) == 0 || errno == ENOTSUP;
    };
    const auto onSmallDisk = [&old](bool readOnly) {
        return [&old, readOnly](const std::string& target, const std::string&) {
            const std::string folder = fs::path(target).parent_path().string();
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
            WriteFile(target, old);
            ::chmod(target.c_str(), 0640);
            return !readOnly || ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        };
    };
    const std::vector<Row> rows = {
        {"a file of the planner's", plain, false, false, Given::Whole},
        {"a file on another file system",
         [&old](const std::string& target, const std::string&) {
             const std::string folder = fs::path(target).parent_path().string();
             if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
             WriteFile(target, old);
             return ::chmod(target.c_str(), 0604) == 0;
         },
         true, false, Given::Whole},
        {"a file on a file system too full for a second copy", onSmallDisk(false), true, false, Given::Kept},
        {"a file on a read-only file system", onSmallDisk(true), true, false, Given::Kept},
        {"a file the planner protected",
         [&old](const std::string& target, const std::string&) {
             WriteFile(target, old);
             return ::chmod(target.c_str(), 0444) == 0;
         },
         false, false, Given::Kept},
        {"one of the run's inputs", plain, false, true, Given::Kept},
        {"a hard-linked file of another owner",
         [&old](const std::string& target, const std::string& scratch) {
             WriteFile(target, old);
             fs::create_hard_link(target, scratch + "other-name");
             return ::chown(target.c_str(), 4321, 4321) == 0;
         },
         false, false, Given::InPlace},
        {"a mount point",
         [&old](const std::string& target, const std::string& scratch) {
             WriteFile(target, "under the mount");
             WriteFile(scratch + "host-file", old);
             return ::mount((scratch + "host-file").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
         },
         true, false, Given::InPlace},
        // Written in place only once the room for the whole text is reserved: the
        // disk has room for less than the text adds to the file.
        {"a hard-linked file on a disk without room for the longer text",
         [&old, &text](const std::string& target, const std::string&) {
             const std::string folder = fs::path(target).parent_path().string();
             if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
             WriteFile(target, old);
             fs::create_hard_link(target, folder + "/other-name");
             // One page left of the sixteen: fewer than the text adds.
             WriteFile(folder + "/filler", std::string(64 * 1024 - old.size() - 4096, 'f'));
             return text.size() - old.size() > 4096;
         },
         true, false, Given::Kept},
        // The whole chain followed, as the system follows it (40 links at most).
        {"a file behind a chain of 40 links", plain, false, false, Given::Whole, 39},
    };
    std::vector<std::string> skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        const std::string planner = folder.SubFolder("planner");
        const std::string target = planner + "Output.dta";
        const std::string output = reports + "Output.dta";
        const std::string findings = folder.Path("findings");
        // The row's checks, as lines of what went wrong (none: it held).
        const auto check = [&]() -> int {
            if (row.mounts && (::unshare(CLONE_NEWNS) != 0 ||
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
                return fixture::kChildSkips;
            }
            if (!row.make(target, folder.Folder())) return fixture::kChildSkips;
            // Each link of the chain, by the text it holds.
            std::vector<std::pair<std::string, std::string>> chain;
            std::string linked = target;
            for (int k = 1; k <= row.chain; ++k) {
                const std::string link = planner + "link" + std::to_string(k);
                fs::create_symlink(linked, link);
                chain.emplace_back(link, linked);
                linked = link;
            }
            fs::create_symlink(linked, output);
            const struct stat before = StatOf(target);
            const std::string note = Attribute(target, "user.note");
            const std::string was = ReadFile(target);
            FileSystem files;
            OutputFiles outputs(files);
            outputs.BeginRun(reports);
            std::string wrong;
            if (!WriteOver(outputs, output, text)) wrong += "the run could not write its output; ";
            // An input named as the run reads it (a link to one is refused at the start).
            if (row.input) outputs.Protect({target});
            const std::vector<std::string> problems = outputs.EndRun();
            const struct stat after = StatOf(target);
            const auto expect = [&wrong](bool holds, const char* what) {
                if (!holds) wrong += std::string(what) + "; ";
            };
            expect(fs::is_symlink(output) && fs::read_symlink(output) == fs::path(linked), "the link is not back");
            for (const auto& [link, leadsTo] : chain) {
                expect(fs::is_symlink(link) && fs::read_symlink(link) == fs::path(leadsTo), "a link of the chain changed");
            }
            expect(after.st_mode == before.st_mode, "the mode changed");
            expect(after.st_uid == before.st_uid && after.st_gid == before.st_gid, "the owner or group changed");
            expect(Attribute(target, "user.note") == note, "the extended attribute changed");
            expect(Leftovers(planner).empty() && Leftovers(reports).empty(), "a work file or the record is left");
            const std::string kept = KeptNameBeside(output);
            if (row.given == Given::Kept) {
                expect(ReadFile(target) == was && after.st_ino == before.st_ino, "the file behind is not as it was");
                expect(problems.size() == 1 && problems[0].find(kept) != std::string::npos, "the problem names no kept file");
                expect(fixture::FileExists(kept) && ReadFile(kept) == text, "the run's text is not kept");
            } else {
                expect(ReadFile(target) == text, "the file behind is not given the run's text");
                expect(problems.empty(), "a problem was said");
                expect(!fixture::FileExists(kept), "a kept file is there");
                expect((after.st_ino == before.st_ino) == (row.given == Given::InPlace),
                       row.given == Given::InPlace ? "the file lost its inode" : "the file was written in place");
            }
            if (!wrong.empty()) WriteFile(findings, wrong);
            return wrong.empty() ? 0 : 1;
        };
        const Child child = InChild(check);
        if (child == Child::Skipped) {
            skipped.push_back(row.what);
            continue;
        }
        EXPECT_EQ(child, Child::Passed) << (fixture::FileExists(findings) ? ReadFile(findings) : "the check ended");
    }
    if (!skipped.empty()) std::printf("rows not set up here: %zu (the first: %s)\n", skipped.size(), skipped[0].c_str());
}

// The planner's names of the kill table: each an output's name of the run with a
// link to a file of the planner's (one on another file system where one is at
// hand, one to a file not there yet), and what a plain run leaves behind each.
struct KillProject {
    std::string reports;
    std::string planner;
    std::string other;  // a folder on another file system, or ""
    std::map<std::string, std::string> links;  // output's name -> the file behind it
};

KillProject MakeKillProject(const ScratchFolder& folder, const std::string& other) {
    KillProject p;
    p.reports = folder.SubFolder("Reports");
    p.planner = folder.SubFolder("planner");
    p.other = other;
    for (const char* name : {"Output.dta", "LinkVols.txt", "AutoTrip.tmp", "WorkTrip.tmp", "Summary.txt", "Table.txt"}) {
        const std::string behind = p.planner + name;
        WriteFile(behind, std::string("the planner's ") + name);
        ::chmod(behind.c_str(), 0640);
        p.links[p.reports + name] = behind;
    }
    p.links[p.reports + "Dangling.txt"] = p.planner + "not-yet.txt";
    if (!other.empty()) {
        WriteFile(other + "Moe.txt", "the planner's Moe.txt");
        ::chmod((other + "Moe.txt").c_str(), 0640);
        p.links[p.reports + "MOE.txt"] = other + "Moe.txt";
    }
    for (const auto& [name, behind] : p.links) fs::create_symlink(behind, name);
    return p;
}

// The run of the kill table: every way the door writes, moves and removes.
void RunOver(OutputFiles& outputs, const KillProject& p) {
    outputs.BeginRun(p.reports);
    WriteOver(outputs, p.reports + "Output.dta", "the run's network");
    if (const int fd = outputs.OpenToAppend(p.reports + "LinkVols.txt"); fd >= 0) {
        std::size_t written = 0;
        (void)WriteFully(fd, " and the run's volumes", 22, written);
        ::close(fd);
    }
    outputs.Rename(p.reports + "AutoTrip.tmp", p.reports + "WorkTrip.tmp");
    WriteOver(outputs, p.reports + "AutoTrip.tmp", "the second pass's trips");
    outputs.Remove(p.reports + "Summary.txt");
    {
        FileReplacement table(outputs, p.reports + "Table.txt");
        if (std::FILE* f = table.OpenWork()) {
            std::fputs("the run's table", f);
            std::fclose(f);
            table.Commit();
        }
    }
    WriteOver(outputs, p.reports + "Dangling.txt", "the run's report");
    if (!p.other.empty()) WriteOver(outputs, p.reports + "MOE.txt", "the run's measures");
    outputs.EndRun();
}

// What each file behind a link holds ("(none)" where there is none), by the
// output's name.
std::map<std::string, std::string> Behind(const KillProject& p) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, behind] : p.links) {
        texts[fs::path(name).filename().string()] = fixture::FileExists(behind) ? ReadFile(behind) : "(none)";
    }
    return texts;
}

// A run killed at each step the door takes (a kill -9, a crash), with every
// output's name linked: after the next run's start every link is there as the
// planner made it, every file behind it either as it was or as a plain run
// leaves it, and no work file or record is left. The same when a second signal
// puts the links back at once at that step, without a next run.
TEST(OutputLinks, AKillAtAnyStepLeavesEveryLinkAndTheFileBehindItAsItWasOrWhole) {
    const std::string shm = "/dev/shm/kez-links-" + std::to_string(::getpid()) + "/";
    fs::create_directories(shm);
    std::string other = shm;
    {
        ScratchFolder probe;
        if (StatOf(shm).st_dev == StatOf(probe.Folder()).st_dev) other.clear();
    }
    // The plain run, and the project as it was before it.
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> plain;
    {
        ScratchFolder folder;
        const KillProject p = MakeKillProject(folder, other);
        before = Behind(p);
        FileSystem files;
        OutputFiles outputs(files);
        RunOver(outputs, p);
        plain = Behind(p);
        for (const auto& [name, behind] : p.links) ASSERT_TRUE(fs::is_symlink(name)) << name;
        ASSERT_EQ(Leftovers(p.reports), std::vector<std::string>{});
        fs::remove_all(shm);
        fs::create_directories(shm);
    }
    ASSERT_NE(before, plain);
    for (const bool atOnce : {false, true}) {
        bool ranToItsEnd = false;
        int steps = 0;
        for (int at = 1; !ranToItsEnd && at < 1000; ++at) {
            SCOPED_TRACE((atOnce ? "a second signal at step " : "killed at step ") + std::to_string(at));
            ScratchFolder folder;
            const KillProject p = MakeKillProject(folder, other);
            const pid_t pid = ::fork();
            if (pid == 0) {
                FileSystem files;
                OutputFiles outputs(files);
                int step = 0;
                outputs.OnEachStep([&] {
                    if (++step != at) return;
                    if (!atOnce) ::raise(SIGKILL);
                    // The watch of the signals ends the program from its own thread
                    // while the run goes on.
                    std::thread([&outputs] {
                        outputs.PutLinksBackAtOnce();
                        ::_exit(9);
                    }).detach();
                });
                RunOver(outputs, p);
                // The second signal's thread ends the program.
                while (atOnce && step >= at) ::pause();
                ::_exit(0);  // the step was past the run's last one
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const bool stopped = atOnce ? WIFEXITED(status) && WEXITSTATUS(status) == 9
                                        : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ranToItsEnd = !stopped;
            ++steps;
            if (!atOnce) {
                // The next run's start: what the record lists, then its own work files.
                PutBackWhatARunLeft(p.reports);
                FileSystem files;
                OutputFiles outputs(files);
                RemoveWorkFiles(outputs, p.reports, IsReplacementWorkName);
            }
            for (const auto& [name, behind] : p.links) {
                ASSERT_TRUE(fs::is_symlink(name)) << name;
                EXPECT_EQ(fs::read_symlink(name), fs::path(behind));
            }
            for (const auto& [name, text] : Behind(p)) {
                EXPECT_TRUE(text == before.at(name) || text == plain.at(name)) << name << ": " << text;
                if (before.at(name) != "(none)") {
                    EXPECT_EQ(StatOf(p.links.at(p.reports + name)).st_mode & 07777, 0640u) << name;
                }
            }
            for (const std::string& where : {p.planner, other}) {
                if (!where.empty()) {
                    EXPECT_EQ(Leftovers(where), std::vector<std::string>{}) << where;
                }
            }
            EXPECT_FALSE(fixture::FileExists(p.reports + std::string(SetAsideRecord::kName)));
            if (!other.empty()) {
                fs::remove_all(shm);
                fs::create_directories(shm);
            }
        }
        EXPECT_TRUE(ranToItsEnd);
        EXPECT_GT(steps, 20);  // every operation of the run took its steps
    }
    fs::remove_all(shm);
}

// The next run's start reads the record a killed run left: each link still
// aside is put back (the killed run's own file at its name going), each work
// file removed, a link already back left alone, and the History told; then the
// record goes.
TEST(OutputLinks, TheNextRunsStartPutsBackWhatTheRecordLists) {
    ScratchFolder folder;
    const std::string reports = folder.SubFolder("Reports");
    const std::string planner = folder.SubFolder("planner");
    WriteFile(planner + "Output.dta", "the planner's network");
    WriteFile(planner + "Volumes.txt", "the planner's volumes");
    WriteFile(planner + ".Output.dta.part", "half of the run's network");
    WriteFile(reports + "Output.dta", "the killed run's own file");
    fs::create_symlink(planner + "Volumes.txt", reports + "LinkVols.txt");
    {
        SetAsideRecord record;
        record.Place(reports);
        ASSERT_TRUE(record.LinkAside(reports + "Output.dta", "../planner/Output.dta"));
        ASSERT_TRUE(record.LinkAside(reports + "Summary.txt", planner + "Summary.txt"));
        ASSERT_TRUE(record.LinkAside(reports + "LinkVols.txt", planner + "Volumes.txt"));
        ASSERT_TRUE(record.WorkMade(planner + ".Output.dta.part"));
        // The process is killed: the record stays as it is.
        const LeftAside left = ReadSetAsideRecord(reports);
        EXPECT_TRUE(left.found);
        EXPECT_EQ(left.links.size(), 3u);
        EXPECT_EQ(left.works.size(), 1u);
        record.LinkBack(reports + "LinkVols.txt");
    }
    const std::vector<std::string> said = PutBackWhatARunLeft(reports);

    EXPECT_EQ(fs::read_symlink(reports + "Output.dta"), fs::path("../planner/Output.dta"));
    EXPECT_EQ(ReadFile(reports + "Output.dta"), "the planner's network");
    EXPECT_EQ(fs::read_symlink(reports + "Summary.txt"), fs::path(planner + "Summary.txt"));
    EXPECT_EQ(fs::read_symlink(reports + "LinkVols.txt"), fs::path(planner + "Volumes.txt"));
    EXPECT_FALSE(fixture::FileExists(planner + ".Output.dta.part"));
    EXPECT_EQ(fixture::FileNames(planner), (std::vector<std::string>{"Output.dta", "Volumes.txt"}));
    ASSERT_EQ(said.size(), 3u);  // two links put back, one work file removed
    EXPECT_NE(said[0].find(reports + "Output.dta"), std::string::npos);
    EXPECT_FALSE(ReadSetAsideRecord(reports).found);
    EXPECT_TRUE(PutBackWhatARunLeft(reports).empty());
}

}  // namespace
}  // namespace kez
