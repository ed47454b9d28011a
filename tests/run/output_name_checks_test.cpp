// The run's start check of every name it will touch, one table: what stands at a
// name or a folder, what the run does there, and the run's user (root, or a user
// who owns the project) -> refused at the start or not. A refused run names the
// file once with the cause, and leaves every file and folder as it was but the
// History; a run not refused ends "Done".
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

constexpr uid_t kUser = 65534;  // "nobody"
constexpr int kCannotSetUp = 77;

// Every entry under `folder` (links not followed) but the History: its kind,
// mode, size, modification stamp, link text and bytes. Equal before and after a
// run when the run changed nothing there.
std::map<std::string, std::string> Listing(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (it->path().filename() == "History.txt") continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(it->path()).string();
        if (S_ISREG(st.st_mode)) what += " " + ReadFile(path);
        entries[path.substr(folder.size())] = what;
    }
    return entries;
}

// The file system's attribute `flag` of `path` set or cleared; false where it cannot be.
bool SetAttributeFlag(const std::string& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

// A character device of the test's own (the null device's numbers); false where
// devices cannot be made or used here.
bool MakeDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd >= 0 && ::close(fd) == 0;
}

// How a run ended.
struct Outcome {
    bool setUp = true;  // false: the run's user could not be taken here
    bool terminated = false;
    std::string stop;   // the first stop message
};

