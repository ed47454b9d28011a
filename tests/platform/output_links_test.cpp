// The links at outputs' names that a run sets aside: the file behind each is
// given the run's text whole or not at all, with what it had (permissions,
// owner, group, extended attributes); a kill at any step of a run leaves every
// link back after the next run's start, wherever the project's folder is then,
// and a second signal puts them back at once; every file behind them then as it
// was or whole, and no name ever empty. The next run's start acts only on what
// the record says whole, in the folders it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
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
using fixture::Snapshot;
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

// The names of a folder that a give-back, a move or a put-back may leave: work
// files, links and the run's files made beside their names, and the record.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> left;
    for (const std::string& name : fixture::FileNames(folder)) {
        const bool dotName = name.size() > 1 && name.front() == '.';
        if (IsReplacementWorkName(name) || (dotName && (name.ends_with(".link") || name.ends_with(".new"))) ||
            name.starts_with(SetAsideRecord::kName)) {
            left.push_back(name);
        }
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

// A text kept beside a link by an earlier run gives way to this run's text when
// the file behind the link cannot be given that either (as the file would have),
// and the problem says so: no earlier kept text goes without a word.
TEST(OutputLinks, AnEarlierKeptTextGivesWayToTheRunsTextAndTheProblemSaysSo) {
    const std::string remark = " (in place of the text an earlier run kept there)";
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier run's kept text beside the link" : "no kept text beside the link");
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        const std::string target = folder.SubFolder("planner") + "Output.dta";
        const std::string output = reports + "Output.dta";
        const std::string kept = KeptNameBeside(output);
        WriteFile(target, "the planner's\r\n");
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);  // protected: it cannot be given the text
        fs::create_symlink(target, output);
        if (earlier) WriteFile(kept, "an earlier run's text\r\n");
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun(reports);
        ASSERT_TRUE(WriteOver(outputs, output, "this run's text\r\n"));
        const std::vector<std::string> problems = outputs.EndRun();
        ASSERT_EQ(problems.size(), 1u);
        const std::string& problem = problems[0];
        EXPECT_NE(problem.find("the run's text is kept as " + kept), std::string::npos) << problem;
        EXPECT_EQ(problem.ends_with(remark), earlier) << problem;
        EXPECT_EQ(ReadFile(kept), "this run's text\r\n");
        EXPECT_EQ(ReadFile(target), "the planner's\r\n");
    }
}

// The kill table's project: a folder holding the run's reports folder and a
// folder of the planner's, each output's name a link to a file of the planner's
// (by a relative text, as within a project folder; one on another file system
// where one is at hand, by its whole path; one to a file not there yet).
struct KillProject {
    std::string root;  // the project folder as the run reaches it
    std::string reports;
    std::string planner;
    std::string other;  // a folder on another file system, or ""
    std::map<std::string, std::string> links;  // output's name in the reports folder -> link text
};

constexpr const char* kKillNames[] = {"Output.dta", "LinkVols.txt", "AutoTrip.tmp",
                                      "WorkTrip.tmp", "Summary.txt", "Table.txt"};

// The project of the kill table at `root` (made elsewhere).
KillProject KillProjectAt(const std::string& root, const std::string& other) {
    KillProject p;
    p.root = root;
    p.reports = root + "Reports/";
    p.planner = root + "planner/";
    p.other = other;
    for (const char* name : kKillNames) p.links[name] = std::string("../planner/") + name;
    p.links["Dangling.txt"] = "../planner/not-yet.txt";
    if (!other.empty()) p.links["MOE.txt"] = other + "Moe.txt";
    return p;
}

KillProject MakeKillProject(const std::string& root, const std::string& other) {
    KillProject p = KillProjectAt(root, other);
    fs::create_directories(p.reports);
    fs::create_directories(p.planner);
    for (const char* name : kKillNames) {
        WriteFile(p.planner + name, std::string("the planner's ") + name);
        ::chmod((p.planner + name).c_str(), 0640);
    }
    if (!other.empty()) {
        WriteFile(other + "Moe.txt", "the planner's Moe.txt");
        ::chmod((other + "Moe.txt").c_str(), 0640);
    }
    for (const auto& [name, text] : p.links) fs::create_symlink(text, p.reports + name);
    return p;
}

// The folders of the kill table's run: its reports folder in its project folder.
HeldFolders HeldBy(const KillProject& p) { return HeldFolders{{"reports", p.reports}, {"project", p.root}}; }

// The run of the kill table: every way the door writes, moves and removes.
void RunOver(OutputFiles& outputs, const KillProject& p) {
    outputs.BeginRun(HeldBy(p));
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

// The file the link at the output's name `name` leads to.
std::string LinkedFile(const KillProject& p, const std::string& name) {
    const std::string& text = p.links.at(name);
    return text.front() == '/' ? text : p.reports + text;
}

// What each file behind a link holds ("(none)" where there is none), by the
// output's name.
std::map<std::string, std::string> Behind(const KillProject& p) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : p.links) {
        const std::string file = LinkedFile(p, name);
        texts[name] = fixture::FileExists(file) ? ReadFile(file) : "(none)";
    }
    return texts;
}