// The second run of `run`, as root or as the user who owns every file of the
// scratch folder (a child process of its own takes the user).
Outcome RunAs(ScenarioRun& run, bool asUser) {
    if (!asUser) {
        run.Run();
        const std::vector<std::string> stops = run.StopMessages();
        return {true, run.Terminated(), stops.empty() ? std::string() : stops.front()};
    }
    int pipe[2];
    if (::pipe(pipe) != 0) return {false, false, {}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        const std::string root = run.scratch.Folder();
        std::error_code ec;
        const bool given = ::lchown(root.c_str(), kUser, kUser) == 0;
        // A file marked immutable stays root's.
        for (fs::recursive_directory_iterator it(root, ec), end; given && !ec && it != end; it.increment(ec)) {
            (void)::lchown(it->path().c_str(), kUser, kUser);
        }
        if (!given || ::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            ::_exit(kCannotSetUp);
        }
        run.Run();
        const std::vector<std::string> stops = run.StopMessages();
        const std::string answer = (run.Terminated() ? "T" : "D") + (stops.empty() ? std::string() : stops.front());
        const bool told = ::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string answer;
    char block[4096];
    for (ssize_t got; (got = ::read(pipe[0], block, sizeof block)) > 0;) answer.append(block, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {true, false, "the child failed"};
    if (WEXITSTATUS(status) == kCannotSetUp) return {false, false, {}};
    if (answer.empty()) return {true, false, "the child told nothing"};
    return {true, answer.front() == 'T', answer.substr(1)};
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

enum class Who { Root, User, Both };

struct Row {
    const char* what;       // what stands at the name
    const char* name;       // the name under the project folder (a folder's own name for a folder row)
    const char* operation;  // what the run does there
    Who who;
    const char* refusal;    // a part of the stop's detail; "" for a run that ends "Done"
    // Puts what stands at `at` (the planner's folder at hand); false where it cannot be made here.
    std::function<bool(const std::string& at, const std::string& planner)> make;
    const char* base = "";  // the example the project is laid out from
    // A run that ends "Done" leaves what stands at the name as it was (a
    // planner's file the run must not take for its own).
    bool kept = false;
};

bool Replace(const std::string& at) {
    std::error_code ec;
    fs::remove(at, ec);
    return !ec;
}

bool FolderAt(const std::string& at, const std::string&) { return Replace(at) && fs::create_directory(at); }

std::function<bool(const std::string&, const std::string&)> Mode(mode_t mode) {
    return [mode](const std::string& at, const std::string&) { return ::chmod(at.c_str(), mode) == 0; };
}

std::function<bool(const std::string&, const std::string&)> Flag(int flag) {
    return [flag](const std::string& at, const std::string&) { return SetAttributeFlag(at, flag, true); };
}

// A link at the name to `target` (under the project folder when relative), the planner's file.
std::function<bool(const std::string&, const std::string&)> LinkTo(const std::string& target) {
    return [target](const std::string& at, const std::string&) {
        if (!Replace(at)) return false;
        fs::create_symlink(target, at);
        return true;
    };
}

// A link at the name to a thing of the planner's: "device", "pipe" or "folder".
std::function<bool(const std::string&, const std::string&)> LinkToThing(const std::string& kind) {
    return [kind](const std::string& at, const std::string& planner) {
        const std::string thing = planner + kind;
        bool made = fs::exists(fs::symlink_status(thing));
        if (!made && kind == "device") made = MakeDevice(thing);
        if (!made && kind == "pipe") made = ::mkfifo(thing.c_str(), 0666) == 0;
        if (!made && kind == "folder") made = fs::create_directory(thing);
        if (!made || !Replace(at)) return false;
        fs::create_symlink(thing, at);
        return true;
    };
}

// A file of another case beside the name, of `mode`.
std::function<bool(const std::string&, const std::string&)> Twin(mode_t mode) {
    return [mode](const std::string& at, const std::string&) {
        const fs::path path(at);
        std::string name = path.filename().string();
        for (char& c : name) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
        const std::string twin = (path.parent_path() / name).string();
        WriteFile(twin, "the planner's own\r\n");
        return ::chmod(twin.c_str(), mode) == 0;
    };
}

// A file of the planner's at the name.
bool PlannersFile(const std::string& at, const std::string&) {
    WriteFile(at, "the planner's own\r\n");
    return true;
}

// A file of the planner's mounted at the name (a bind mount, undone after the
// row); the name holds a file of its own beneath it.
bool MountedFile(const std::string& at, const std::string& planner) {
    const std::string host = planner + "mounted-" + fs::path(at).filename().string();
    WriteFile(host, fs::exists(at) ? ReadFile(at) : std::string("the planner's own\r\n"));
    if (!fs::exists(at)) WriteFile(at, "beneath the mount\r\n");
    return ::mount(host.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// A thing of `kind` at the name itself: "pipe" or "socket".
std::function<bool(const std::string&, const std::string&)> Thing(const std::string& kind) {
    return [kind](const std::string& at, const std::string&) {
        if (!Replace(at)) return false;
        if (kind == "pipe") return ::mkfifo(at.c_str(), 0666) == 0;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (at.size() >= sizeof address.sun_path) return false;
        at.copy(address.sun_path, at.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);  // the socket's name stays
        return bound;
    };
}

const char* const kFolderThere = "a folder where the run writes a file";
const char* const kDeviceReadBack = "a symbolic link to a character device";

TEST(OutputNameChecks, WhatWouldStopTheRunMidwayIsRefusedAtItsStart) {
    const Row rows[] = {
        {"a folder", "Reports/MOE.txt", "a stale result deleted and written again", Who::Both, kFolderThere, FolderAt},
        {"a folder", "Reports/LinkLabl.txt", "written from its start", Who::Root, kFolderThere, FolderAt},
        {"a folder", "Reports/Output.dta", "moved to its work name", Who::Root, kFolderThere, FolderAt},
        {"a folder", "Temp/TTimes.tmp", "written and read back", Who::Root, kFolderThere, FolderAt},
        {"mode 0555", "Reports", "every report written in it", Who::Both,
         "the reports folder is protected from writing (mode 0555)", Mode(0555)},
        {"mode 0555", "Temp", "every work file written in it", Who::Root,
         "the temporary folder is protected from writing (mode 0555)", Mode(0555)},
        {"mode 0755", "Reports", "every report written in it", Who::Both, "", Mode(0755)},
        {"the immutable attribute", "Reports/MOE.txt", "a stale result deleted and written again", Who::Both,
         "marked immutable", Flag(FS_IMMUTABLE_FL)},
        {"the append-only attribute", "Reports/LinkLabl.txt", "written from its start", Who::Root,
         "marked append-only", Flag(FS_APPEND_FL)},
        {"the immutable attribute", "Temp", "every work file written in it", Who::Root,
         "the temporary folder is marked immutable", Flag(FS_IMMUTABLE_FL)},
        {"a protected case twin", "Reports/Summary.txt", "a stale result, every spelling deleted", Who::Both,
         "protected from writing (mode 0444)", Twin(0444)},
        {"a writable case twin", "Reports/Summary.txt", "a stale result, every spelling deleted", Who::Root, "",
         Twin(0644)},
        {"a link to a character device", "Temp/AutoTrip.tmp", "written and read back", Who::Both, kDeviceReadBack,
         LinkToThing("device")},
        {"a link to a character device", "KezContl.txt", "written and read back", Who::Root, kDeviceReadBack,
         LinkToThing("device")},
        {"a link to a character device", "Reports/LinkLabl.txt", "written and read back", Who::Root, kDeviceReadBack,
         LinkToThing("device")},
        {"a link to a character device", "Reports/Summary.txt", "a report written only", Who::Both, "",
         LinkToThing("device")},
        {"a link to a pipe", "Reports/MOE.txt", "a stale result deleted and written again", Who::Root,
         "a symbolic link to a pipe", LinkToThing("pipe")},
        {"a link to a folder", "Reports/Summary.txt", "a stale result deleted and written again", Who::Root,
         "a symbolic link to a folder", LinkToThing("folder")},
        {"a link to Param.txt", "Reports/LinkRMSE1.txt", "written from its start", Who::Both,
         "which the run reads", LinkTo("../Param.txt")},
        {"a link to the vehicle trips, read (GetVehicleTrips Y)", "Reports/AddSplits.txt", "written at the run's end",
         Who::Root, "which the run reads", LinkTo("../AddVTrips.txt")},
        {"a link to the ground counts, not read (AddCounts N)", "Reports/LinkRMSE1.txt", "written from its start",
         Who::Root, "",
         [](const std::string& at, const std::string&) {
             WriteFile((fs::path(at).parent_path().parent_path() / "AddCount.txt").string(), "the planner's counts\r\n");
             return LinkTo("../AddCount.txt")(at, "");
         }},
        {"a link to the input of its own name, handed over", "Reports/AddSplits.txt", "written at the run's end",
         Who::Root, "", LinkTo("../AddSplits.txt"), "refine"},
        // A spelling of an input's name that no file has yet: the run would make
        // it, and read it in the input's place (the spelling that sorts first).
        {"a link to the network in another spelling, not there", "Reports/Summary.txt",
         "a stale result deleted and written again", Who::Both, "a spelling of", LinkTo("../TOWN.DTA")},
        {"a link to the vehicle trips in another spelling, not there", "Reports/Summary.txt",
         "a stale result deleted and written again", Who::Root, "a spelling of", LinkTo("../ADDVTRIPS.TXT")},
        {"a link to the rates in another spelling, not there", "Reports/LinkRMSE1.txt", "written from its start",
         Who::Root, "a spelling of", LinkTo("../HRATES4.txt")},
        {"a link to a class's vehicle trips, no file there (GetVehicleTrips Y)", "Reports/Summary.txt",
         "a stale result deleted and written again", Who::Root, "a name the run reads an input from",
         LinkTo("../AddVTripsT.txt")},
        // The parameters' save writes a work name of its own, which no file of the
        // planner's can hold; the work name an earlier version's save wrote first
        // is no run's any more, in any spelling: what stands there stays.
        {"a planner's file of the name the save once wrote first, in another case", "param.txt.tmp",
         "beside the parameters the run saves", Who::Root, "", PlannersFile, "", true},
        {"a planner's file of another case beside what a killed save of an earlier version left", "PARAM.TXT.TMP",
         "left as the earlier version's work file is", Who::Root, "",
         [](const std::string& at, const std::string&) {
             WriteFile((fs::path(at).parent_path() / "Param.TXT.tmp").string(), "half of the parameters\r\n");
             return PlannersFile(at, "");
         },
         "", true},
        {"the name a killed save of an earlier version left, a file of another spelling beside it", "Param.TXT.tmp",
         "left, as any file there is", Who::Root, "",
         [](const std::string& at, const std::string&) {
             WriteFile((fs::path(at).parent_path() / "param.txt.tmp").string(), "the planner's own\r\n");
             return PlannersFile(at, "");
         },
         "", true},
        // A mount point is written in place; it cannot be moved to a work name.
        {"a file mounted there", "Reports/Output.dta", "moved to its work name", Who::Root,
         "a mount point", MountedFile},
        {"a file mounted there", "Reports/TurnMove.txt", "moved to its work name", Who::Root,
         "a mount point", MountedFile},
        {"a file mounted there", "Reports/Select.dta", "moved to its work name", Who::Root,
         "a mount point", MountedFile},
        {"a file mounted there", "Temp/AutoTrip.tmp", "moved to its work name (AverageTable Y)", Who::Root,
         "a mount point", MountedFile, "refine"},
        // Work files and reports the run deletes once read (NodeLabl, DistLabl N;
        // the productions split by zone, LabelFiles Y), and the work names of the
        // class volumes, which the next pass moves there.
        {"a file mounted there", "Temp/WorkTrip.tmp", "moved to and deleted at the run's end", Who::Root,
         "a mount point", MountedFile},
        {"a file mounted there", "Temp/Zonal.tmp", "deleted at the run's end", Who::Root, "a mount point",
         MountedFile},
        {"a file mounted there", "KezContl.txt", "deleted at the run's end", Who::Root, "a mount point", MountedFile},
        {"a file mounted there", "Reports/NodeLabl.txt", "deleted at the run's end", Who::Root, "a mount point",
         MountedFile},
        {"a file mounted there", "Reports/PsAndAs.txt", "deleted once split", Who::Root, "a mount point",
         MountedFile},
        {"a file mounted there", "Reports/WorkClassT.dta", "a work name moved to and deleted", Who::Root,
         "a mount point", MountedFile},
        {"a file mounted there", "Reports/LinkLabl.txt", "written from its start", Who::Root, "", MountedFile},
        {"a file mounted there", "Reports/MOE.txt", "a stale result deleted and written again", Who::Root, "",
         MountedFile},
        // A link to another of the run's own names: the run's two files would end in one.
        {"a link to another output", "Reports/Summary.txt", "a stale result deleted and written again", Who::Root,
         "(MOE.txt) to", LinkTo("MOE.txt")},
        {"a link to a work file of the temporary folder", "Reports/Table.bin", "a stale result written again",
         Who::Root, "a name the run writes itself in its temporary folder", LinkTo("../Temp/Zonal.tmp")},
        {"a link to the work name it is moved to", "Reports/Output.dta", "moved to its work name", Who::Root,
         "a name the run writes itself in its reports folder", LinkTo("Working.dta")},
        {"a link to a pass file's work name", "Reports/LinkVols.txt", "written by every pass", Who::Root,
         "(WorkVols.txt) to", LinkTo("WorkVols.txt")},
        {"a link to the file another output's link leads to", "Reports/Summary.txt",
         "a stale result deleted and written again", Who::Root, "as does the link at",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "both", "the planner's own\r\n");
             const std::string other = (fs::path(at).parent_path() / "MOE.txt").string();
             return LinkTo(planner + "both")(at, "") && LinkTo(planner + "both")(other, "");
         }},
        // The names the door makes beside a link it sets aside, to put it back
        // (".MOE.txt.link") and to keep the run's text (".MOE.txt.kept").
        {"a folder, a link at MOE.txt", "Reports/.MOE.txt.link", "where the link is made again at the run's end",
         Who::Both, "a folder where the run makes the link at MOE.txt again",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "MOE.txt", "the planner's own\r\n");
             return LinkTo(planner + "MOE.txt")((fs::path(at).parent_path() / "MOE.txt").string(), "") &&
                    fs::create_directory(at);
         }},
        {"a folder, a link at Param.txt", ".Param.txt.link", "where the link is made again at the run's end",
         Who::Root, "a folder where the run makes the link at Param.txt again",
         [](const std::string& at, const std::string& planner) {
             const std::string params = (fs::path(at).parent_path() / "Param.txt").string();
             WriteFile(planner + "Param.txt", ReadFile(params));
             return LinkTo(planner + "Param.txt")(params, "") && fs::create_directory(at);
         }},
        {"a folder, a link at LinkLabl.txt", "Reports/.LinkLabl.txt.kept", "where the run's text would be kept",
         Who::Root, "a folder where the run keeps its text for the file behind the link at LinkLabl.txt",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "LinkLabl.txt", "the planner's own\r\n");
             return LinkTo(planner + "LinkLabl.txt")((fs::path(at).parent_path() / "LinkLabl.txt").string(), "") &&
                    fs::create_directory(at);
         }},
        {"a file marked immutable, a link at MOE.txt", "Reports/.MOE.txt.link",
         "where the link is made again at the run's end", Who::Root, "a file marked immutable where the run makes",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "MOE.txt", "the planner's own\r\n");
             WriteFile(at, "the planner's own\r\n");
             return LinkTo(planner + "MOE.txt")((fs::path(at).parent_path() / "MOE.txt").string(), "") &&
                    SetAttributeFlag(at, FS_IMMUTABLE_FL, true);
         }},
        // Anything at all there, a file or a link of the planner's too: the
        // door makes the link there only where nothing stands (what a killed
        // run left there its record names, and the start clears).
        {"a file of the planner's, a link at MOE.txt", "Reports/.MOE.txt.link",
         "where the link is made again at the run's end", Who::Both,
         "a file where the run makes the link at MOE.txt again",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "MOE.txt", "the planner's own\r\n");
             WriteFile(at, "the planner's notes\r\n");
             return LinkTo(planner + "MOE.txt")((fs::path(at).parent_path() / "MOE.txt").string(), "");
         }},
        {"a link, a link at MOE.txt", "Reports/.MOE.txt.link", "where the link is made again at the run's end",
         Who::Root, "a symbolic link (elsewhere) where the run makes the link at MOE.txt again",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "MOE.txt", "the planner's own\r\n");
             return LinkTo(planner + "MOE.txt")((fs::path(at).parent_path() / "MOE.txt").string(), "") &&
                    LinkTo("elsewhere")(at, "");
         }},
        // The run's text for the file behind a link takes a name beside that
        // file before it takes the file's, on any file system: a file of the
        // planner's there is refused.
        {"a file of the planner's beside the file behind a link at MOE.txt", "keep/.MOE.txt.part",
         "where the run's text for that file takes a name first", Who::Both,
         "a file where the run gives its text a name beside the file behind the link at",
         [](const std::string& at, const std::string&) {
             const std::string behind = (fs::path(at).parent_path() / "MOE.txt").string();
             const std::string link = (fs::path(at).parent_path().parent_path() / "Reports" / "MOE.txt").string();
             fs::create_directories(fs::path(at).parent_path());
             WriteFile(behind, "the planner's own\r\n");
             return LinkTo(behind)(link, "") && PlannersFile(at, "");
         }},
        {"a folder, no link at MOE.txt", "Reports/.MOE.txt.link", "never used", Who::Root, "",
         [](const std::string& at, const std::string&) { return fs::create_directory(at); }, "", true},
        // Where the file system makes no file without a name the run's file at
        // a set-aside name is first made at a name of the run's own beside it:
        // what stands at ".MOE.txt.new" (where earlier versions made it) is
        // none of the run's business, and stays.
        {"a file of the planner's, a link at MOE.txt", "Reports/.MOE.txt.new", "never used", Who::Both, "",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "MOE.txt", "the planner's own\r\n");
             return LinkTo(planner + "MOE.txt")((fs::path(at).parent_path() / "MOE.txt").string(), "") &&
                    PlannersFile(at, planner);
         },
         "", true},
        {"a folder, a link at Param.txt", ".Param.txt.new", "never used", Who::Root, "",
         [](const std::string& at, const std::string& planner) {
             const std::string params = (fs::path(at).parent_path() / "Param.txt").string();
             WriteFile(planner + "Param.txt", ReadFile(params));
             return LinkTo(planner + "Param.txt")(params, "") && fs::create_directory(at);
         },
         "", true},
        // The save of "Param.txt" moves its work name over it: a mount there cannot move.
        {"a file mounted there", ".Param.txt.part", "the save's work name, moved over Param.txt", Who::Root,
         "a mount point", MountedFile},
        // The record of the links the run sets aside is a file of its own.
        {"a folder", "Reports/.kez-set-aside", "the record of the links set aside", Who::Root,
         "a folder where the run keeps its record", FolderAt},
        {"a socket", "Reports/.kez-set-aside", "the record of the links set aside", Who::Root,
         "a socket where the run keeps its record", Thing("socket")},
        // Another folder's record is never read through a link: its links are not this run's to put back.
        {"a link to a record elsewhere", "Reports/.kez-set-aside", "the record of the links set aside", Who::Root,
         "where the run keeps its record",
         [](const std::string& at, const std::string& planner) {
             WriteFile(planner + "record", "link\t" + planner + "put-back\tanywhere\n");
             return LinkTo(planner + "record")(at, planner);
         }},
        {"a pipe", "Reports/.kez-set-aside", "the record of the links set aside", Who::Root,
         "a pipe where the run keeps its record", Thing("pipe")},
        {"a link to a pipe", "Reports/.kez-set-aside", "the record of the links set aside", Who::Root,
         "where the run keeps its record", LinkToThing("pipe")},
        // Each folder the run writes in keeps the record of its own names.
        {"a folder", "Temp/.kez-set-aside", "the temporary folder's record of the links set aside", Who::Root,
         "a folder where the run keeps its record", FolderAt},
    };
    std::vector<std::string> skipped;
    for (const Row& r : rows) {
        for (const bool asUser : {false, true}) {
            if ((asUser && r.who == Who::Root) || (!asUser && r.who == Who::User)) continue;
            const std::string row = std::string(r.what) + " at " + r.name + ", " + r.operation +
                                    (asUser ? ", as the project's owner" : ", as root");
            SCOPED_TRACE(row);
            Scenario scenario;
            scenario.base = r.base;
            ScenarioRun run(scenario, 2);
            run.Run();
            ASSERT_FALSE(run.Terminated());
            const std::string planner = run.scratch.SubFolder("planner");
            const std::string at = run.folder + r.name;
            if (!r.make(at, planner)) {
                skipped.push_back(row);  // this row only: the others still run
                continue;
            }
            const std::map<std::string, std::string> before = Listing(run.scratch.Folder());
            const bool linked = fs::is_symlink(at);
            const fs::path linkText = linked ? fs::read_symlink(at) : fs::path();

            const Outcome outcome = RunAs(run, asUser);

            const std::map<std::string, std::string> after = Listing(run.scratch.Folder());
            SetAttributeFlag(at, FS_IMMUTABLE_FL | FS_APPEND_FL, false);  // the scratch folder can go
            ::umount2(at.c_str(), MNT_DETACH);
            if (!outcome.setUp) {
                skipped.push_back(row);
                continue;
            }
            if (std::string(r.refusal).empty()) {
                EXPECT_FALSE(outcome.terminated) << outcome.stop;
                if (r.kept) {
                    const std::string key = at.substr(run.scratch.Folder().size());
                    EXPECT_EQ(after.count(key), 1u) << "the planner's " << r.name << " is gone";
                    if (after.count(key) == 1) {
                        EXPECT_EQ(after.at(key), before.at(key));
                    }
                }
                // A link stays the planner's.
                EXPECT_EQ(fs::is_symlink(at), linked);
                if (linked && fs::is_symlink(at)) {
                    EXPECT_EQ(fs::read_symlink(at), linkText);
                }
                continue;
            }
            EXPECT_TRUE(outcome.terminated);
            EXPECT_EQ(outcome.stop.rfind("Cannot write file!", 0), 0u) << outcome.stop;
            // The History's line of the refusal: the file (or folder) named once, in
            // any case (a twin's spelling), with the cause.
            const std::string history = ReadFile(run.folder + "Reports/History.txt");
            const std::size_t cause = history.find(r.refusal);
            EXPECT_NE(cause, std::string::npos) << history;
            if (cause == std::string::npos) continue;
            const std::size_t start = history.rfind('\n', cause);
            const std::string line = history.substr(start == std::string::npos ? 0 : start + 1,
                                                    history.find('\n', cause) - (start == std::string::npos ? 0 : start + 1));
            EXPECT_EQ(Count(LowerAscii(line), LowerAscii(at)), 1u) << line;
            EXPECT_EQ(before, after) << "something but the History was written";
        }
    }
    for (const std::string& row : skipped) std::cout << "[  SKIPPED ROW ] " << row << ": cannot be set up here\n";
}

// A link at a stale result of an earlier run: at a name the run writes again it
// is set aside and given back at the spelling it stood in, its file holding what
// a plain run leaves there, and no file of another spelling stays beside it (nor
// does the earlier run's file of the run's spelling, deleted as stale too); at a
// name the run does not write again it goes itself, its file untouched.
TEST(OutputNameChecks, ALinkAtAStaleResultIsGivenBackWhereTheRunWritesTheNameAgain) {
    ScenarioRun plain(Scenario{}, 2);
    plain.Run();
    ASSERT_FALSE(plain.Terminated());
    ASSERT_FALSE(fixture::FileExists(plain.folder + "Reports/ThirdTrip.txt"));  // a stale name the sample never writes

    ScenarioRun run(Scenario{}, 2);
    run.Run();
    ASSERT_FALSE(run.Terminated());
    const std::string planner = run.scratch.SubFolder("planner");
    const struct {
        const char* link;     // where the planner's link stands
        const char* written;  // the name as the run spells it
        bool twin;            // the earlier run's file stays there beside the link
        bool writtenAgain;
    } rows[] = {
        {"Reports/MOE.txt", "Reports/MOE.txt", false, true},
        {"Reports/summary.TXT", "Reports/Summary.txt", false, true},
        {"Reports/systemst.TXT", "Reports/SystemSt.txt", true, true},
        {"Reports/ThirdTrip.txt", "Reports/ThirdTrip.txt", false, false},
    };
    std::map<std::string, std::string> expected;
    for (const auto& r : rows) {
        if (r.writtenAgain) {
            expected[r.link] = ReadFile(plain.folder + r.written);
            ASSERT_FALSE(expected[r.link].empty()) << r.written;
        }
        const std::string at = run.folder + r.link;
        if (!r.twin) fs::remove(run.folder + r.written);
        WriteFile(planner + fs::path(r.link).filename().string(), "the planner's own\r\n");
        fs::create_symlink(planner + fs::path(r.link).filename().string(), at);
    }

    run.Run();

    ASSERT_FALSE(run.Terminated());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.link);
        const std::string at = run.folder + r.link;
        const std::string target = planner + fs::path(r.link).filename().string();
        int spellings = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(run.folder + "Reports")) {
            if (LowerAscii(entry.path().filename().string()) == LowerAscii(fs::path(r.link).filename().string())) {
                ++spellings;
            }
        }
        if (r.writtenAgain) {
            ASSERT_TRUE(fs::is_symlink(at));
            EXPECT_EQ(fs::read_symlink(at), fs::path(target));
            EXPECT_EQ(ReadFile(target), expected[r.link]);
            EXPECT_EQ(spellings, 1);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
            EXPECT_EQ(ReadFile(target), "the planner's own\r\n");
            EXPECT_EQ(spellings, 0);
        }
    }
}