// The output's names at which something stands.
std::set<std::string> Standing(const KillProject& p) {
    std::set<std::string> names;
    for (const auto& [name, text] : p.links) {
        struct stat st {};
        if (::lstat((p.reports + name).c_str(), &st) == 0) names.insert(name);
    }
    return names;
}

// What is wrong at the names of `p`: a link not back as the planner made it, a
// file behind one holding neither the text it had (`before`) nor what a plain
// run leaves (`plain`), or with another mode; a work file, link made beside its
// name or record left. The run's own work files in the reports folder are the
// next run's to remove (`started`: that start was made).
std::string WrongAt(const KillProject& p, const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& plain, bool started = true) {
    std::string wrong;
    for (const auto& [name, text] : p.links) {
        std::error_code ec;
        if (!fs::is_symlink(p.reports + name, ec) || fs::read_symlink(p.reports + name, ec) != fs::path(text)) {
            wrong += name + ": the link is not back as it was; ";
        }
    }
    for (const auto& [name, text] : Behind(p)) {
        if (text != before.at(name) && text != plain.at(name)) wrong += name + ": the file behind holds " + text + "; ";
        if (before.at(name) != "(none)" && (StatOf(LinkedFile(p, name)).st_mode & 07777) != 0640) {
            wrong += name + ": the file behind has another mode; ";
        }
    }
    for (const std::string& folder : {p.reports, p.planner, p.other}) {
        if (folder.empty()) continue;
        for (const std::string& left : Leftovers(folder)) {
            if (started || folder != p.reports || !IsReplacementWorkName(left)) wrong += folder + left + " is left; ";
        }
    }
    return wrong;
}

// The run of `p` ended at its door step `at` in a child, killed or by a second
// signal; false when it ran to its end first. `named`: the run's files at
// set-aside names are made as on a file system that makes no file without a name.
bool EndRunAt(const KillProject& p, int at, bool atOnce, bool named) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileSystem files;
        OutputFiles outputs(files);
        if (named) outputs.MakeNamedFilesOnly();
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
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return atOnce ? WIFEXITED(status) && WEXITSTATUS(status) == 9 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The next run's start on `p`, killed in a child at its step `at` (0: never);
// false when it ran through first.
bool StartKilledAt(const KillProject& p, int at) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int step = 0;
        PutBackWhatARunLeft(HeldBy(p), [&] {
            if (++step == at) ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The next run's start: what the record lists.
void Start(const KillProject& p) { PutBackWhatARunLeft(HeldBy(p)); }

// A run killed at each step the door takes (a kill -9, a crash), with every
// output's name linked, the killed run reaching its project through a link to
// the project's folder, gone since: after the next run's start every link is
// there as the planner made it, every file behind it either as it was or as a
// plain run leaves it, and no work file or record is left; so too where the
// project's folder was renamed since, and where it was copied (the copy's start
// touches only the copy; the project's own start then puts back its links).
// The next run's start killed at any of its steps leaves every name that held
// something holding something (the link or the killed run's file: never
// nothing, so that a "Param.txt" there is always read), and the start after it
// puts every link back. The same when a second signal puts the links back at
// once at that step, without a next run; and the same again where the run's
// files at set-aside names are made as on a file system that makes no file
// without a name (under a name beside theirs first).
TEST(OutputLinks, AKillAtAnyStepLeavesEveryLinkAndTheFileBehindItAsItWasOrWhole) {
    const std::string shm = "/dev/shm/kez-links-" + std::to_string(::getpid()) + "/";
    const std::string savedOther = "/dev/shm/kez-links-saved-" + std::to_string(::getpid()) + "/";
    fs::create_directories(shm);
    std::string other = shm;
    {
        ScratchFolder probe;
        if (StatOf(shm).st_dev == StatOf(probe.Folder()).st_dev) other.clear();
    }
    const auto clearOther = [&] {
        if (other.empty()) return;
        fs::remove_all(shm);
        fs::create_directories(shm);
    };
    constexpr auto kCopy = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    // The plain run, and the project as it was before it.
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> plain;
    {
        ScratchFolder folder;
        const KillProject p = MakeKillProject(folder.SubFolder("T"), other);
        before = Behind(p);
        FileSystem files;
        OutputFiles outputs(files);
        RunOver(outputs, p);
        plain = Behind(p);
        ASSERT_EQ(WrongAt(p, before, plain), "");
        clearOther();
    }
    ASSERT_NE(before, plain);
    for (const bool named : {false, true})
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(named ? "files made under a name beside" : "files made without a name");
        bool ranToItsEnd = false;
        int steps = 0;
        int startSteps = 0;
        for (int at = 1; !ranToItsEnd && at < 1000; ++at) {
            SCOPED_TRACE((atOnce ? "a second signal at step " : "killed at step ") + std::to_string(at));
            ++steps;
            ScratchFolder folder;
            const std::string root = folder.SubFolder("T");
            if (atOnce) {
                const KillProject p = MakeKillProject(root, other);
                ranToItsEnd = !EndRunAt(p, at, true, named);
                // Put back at once: before any next run.
                EXPECT_EQ(WrongAt(p, before, plain, false), "");
                clearOther();
                continue;
            }
            MakeKillProject(root, other);
            fs::create_directory_symlink("T", folder.Path("S"));
            ranToItsEnd = !EndRunAt(KillProjectAt(folder.Path("S/"), other), at, false, named);
            fs::remove(folder.Path("S"));
            // What the kill left, laid again for each next start: the project's
            // folder as a copy (its record tells it for one), the other file
            // system's files as they are (hard links of them kept beside it:
            // a start removes a work file there only as the file the run made).
            const std::string saved = folder.SubFolder("saved");
            fs::copy(root, saved + "T", kCopy);
            if (!other.empty()) {
                fs::remove_all(savedOther);
                fs::copy(other, savedOther, kCopy | fs::copy_options::create_hard_links);
            }
            const auto layAt = [&](const std::string& name) {
                for (const char* laid : {"T", "T2", "T3"}) fs::remove_all(folder.Path(laid));
                fs::copy(saved + "T", folder.Path(name), kCopy);
                clearOther();
                if (!other.empty()) fs::copy(savedOther, other, kCopy | fs::copy_options::create_hard_links);
                return KillProjectAt(folder.Path(name + "/"), other);
            };
            {
                // The killed run's folder itself, its files as the run left them.
                SCOPED_TRACE("the project's folder renamed");
                fs::rename(root, folder.Path("T2"));
                const KillProject p = KillProjectAt(folder.Path("T2/"), other);
                Start(p);
                EXPECT_EQ(WrongAt(p, before, plain), "");
            }
            {
                SCOPED_TRACE("the project's folder copied");
                const KillProject p = layAt("T");
                const KillProject copy = KillProjectAt(folder.Path("T3/"), other);
                fs::copy(root, copy.root, kCopy);
                const std::map<std::string, std::string> left = Snapshot(root);
                Start(copy);
                EXPECT_EQ(WrongAt(copy, before, plain), "") << "in the copy";
                EXPECT_EQ(Snapshot(root), left) << "the copy's start changed the project it was copied from";
                Start(p);
                EXPECT_EQ(WrongAt(p, before, plain), "");
            }
            // The next start killed at each of its steps in turn (`k`), until one
            // runs through (its steps are the same however the run made its files).
            for (int k = 1; !named && k < 1000; ++k) {
                SCOPED_TRACE("the next start killed at its step " + std::to_string(k));
                const KillProject p = layAt("T");
                const std::set<std::string> stood = Standing(p);
                const bool startRanThrough = !StartKilledAt(p, k);
                std::string empty;
                for (const std::string& name : stood) {
                    if (Standing(p).count(name) == 0) empty += name + " ";
                }
                EXPECT_EQ(empty, "") << "names left empty by the start killed";
                Start(p);
                EXPECT_EQ(WrongAt(p, before, plain), "");
                if (startRanThrough) break;
                ++startSteps;
            }
        }
        EXPECT_TRUE(ranToItsEnd);
        EXPECT_GT(steps, 20);  // every operation of the run took its steps
        if (!atOnce && !named) {
            EXPECT_GT(startSteps, steps);  // the starts put back and removed at steps of their own
        }
        std::printf("%s%s: %d steps of the run, %d of the next starts\n", atOnce ? "a second signal" : "killed",
                    named ? " (files made under a name beside)" : "", steps, startSteps);
    }
    fs::remove_all(shm);
    fs::remove_all(savedOther);
}

// The next run's start reads the record a killed run left: each link still
// aside is put back (the killed run's own file at its name going), each work
// file removed (one beside a planner's file outside the run's folders where a
// link of the record leads to that file), a link already back left alone, and
// the History told; then the record goes.
TEST(OutputLinks, TheNextRunsStartPutsBackWhatTheRecordLists) {
    ScratchFolder folder;
    const std::string reports = folder.SubFolder("Reports");
    const std::string planner = folder.SubFolder("planner");
    WriteFile(planner + "Output.dta", "the planner's network");
    WriteFile(planner + "Volumes.txt", "the planner's volumes");
    WriteFile(planner + ".Output.dta.part", "half of the run's network");
    fs::create_symlink("../planner/Output.dta", reports + "Output.dta");
    fs::create_symlink(planner + "Volumes.txt", reports + "LinkVols.txt");
    {
        SetAsideRecord record;
        record.Place(reports);
        // Recorded while the link stands, then taken away for the run's file.
        ASSERT_TRUE(record.LinkAside(reports + "Output.dta", "../planner/Output.dta"));
        fs::remove(reports + "Output.dta");
        WriteFile(reports + "Output.dta", "the killed run's own file");
        ASSERT_TRUE(record.FileAt(reports + "Output.dta", *RunFileAt(reports + "Output.dta", false)));
        ASSERT_TRUE(record.LinkAside(reports + "Summary.txt", planner + "Summary.txt"));
        ASSERT_TRUE(record.LinkAside(reports + "LinkVols.txt", planner + "Volumes.txt"));
        ASSERT_TRUE(record.WorkMade(planner + ".Output.dta.part", reports + "Output.dta",
                                    RunFileAt(planner + ".Output.dta.part", false)));
        // The process is killed: the record stays as it is.
        const LeftAside left = ReadSetAsideRecord(reports);
        EXPECT_TRUE(left.found);
        EXPECT_EQ(left.links.size(), 3u);
        EXPECT_EQ(left.works.size(), 1u);
        record.LinkBack(reports + "LinkVols.txt");
    }
    const PutBackReport said = PutBackWhatARunLeft(HeldFolders{{"reports", reports}});

    EXPECT_EQ(fs::read_symlink(reports + "Output.dta"), fs::path("../planner/Output.dta"));
    EXPECT_EQ(ReadFile(reports + "Output.dta"), "the planner's network");
    EXPECT_EQ(fs::read_symlink(reports + "Summary.txt"), fs::path(planner + "Summary.txt"));
    EXPECT_EQ(fs::read_symlink(reports + "LinkVols.txt"), fs::path(planner + "Volumes.txt"));
    EXPECT_FALSE(fixture::FileExists(planner + ".Output.dta.part"));
    EXPECT_EQ(fixture::FileNames(planner), (std::vector<std::string>{"Output.dta", "Volumes.txt"}));
    EXPECT_EQ(fixture::FileNames(reports), (std::vector<std::string>{"LinkVols.txt", "Output.dta", "Summary.txt"}));
    ASSERT_EQ(said.lines.size(), 3u);  // two links put back, one work file removed
    EXPECT_NE(said.lines[0].find(reports + "Output.dta"), std::string::npos);
    EXPECT_TRUE(said.notPutBack.empty());
    EXPECT_FALSE(ReadSetAsideRecord(reports).found);
    EXPECT_TRUE(PutBackWhatARunLeft(HeldFolders{{"reports", reports}}).lines.empty());
}

// The next run's start acts on what the record says whole, and only in the
// folders the run holds: a line a kill cut short was never acted on; a link
// recorded as back and a work file recorded as gone are the planner's names
// again; a tab, a backslash or a line end in a name or a link's text is read as
// written; a whole path (a name outside the run's folders, or an entry of a
// release before) is acted on only where it lies in one of them now. An entry
// the start cannot act on (something else stands at the link's name, a name
// outside the folders) is left as it is, said, and kept in the record, which a
// later start acts on once it can.
TEST(OutputLinks, TheNextRunsStartActsOnlyOnWhatTheRecordSaysWholeInTheFoldersItHolds) {
    struct Project {
        std::string root;     // the project folder
        std::string reports;  // its reports folder
        std::string planner;  // a folder of the planner's in it
        std::string outside;  // a folder of the planner's elsewhere
    };
    struct Row {
        const char* what;
        // Lays the files and the record a killed run left.
        std::function<void(const Project&)> lay;
        // What is wrong after the start (none: it held), given what it said.
        std::function<std::string(const Project&, const PutBackReport&)> wrong;
        bool kept;  // the record stays, with what the start said it keeps
    };
    const auto record = [](const Project& p) {
        auto r = std::make_shared<SetAsideRecord>();
        r->Place(HeldFolders{{"reports", p.reports}, {"project", p.root}});
        return r;
    };
    // The record's file with its last `bytes` cut off, as a kill in its write leaves it.
    const auto cut = [](const Project& p, int bytes) {
        const std::string file = p.reports + std::string(SetAsideRecord::kName);
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(ReadFile(file).size()) - bytes), 0);
    };
    const auto linkIs = [](const std::string& path, const std::string& text) -> std::string {
        std::error_code ec;
        if (fs::is_symlink(path, ec) && fs::read_symlink(path, ec) == fs::path(text)) return {};
        return path + " is not the link to " + text + "; ";
    };
    const auto holds = [](const std::string& path, const std::string& text) -> std::string {
        std::error_code ec;
        if (!fs::is_symlink(path, ec) && fixture::FileExists(path) && ReadFile(path) == text) return {};
        return path + " does not hold \"" + text + "\" of its own; ";
    };
    // The killed run's own file at a name whose link `r` lists as aside.
    const auto runsOwn = [](SetAsideRecord& r, const std::string& path, const std::string& text) {
        WriteFile(path, text);
        const std::optional<RunFile> file = RunFileAt(path, false);
        ASSERT_TRUE(file && r.FileAt(path, *file));
    };
    const auto said = [](const PutBackReport& report, const std::string& part) -> std::string {
        for (const std::string& line : report.notPutBack) {
            if (line.find(part) != std::string::npos) return {};
        }
        return "nothing said of " + part + "; ";
    };
    const std::vector<Row> rows = {
        {"a link line cut by the kill",
         [&](const Project& p) {
             WriteFile(p.planner + "Output.dta", "the planner's");
             fs::create_symlink("../planner/Output.dta", p.reports + "Output.dta");
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "Output.dta", "../planner/Output.dta"));
             cut(p, 8);  // the link was never taken away
         },
         [&](const Project& p, const PutBackReport& report) {
             return linkIs(p.reports + "Output.dta", "../planner/Output.dta") +
                    (report.lines.empty() ? "" : "something was said; ");
         },
         false},
        {"a line cut by a kill, then a later run's entry added",
         [&](const Project& p) {
             WriteFile(p.planner + "Output.dta", "the planner's");
             fs::create_symlink("../planner/Output.dta", p.reports + "Output.dta");
             ASSERT_TRUE(record(p)->LinkAside(p.reports + "Output.dta", "../planner/Output.dta"));
             cut(p, 8);
             // A run whose start could not rewrite the record adds to it.
             auto later = record(p);
             ASSERT_TRUE(later->LinkAside(p.reports + "MOE.txt", "../planner/MOE.txt"));
             runsOwn(*later, p.reports + "MOE.txt", "the later run's own");
         },
         [&](const Project& p, const PutBackReport&) {
             return linkIs(p.reports + "Output.dta", "../planner/Output.dta") +
                    linkIs(p.reports + "MOE.txt", "../planner/MOE.txt");
         },
         false},
        {"a link recorded as back, a file of the planner's at its name since",
         [&](const Project& p) {
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "Output.dta", "../planner/Output.dta"));
             r->LinkBack(p.reports + "Output.dta");
             WriteFile(p.reports + "Output.dta", "the planner's own");
         },
         [&](const Project& p, const PutBackReport&) { return holds(p.reports + "Output.dta", "the planner's own"); },
         false},
        {"a work file recorded as gone, a file of that name made since",
         [&](const Project& p) {
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "Table.txt", "../planner/Table.txt"));
             ASSERT_TRUE(r->WorkMade(p.planner + ".Table.txt.part"));
             r->WorkGone(p.planner + ".Table.txt.part");
             WriteFile(p.planner + ".Table.txt.part", "made since");
             runsOwn(*r, p.reports + "Table.txt", "the killed run's table");
         },
         [&](const Project& p, const PutBackReport&) {
             return holds(p.planner + ".Table.txt.part", "made since") +
                    linkIs(p.reports + "Table.txt", "../planner/Table.txt");
         },
         false},
        {"a tab, a backslash and a line end in a name and a link's text",
         [&](const Project& p) {
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "Out\tput.dta", "../planner/a\tb\\c\nd.dta"));
             WriteFile(p.planner + ".a\tb\\c\nd.dta.part", "half");
             ASSERT_TRUE(r->WorkMade(p.planner + ".a\tb\\c\nd.dta.part", p.reports + "Out\tput.dta",
                                     RunFileAt(p.planner + ".a\tb\\c\nd.dta.part", false)));
             runsOwn(*r, p.reports + "Out\tput.dta", "the killed run's own");
         },
         [&](const Project& p, const PutBackReport&) {
             return linkIs(p.reports + "Out\tput.dta", "../planner/a\tb\\c\nd.dta") +
                    (fixture::FileExists(p.planner + ".a\tb\\c\nd.dta.part") ? "the work file is left; " : "");
         },
         false},
        // Killed before its own file stood at the name (where one stands, the
        // record cannot tell it from the planner's: set_aside_record_test.cpp);
        // nor can it tell its work file from a file of the planner's there.
        {"an earlier release's entries by whole paths in the run's folders",
         [&](const Project& p) {
             WriteFile(p.reports + std::string(SetAsideRecord::kName),
                       "link\t" + p.reports + "Output.dta\t../planner/Output.dta\nwork\t" + p.planner +
                           ".Output.dta.part\n");
             WriteFile(p.planner + ".Output.dta.part", "half");
         },
         [&](const Project& p, const PutBackReport&) {
             return linkIs(p.reports + "Output.dta", "../planner/Output.dta") +
                    holds(p.planner + ".Output.dta.part", "half");
         },
         false},
        {"an earlier release's entry by a whole path outside the run's folders",
         [&](const Project& p) {
             WriteFile(p.reports + std::string(SetAsideRecord::kName),
                       "link\t" + p.outside + "Output.dta\t../planner/Output.dta\n");
             WriteFile(p.outside + "Output.dta", "another project's run's own");
         },
         [&](const Project& p, const PutBackReport& report) {
             return holds(p.outside + "Output.dta", "another project's run's own") +
                    said(report, p.outside + "Output.dta");
         },
         true},
        {"something else at a link's name",
         [&](const Project& p) {
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "Output.dta", "../planner/Output.dta"));
             fs::create_directory(p.reports + "Output.dta");
         },
         [&](const Project& p, const PutBackReport& report) {
             std::string wrong = said(report, p.reports + "Output.dta");
             if (!fs::is_directory(p.reports + "Output.dta")) wrong += "the folder is gone; ";
             // Once the name is free a later start puts the link back.
             fs::remove(p.reports + "Output.dta");
             const PutBackReport later = PutBackWhatARunLeft(HeldFolders{{"reports", p.reports}, {"project", p.root}});
             if (!later.notPutBack.empty()) wrong += "the later start kept it; ";
             return wrong + linkIs(p.reports + "Output.dta", "../planner/Output.dta");
         },
         true},
        {"work files beside planner's files outside the run's folders",
         [&](const Project& p) {
             auto r = record(p);
             ASSERT_TRUE(r->LinkAside(p.reports + "MOE.txt", p.outside + "MOE.txt"));
             WriteFile(p.outside + ".MOE.txt.part", "half");
             WriteFile(p.outside + ".Other.txt.part", "another's");
             for (const char* work : {".MOE.txt.part", ".Other.txt.part"}) {
                 ASSERT_TRUE(r->WorkMade(p.outside + work, p.reports + "MOE.txt", RunFileAt(p.outside + work, false)));
             }
         },
         [&](const Project& p, const PutBackReport& report) {
             return linkIs(p.reports + "MOE.txt", p.outside + "MOE.txt") +
                    (fixture::FileExists(p.outside + ".MOE.txt.part") ? "the work file beside the link's file is left; "
                                                                      : "") +
                    holds(p.outside + ".Other.txt.part", "another's") + said(report, p.outside + ".Other.txt.part");
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const Project p{folder.SubFolder("T"), folder.SubFolder("T/Reports"), folder.SubFolder("T/planner"),
                        folder.SubFolder("outside")};
        row.lay(p);
        if (HasFatalFailure()) return;
        const PutBackReport report = PutBackWhatARunLeft(HeldFolders{{"reports", p.reports}, {"project", p.root}});
        EXPECT_EQ(row.wrong(p, report), "");
        const std::string file = p.reports + std::string(SetAsideRecord::kName);
        if (row.kept) {
            EXPECT_FALSE(report.notPutBack.empty());
            // Said in the History too, naming the record that keeps it.
            for (const std::string& entry : report.notPutBack) {
                EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), entry + "."), report.lines.end());
                EXPECT_NE(entry.find(file), std::string::npos);
            }
        } else {
            EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
            EXPECT_FALSE(fixture::FileExists(file));
        }
        EXPECT_EQ(Leftovers(p.reports), (row.kept && fixture::FileExists(file)
                                             ? std::vector<std::string>{std::string(SetAsideRecord::kName)}
                                             : std::vector<std::string>{}));
    }
}