// A link at the History: the History is written through it from its first
// line, so where it leads is looked at before the History is made. A link to a
// file the run reads (or a name of one, in any spelling, a file there yet or
// not) or to another name the run writes is refused with "Cannot write file!"
// naming the link and where it leads, on the error output alone, and every
// file stays as it was, the link and the file behind it included. A link to a
// log of the planner's own gets the History, and another output's link to that
// log is refused naming both.
TEST(OutputNameChecks, AHistoryLinkIsLookedAtBeforeTheHistoryIsWrittenThroughIt) {
    enum class End { Refused, Done, RefusedAfterTheHistory };
    const struct {
        const char* what;
        const char* lead;     // the History link's text
        const char* refusal;  // a part of the stop's detail
        End end;
        const char* other = "";  // a second link: its name, to the same text
    } rows[] = {
        {"the parameters", "../Param.txt", "which the run reads", End::Refused},
        {"an intersection table", "../HCM9-13.txt", "which the run reads", End::Refused},
        {"an emission table", "../emfacf.txt", "which the run reads", End::Refused},
        {"the vehicle trips added (GetVehicleTrips Y)", "../AddVTrips.txt", "which the run reads", End::Refused},
        {"the network in another spelling, not there", "../TOWN.DTA", "a spelling of", End::Refused},
        {"another output", "MOE.txt", "a name the run writes itself in its reports folder", End::Refused},
        {"a work file", "../Temp/Zonal.tmp", "a name the run writes itself in its temporary folder", End::Refused},
        {"a log of the planner's own", "<planner>log.txt", "", End::Done},
        {"a log of the planner's own that another output's link leads to", "<planner>log.txt",
         "as does the link at", End::RefusedAfterTheHistory, "Reports/Summary.txt"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ScenarioRun run(Scenario{}, 2);
        run.Run();
        ASSERT_FALSE(run.Terminated());
        const std::string planner = run.scratch.SubFolder("planner");
        WriteFile(planner + "log.txt", "the planner's log\r\n");
        std::string lead = r.lead;
        if (lead.rfind("<planner>", 0) == 0) lead = planner + lead.substr(9);
        const std::string history = run.folder + "Reports/History.txt";
        fs::remove(history);
        fs::create_symlink(lead, history);
        if (*r.other != '\0') {
            fs::remove(run.folder + r.other);
            fs::create_symlink(lead, run.folder + r.other);
        }
        const std::map<std::string, std::string> before = fixture::Snapshot(run.scratch.Folder());

        run.Run();

        // The stop uncut, as the error output prints it.
        const std::vector<std::string>& stops = run.host.stopTexts;
        const std::string stop = stops.empty() ? std::string() : stops.front();
        ASSERT_TRUE(fs::is_symlink(history));
        EXPECT_EQ(fs::read_symlink(history), fs::path(lead));
        if (r.end == End::Done) {
            EXPECT_FALSE(run.Terminated()) << stop;
            const std::string log = ReadFile(planner + "log.txt");
            EXPECT_EQ(log.rfind("Parameters from: ", 0), 0u) << log;
            EXPECT_NE(log.find("Done"), std::string::npos) << log;
            continue;
        }
        EXPECT_TRUE(run.Terminated());
        EXPECT_EQ(stop.rfind("Cannot write file!", 0), 0u) << stop;
        EXPECT_NE(stop.find(r.refusal), std::string::npos) << stop;
        if (r.end == End::RefusedAfterTheHistory) {
            // Both links named; the log holds the History of the refused run.
            EXPECT_NE(stop.find("History.txt"), std::string::npos) << stop;
            EXPECT_NE(stop.find(fs::path(r.other).filename().string()), std::string::npos) << stop;
            EXPECT_NE(ReadFile(planner + "log.txt").find("Cannot write file!"), std::string::npos);
            EXPECT_TRUE(fs::is_symlink(run.folder + r.other));
            continue;
        }
        // The link named with where it leads; nothing written anywhere.
        EXPECT_NE(stop.find("History.txt"), std::string::npos) << stop;
        EXPECT_NE(stop.find(fs::path(lead).filename().string()), std::string::npos) << stop;
        fixture::ExpectSameFiles(before, fixture::Snapshot(run.scratch.Folder()));
    }
}

// A "History.txt" the planner protected from writing, by its mode or by the
// file system's attribute (immutable, append-only), stays as it is: the run is
// refused before it writes anything, the History named with what protects it
// and what to do, as every other name so protected is. The attributes are set
// as root on a file system that keeps them (a row is skipped otherwise).
TEST(OutputNameChecks, AProtectedHistoryIsNamedWithWhatProtectsItAndWhatToDo) {
    const struct {
        const char* what;
        std::function<bool(const std::string&)> protect;
        const char* said;
    } rows[] = {
        {"mode 0444", [](const std::string& at) { return ::chmod(at.c_str(), 0444) == 0; },
         ": protected from writing (mode 0444): make it writable"},
        {"the immutable attribute", [](const std::string& at) { return SetAttributeFlag(at, FS_IMMUTABLE_FL, true); },
         ": marked immutable: clear it (chattr -i)"},
        {"the append-only attribute", [](const std::string& at) { return SetAttributeFlag(at, FS_APPEND_FL, true); },
         ": marked append-only: clear it (chattr -a)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ScenarioRun run(Scenario{}, 2);
        run.Run();
        ASSERT_FALSE(run.Terminated());
        const std::string history = run.folder + "Reports/History.txt";
        if (!r.protect(history)) {
            std::cout << "[  SKIPPED ROW ] " << r.what << ": the attribute cannot be set here (root on a file system "
                      << "that keeps it is needed)\n";
            continue;
        }
        const std::map<std::string, std::string> before = fixture::Snapshot(run.scratch.Folder());

        run.Run();

        const std::map<std::string, std::string> after = fixture::Snapshot(run.scratch.Folder());
        SetAttributeFlag(history, FS_IMMUTABLE_FL | FS_APPEND_FL, false);  // the scratch folder can go
        const std::vector<std::string>& stops = run.host.stopTexts;
        const std::string stop = stops.empty() ? std::string() : stops.front();
        EXPECT_TRUE(run.Terminated());
        EXPECT_EQ(stop.rfind("Reports folder not found!", 0), 0u) << stop;
        EXPECT_NE(stop.find(history + r.said), std::string::npos) << stop;
        fixture::ExpectSameFiles(before, after);
    }
}

// A file behind a link on another file system than the run's name is given the
// run's text through a copy made beside it (".MOE.txt.part"), where the run can
// make nothing over what stands: a folder or a file of the planner's there is
// refused at the start, naming it, and nothing but the History is written. The
// other file system is a memory one mounted for the test (skipped where none
// can be mounted).
TEST(OutputNameChecks, WhatStandsBesideAFileOnAnotherFileSystemBehindALinkIsRefused) {
    for (const std::string kind : {"a folder", "a file"}) {
        SCOPED_TRACE(kind);
        ScenarioRun run(Scenario{}, 2);
        run.Run();
        ASSERT_FALSE(run.Terminated());
        const std::string other = run.scratch.SubFolder("other");
        if (::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") != 0) {
            GTEST_SKIP() << "no file system can be mounted here";
        }
        WriteFile(other + "MOE.txt", "the planner's own\r\n");
        const std::string beside = other + ".MOE.txt.part";
        if (kind == "a folder") {
            fs::create_directory(beside);
        } else {
            WriteFile(beside, "the planner's notes\r\n");
        }
        fs::remove(run.folder + "Reports/MOE.txt");
        fs::create_symlink(other + "MOE.txt", run.folder + "Reports/MOE.txt");
        std::map<std::string, std::string> before = fixture::Snapshot(run.scratch.Folder());

        run.Run();

        std::map<std::string, std::string> after = fixture::Snapshot(run.scratch.Folder());
        ::umount2(other.c_str(), MNT_DETACH);
        EXPECT_TRUE(run.Terminated());
        const std::string stop = run.host.stopTexts.empty() ? std::string() : run.host.stopTexts.front();
        EXPECT_EQ(stop.rfind("Cannot write file!", 0), 0u) << stop;
        EXPECT_NE(stop.find(beside + ": " + kind + " where the run copies its text"), std::string::npos) << stop;
        before.erase("town/Reports/History.txt");
        after.erase("town/Reports/History.txt");
        fixture::ExpectSameFiles(before, after);
    }
}

}  // namespace
}  // namespace kez