// A second signal that puts the links back while the door is between its look
// at a name a link was set aside from and its change there (the run's file at
// the name made anew, given a copy of its own, removed, or removed once copied
// to the target of a move): the change is not made, so the link stays back as
// the planner made it, its file as it was.
TEST(OutputLinks, ASecondSignalBetweenALookAndAChangeLeavesTheLinkBack) {
    const std::string shm = "/dev/shm/kez-look-" + std::to_string(::getpid()) + "/";
    fs::create_directories(shm);
    struct Row {
        const char* what;
        bool shared;  // the run's file at the name has another name
        std::function<void(OutputFiles&, const std::string&)> change;
        bool otherFileSystem = false;  // needs a folder on another file system
    };
    const std::vector<Row> rows = {
        {"written from its start again (made anew)", false,
         [](OutputFiles& outputs, const std::string& path) { WriteOver(outputs, path, "the run's second text"); }},
        {"written from its start again, another name of its file kept", true,
         [](OutputFiles& outputs, const std::string& path) { WriteOver(outputs, path, "the run's second text"); }},
        {"added to, another name of its file kept", true,
         [](OutputFiles& outputs, const std::string& path) {
             const int fd = outputs.OpenToAppend(path);
             if (fd >= 0) ::close(fd);
         }},
        {"removed", false, [](OutputFiles& outputs, const std::string& path) { outputs.Remove(path); }},
        {"moved to another file system (copied there, then removed)", false,
         [&shm](OutputFiles& outputs, const std::string& path) { outputs.Rename(path, shm + "Moved.dta"); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            ScratchFolder probe;
            if (row.otherFileSystem && StatOf(shm).st_dev == StatOf(probe.Folder()).st_dev) continue;
        }
        int steps = 0;
        for (int at = 1; at < 100; ++at) {
            fs::remove(shm + "Moved.dta");
            SCOPED_TRACE("the second signal at the change's step " + std::to_string(at));
            ScratchFolder folder;
            const std::string reports = folder.SubFolder("Reports");
            const std::string planner = folder.SubFolder("planner");
            const std::string output = reports + "Output.dta";
            WriteFile(planner + "Output.dta", "the planner's");
            fs::create_symlink("../planner/Output.dta", output);
            FileSystem files;
            OutputFiles outputs(files);
            outputs.BeginRun(reports);
            ASSERT_TRUE(WriteOver(outputs, output, "the run's first text"));
            ASSERT_FALSE(fs::is_symlink(output));
            if (row.shared) fs::create_hard_link(output, folder.Path("another name"));
            int step = 0;
            // The watch's thread takes the door's lock, which the run's thread
            // does not hold at its steps here: the links are back before the
            // run goes on.
            outputs.OnEachStep([&] {
                if (++step == at) std::thread([&outputs] { outputs.PutLinksBackAtOnce(); }).join();
            });
            row.change(outputs, output);
            // The change was made before the step came: each of its steps was tried.
            if (step < at) break;
            ++steps;
            std::error_code ec;
            EXPECT_TRUE(fs::is_symlink(output, ec) && fs::read_symlink(output, ec) == fs::path("../planner/Output.dta"))
                << "the link is not back";
            EXPECT_EQ(ReadFile(planner + "Output.dta"), "the planner's");
            // The program ends: no run's end.
        }
        EXPECT_GE(steps, 2) << "the change took its look and its step";
    }
    fs::remove_all(shm);
}

// The work file the record in `folder` names last (its whole path), "" when it
// names none.
std::string LastWorkNamed(const std::string& folder) {
    const std::string record = folder + std::string(SetAsideRecord::kName);
    if (!fixture::FileExists(record)) return {};
    std::string last;
    std::istringstream lines(ReadFile(record));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("work\t.\t", 0) != 0) continue;
        const std::string name = line.substr(7);
        last = folder + name.substr(0, name.find('\t'));
    }
    return last;
}

// A second signal removes the work files the record lists only where each is
// the file the run made there: a file of the planner's put at a work name
// while the run was about to make its own there (recorded, not yet named)
// stays as it was, at every step of the run's file made anew at a name whose
// link is aside, made first without a name. Made first at a name of the run's
// own (where the file system makes none without a name), no such name is left
// after the second signal at any step, and a file of the planner's at the
// name beside the link that earlier versions made it at stays.
TEST(OutputLinks, ASecondSignalRemovesOnlyTheWorkFilesTheRunMade) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "made at its work name first" : "made without a name first");
        int steps = 0;
        for (int at = 1; at < 100; ++at) {
            SCOPED_TRACE("the second signal at the write's step " + std::to_string(at));
            ScratchFolder folder;
            const std::string reports = folder.SubFolder("Reports");
            const std::string planner = folder.SubFolder("planner");
            const std::string output = reports + "Output.txt";
            WriteFile(planner + "Output.txt", "the planner's");
            fs::create_symlink("../planner/Output.txt", output);
            FileSystem files;
            OutputFiles outputs(files);
            if (named) outputs.MakeNamedFilesOnly();
            outputs.BeginRun(reports);
            ASSERT_TRUE(WriteOver(outputs, output, "the run's first text"));
            ASSERT_FALSE(fs::is_symlink(output));
            if (named) WriteFile(reports + ".Output.txt.new", "the planner's notes");
            std::string work;
            bool planted = false;
            int step = 0;
            // The run's thread holds no lock of the door at these steps.
            outputs.OnEachStep([&] {
                if (++step != at) return;
                // The work name the record names last, where nothing stands yet.
                work = LastWorkNamed(reports);
                struct stat st {};
                if (!work.empty() && !IsOwnName(fs::path(work).filename().string()) &&
                    ::lstat(work.c_str(), &st) != 0) {
                    WriteFile(work, "the planner's own");
                    planted = true;
                }
                std::thread([&outputs] { outputs.PutLinksBackAtOnce(); }).join();
            });
            (void)WriteOver(outputs, output, "the run's second text");
            if (step < at) break;
            ++steps;
            if (planted) {
                EXPECT_EQ(ReadFile(work), "the planner's own");
            }
            if (named) {
                EXPECT_EQ(ReadFile(reports + ".Output.txt.new"), "the planner's notes");
                for (const std::string& name : fixture::FileNames(reports)) EXPECT_FALSE(IsOwnName(name)) << name;
            }
            std::error_code ec;
            EXPECT_TRUE(fs::is_symlink(output, ec) && fs::read_symlink(output, ec) == fs::path("../planner/Output.txt"));
            EXPECT_EQ(ReadFile(planner + "Output.txt"), "the planner's");
        }
        EXPECT_GE(steps, 2) << "the write took its steps";
    }
}

// A second signal's put-back killed at any of its steps (a kill -9 right after
// the second Ctrl-C): every name set aside holds the run's file or the link,
// never nothing, and the next start puts every link back, each file behind it
// as it was (a second signal gives none of them the run's text).
TEST(OutputLinks, ASecondSignalKilledWhileItPutsTheLinksBackLeavesNoNameEmpty) {
    int steps = 0;
    for (int at = 1; at < 1000; ++at) {
        SCOPED_TRACE("killed at the put-back's step " + std::to_string(at));
        ScratchFolder folder;
        const KillProject p = MakeKillProject(folder.SubFolder("T"), "");
        const std::map<std::string, std::string> before = Behind(p);
        const pid_t pid = ::fork();
        if (pid == 0) {
            FileSystem files;
            OutputFiles outputs(files);
            outputs.BeginRun(HeldBy(p));
            for (const auto& [name, text] : p.links) WriteOver(outputs, p.reports + name, "the run's " + name);
            int step = 0;
            outputs.OnEachPutBackStep([&] {
                if (++step == at) ::raise(SIGKILL);
            });
            outputs.PutLinksBackAtOnce();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        std::string empty;
        for (const auto& [name, text] : p.links) {
            struct stat st {};
            if (::lstat((p.reports + name).c_str(), &st) != 0) empty += name + " ";
        }
        EXPECT_EQ(empty, "") << "names left empty";
        Start(p);
        EXPECT_EQ(WrongAt(p, before, before), "");
        if (!killed) break;
        ++steps;
    }
    EXPECT_GE(steps, 2 * 7) << "each link took its steps";
}

// Another link, a pipe, or a file of the planner's at a name a link was set
// aside from (made there by someone else while the run went on, or after it
// was killed) is not the run's file: the run's end (another link, a pipe), a
// second signal and the next run's start each leave it as it is (a pipe is
// never opened), the planner's link is not put back over it and its file stays
// as it was, the start says so, and the record keeps the entry, so that a
// later start puts the link back once the name is free.
TEST(OutputLinks, AnotherLinkOrAPipeAtANameSetAsideIsLeftAndTheRecordKeepsItsEntry) {
    enum class Who { End, Signal, Start };
    enum class What { Link, Pipe, File };
    struct Row {
        const char* what;
        Who who;
        What stands;
    } rows[] = {
        {"another link, found by the run's end", Who::End, What::Link},
        {"a pipe, found by the run's end", Who::End, What::Pipe},
        {"another link, found by a second signal", Who::Signal, What::Link},
        {"a pipe, found by a second signal", Who::Signal, What::Pipe},
        {"a file of the planner's, found by a second signal", Who::Signal, What::File},
        {"another link, found by the next run's start", Who::Start, What::Link},
        {"a pipe, found by the next run's start", Who::Start, What::Pipe},
        {"a file of the planner's, found by the next run's start", Who::Start, What::File},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        const std::string planner = folder.SubFolder("planner");
        WriteFile(planner + "Output.dta", "the planner's network");
        WriteFile(planner + "Other.dta", "another file");
        const std::string output = reports + "Output.dta";
        fs::create_symlink("../planner/Output.dta", output);
        const HeldFolders held{{"reports", reports}};
        const std::string plannersFile = "a network the planner saved at the name meanwhile";
        const auto standsAsMade = [&] {
            struct stat st {};
            if (::lstat(output.c_str(), &st) != 0) return false;
            if (row.stands == What::Pipe) return S_ISFIFO(st.st_mode);
            if (row.stands == What::File) return S_ISREG(st.st_mode) && ReadFile(output) == plannersFile;
            std::error_code ec;
            return S_ISLNK(st.st_mode) && fs::read_symlink(output, ec) == fs::path("../planner/Other.dta");
        };
        {
            FileSystem files;
            OutputFiles outputs(files);
            outputs.BeginRun(held);
            ASSERT_TRUE(WriteOver(outputs, output, "the run's network"));
            fs::remove(output);
            if (row.stands == What::Pipe) {
                ASSERT_EQ(::mkfifo(output.c_str(), 0644), 0);
            } else if (row.stands == What::File) {
                WriteFile(output, plannersFile);
            } else {
                fs::create_symlink("../planner/Other.dta", output);
            }
            if (row.who == Who::End) {
                const std::vector<std::string> problems = outputs.EndRun();
                EXPECT_EQ(problems.size(), 1u);
                for (const std::string& problem : problems) EXPECT_NE(problem.find(output), std::string::npos);
            } else if (row.who == Who::Signal) {
                outputs.PutLinksBackAtOnce();
                EXPECT_TRUE(standsAsMade()) << "the second signal changed what stood at the name";
            }
            // Killed (Who::Start): the run goes without its end.
        }
        const PutBackReport first = PutBackWhatARunLeft(held);
        EXPECT_TRUE(standsAsMade()) << "what stood at the name was changed";
        EXPECT_EQ(ReadFile(planner + "Output.dta"), "the planner's network");
        EXPECT_EQ(ReadFile(planner + "Other.dta"), "another file");
        EXPECT_EQ(first.notPutBack.size(), 1u) << "the start did not say once that it left the link aside";
        for (const std::string& said : first.notPutBack) EXPECT_NE(said.find(output), std::string::npos);

        fs::remove(output);
        const PutBackReport later = PutBackWhatARunLeft(held);
        EXPECT_EQ(later.notPutBack, std::vector<std::string>{});
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink(output, ec), fs::path("../planner/Output.dta")) << "the link is not back";
        EXPECT_EQ(ReadFile(planner + "Output.dta"), "the planner's network");
        EXPECT_EQ(Leftovers(reports), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace kez
