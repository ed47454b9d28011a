// File names resolve without regard to case inside their folder; the folder
// cache answers for what the folder standing at its path holds, whoever changed
// it, by the system's notices or by the folder's time stamp; stored folders
// with '\' are accepted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/output_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::ScratchFolder;
namespace fs = std::filesystem;

int FilesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(Folders, NormaliseFolderAcceptsBackslashesAndEndsWithTheSeparator) {
    struct Case {
        const char* stored;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\Projects\\Town\\", "C:/Projects/Town/"},
        {"Projects\\Town", "Projects/Town/"},
        {"/home/kez/town/", "/home/kez/town/"},
        {"/home/kez/town", "/home/kez/town/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(NormaliseFolder(c.stored), c.folder);
    }
}

TEST(Files, ANameResolvesToTheExistingFileOfAnotherCase) {
    ScratchFolder folder;
    folder.Write("PARAM.TXT", "x");
    FileSystem files;
    struct Case {
        std::string asked;
        std::string resolved;
    };
    const Case cases[] = {
        {folder.Path("Param.txt"), folder.Path("PARAM.TXT")},
        {folder.Path("param.TXT"), folder.Path("PARAM.TXT")},
        {folder.Path("Other.txt"), folder.Path("Other.txt")},  // no such file: as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(files.Resolve(c.asked), c.resolved);
    }
    EXPECT_EQ(files.Resolve(folder.Folder(), "param.txt"), folder.Path("PARAM.TXT"));
    std::string stored = folder.Folder();
    std::replace(stored.begin(), stored.end(), '/', '\\');
    EXPECT_EQ(files.Resolve(stored, "Param.txt"), folder.Path("PARAM.TXT"));
    EXPECT_TRUE(files.Exists(folder.Path("Param.txt")));
    EXPECT_FALSE(files.Exists(folder.Path("Other.txt")));
}

// How a listed folder learns of the changes made in it behind the cache.
enum class Rule {
    Notices,        // the system's change notices
    RemoteFolder,   // a network file system's folder: the time-stamp rule
    WatchesUsedUp,  // the system has no watch left to give: the time-stamp rule
};

struct Change {
    const char* name;
    const char* before;  // the files when the folder is listed, separated by spaces
    bool quiet;          // the folder unchanged for an hour when it is listed
    std::function<void(const std::string& folder, const std::string& aside)> make;
    bool stampKept;   // the folder's time stamp put back after the change
    const char* asked;
    const char* found;  // "" when no file of the name is there (the name comes back as asked)
    // What the time-stamp rule answers where it cannot see the change (a name of
    // a listed name's own, made with the stamp kept): nullptr when as `found`.
    const char* foundByStamp = nullptr;
};

void Make(const std::string& folder, const std::string& name, const char* text = "x") {
    std::ofstream(folder + name, std::ios::binary) << text;
}

// A file or folder made, renamed or deleted after the folder was listed, by
// another program or by a writer's own stream (within one tick of the folder's
// clock its stamp does not move): Resolve answers what the folder holds then, and
// a writer that writes to the answer never makes a second file of the name. The
// folder is held open meanwhile, as a run's lock holds it: a folder deleted or
// replaced then sends no notice of its going.
TEST(Files, AListedFolderAnswersForWhatItHoldsAfterChangesBehindTheCache) {
    const Change changes[] = {
        {"a file of another case made", "", true, [](auto& f, auto&) { Make(f, "ADDBASE.TXT"); }, false,
         "AddBase.txt", "ADDBASE.TXT"},
        {"... with the stamp kept", "", true, [](auto& f, auto&) { Make(f, "ADDBASE.TXT"); }, true, "AddBase.txt",
         "ADDBASE.TXT", ""},
        {"a file made within the tick of the listing", "", false, [](auto& f, auto&) { Make(f, "Result.dta"); }, true,
         "RESULT.DTA", "Result.dta"},
        {"a file replaced by one of another case", "Output.dta", false,
         [](auto& f, auto&) {
             fs::remove(f + "Output.dta");
             Make(f, "OUTPUT.DTA");
         },
         true, "output.dta", "OUTPUT.DTA"},
        {"a file of another case made beside it, first in order", "Output.dta", false,
         [](auto& f, auto&) { Make(f, "OUTPUT.DTA"); }, true, "output.dta", "OUTPUT.DTA", "Output.dta"},
        {"the first of two deleted", "Output.dta OUTPUT.DTA", false,
         [](auto& f, auto&) { fs::remove(f + "OUTPUT.DTA"); }, true, "output.dta", "Output.dta"},
        {"the only one renamed", "Output.dta", false,
         [](auto& f, auto&) { fs::rename(f + "Output.dta", f + "Result.dta"); }, true, "OUTPUT.DTA", ""},
        {"... and asked by its new name", "Output.dta", false,
         [](auto& f, auto&) { fs::rename(f + "Output.dta", f + "Result.dta"); }, true, "RESULT.DTA", "Result.dta"},
        {"a folder made", "", false, [](auto& f, auto&) { fs::create_directory(f + "Sub"); }, true, "SUB", "Sub"},
        {"the folder deleted and made again", "Result.dta", true,
         [](auto& f, auto&) {
             fs::remove_all(f);
             fs::create_directory(f);
             Make(f, "result.DTA");
         },
         true, "Result.dta", "result.DTA"},
        {"the folder replaced by an exact copy", "Output.dta", true,
         [](auto& f, auto& aside) {
             fs::copy(f, aside);
             fs::remove_all(f);
             fs::rename(aside, f);
         },
         false, "OUTPUT.DTA", "Output.dta"},
        {"no change", "Param.txt", false, [](auto&, auto&) {}, false, "Param.TXT", "Param.txt"},
    };
    for (const Rule rule : {Rule::Notices, Rule::RemoteFolder, Rule::WatchesUsedUp}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (rule == Rule::Notices        ? ", with notices"
                                                : rule == Rule::RemoteFolder ? ", a network folder"
                                                                             : ", no watch left"));
            bool watched = false;  // the system gave the folder its watch
            FolderProbe probe;
            if (rule == Rule::Notices) {
                probe.watch = [&watched](int notices, const char* at, std::uint32_t events) {
                    const int watch = inotify_add_watch(notices, at, events);
                    watched = watched || watch >= 0;
                    return watch;
                };
            } else if (rule == Rule::RemoteFolder) {
                probe.remote = [](const std::string&) { return true; };
            } else {
                probe.watch = [](int, const char*, std::uint32_t) {
                    errno = ENOSPC;
                    return -1;
                };
            }
            ScratchFolder scratch;
            const std::string folder = scratch.SubFolder("listed");
            std::istringstream before(c.before);
            for (std::string name; before >> name;) Make(folder, name, "old");
            if (c.quiet) fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
            const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            FileSystem files(probe);
            files.Resolve(folder + c.asked);  // the folder is listed
            const auto stamp = fs::last_write_time(folder);
            c.make(folder, scratch.Path("aside"));
            if (c.stampKept) fs::last_write_time(folder, stamp);
            // A machine out of notice instances keeps the time-stamp rule in the notices' run too.
            const char* found = c.foundByStamp != nullptr && !watched ? c.foundByStamp : c.found;
            const std::string target = files.Resolve(folder + c.asked);
            EXPECT_EQ(target, folder + (*found != '\0' ? found : c.asked));
            const std::vector<std::string> names = fixture::FileNames(folder);
            if (fs::is_regular_file(target)) {
                std::ofstream(target, std::ios::binary) << "new";
                EXPECT_EQ(fixture::FileNames(folder), names);
            }
            std::unordered_map<std::string, std::string> listed;
            for (const std::string& name : names) listed.emplace(LowerAscii(name), name);
            EXPECT_EQ(files.NamesIn(folder), listed);
            close(held);
        }
    }
}

// When a run starts, a listed folder's path may lead to another folder than the
// one listed, though nothing was made or deleted in either: a link pointed
// elsewhere, or the folder holding it set aside and another put in its place.
// The name then resolves in the folder at the path, here to a case twin: at the
// run's start, and in the run too (a held name asked after the change: the
// listing answers only for the folder at its path now).
TEST(Files, AListingAnswersOnlyForTheFolderAtItsPathNow) {
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"a link pointed at another folder", true},
                 {"the folder's parent set aside and another put in its place", false}};
    for (const bool runStart : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (runStart ? ", at a run's start" : ", within a run"));
            ScratchFolder scratch;
            const std::string before = scratch.SubFolder("a"), after = scratch.SubFolder("b");
            for (const std::string& folder : {before, after}) Make(folder, "AddVTrips.txt");
            Make(after, "ADDVTRIPS.TXT");
            const std::string parent = scratch.Path("project");
            if (c.link) {
                fs::create_directory_symlink(before, parent);
            } else {
                fs::create_directory(parent);
                fs::rename(before, parent + "/Reports");
            }
            const std::string folder = c.link ? parent + "/" : parent + "/Reports/";
            FileSystem files;
            EXPECT_EQ(files.Resolve(folder + "AddVTrips.txt"), folder + "AddVTrips.txt");  // listed
            if (c.link) {
                fs::remove(parent);
                fs::create_directory_symlink(after, parent);
            } else {
                fs::rename(parent, parent + ".run1");
                fs::create_directory(parent);
                fs::rename(after, folder);
            }
            if (runStart) files.RecheckFolders();
            EXPECT_EQ(files.Resolve(folder + "AddVTrips.txt"), folder + "ADDVTRIPS.TXT");
        }
    }
}

TEST(Files, AFolderWhoseChangeNoticesWereLostIsListedAgain) {
    // More changes than the system queues for one reader: the notices after the
    // queue filled are lost, and the folder is listed again.
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    long queued = 0;
    if (!(limit >> queued) || queued <= 0 || queued > 200000) GTEST_SKIP() << "no queue size to fill";
    ScratchFolder folder;
    FileSystem files;
    EXPECT_FALSE(files.Exists(folder.Path("AddBase.txt")));  // listed
    const auto stamp = fs::last_write_time(folder.Folder());
    for (long i = 0; i <= queued; ++i) std::ofstream(folder.Path("f" + std::to_string(i)));
    folder.Write("ADDBASE.TXT", "1");
    fs::last_write_time(folder.Folder(), stamp);
    EXPECT_EQ(files.Resolve(folder.Path("AddBase.txt")), folder.Path("ADDBASE.TXT"));
}

TEST(Files, RenameAndRemoveFindFilesOfAnyCase) {
    ScratchFolder folder;
    folder.Write("Output.dta", "new");
    folder.Write("WORKING.DTA", "old");
    FileSystem files;
    OutputFiles outputs(files);
    EXPECT_TRUE(outputs.Rename(folder.Path("OUTPUT.DTA"), folder.Path("Working.dta")));
    EXPECT_EQ(FilesIn(folder.Folder()), 1);  // the existing name was reused and replaced
    EXPECT_EQ(ReadFile(folder.Path("WORKING.DTA")), "new");
    EXPECT_FALSE(files.Exists(folder.Path("Output.dta")));

    EXPECT_TRUE(outputs.Remove(folder.Path("working.dta")));
    EXPECT_EQ(FilesIn(folder.Folder()), 0);
    EXPECT_FALSE(files.Exists(folder.Path("Working.dta")));
    EXPECT_FALSE(outputs.Rename(folder.Path("Gone.dta"), folder.Path("Other.dta")));
}

TEST(Files, OfNamesThatDifferOnlyInCaseTheChoiceIsStable) {
    ScratchFolder folder;
    folder.Write("history.txt", "a");
    folder.Write("History.txt", "b");
    folder.Write("HISTORY.TXT", "c");
    FileSystem files;
    EXPECT_EQ(files.Resolve(folder.Path("History.Txt")), folder.Path("HISTORY.TXT"));
}

TEST(Files, NamesInListsWhatResolveFindsIncludingFilesMadeBehindTheCache) {
    ScratchFolder folder;
    folder.Write("Param.TXT", "a");
    FileSystem files;
    EXPECT_EQ(files.Resolve(folder.Path("param.txt")), folder.Path("Param.TXT"));  // the listing is cached
    folder.Write("history.txt", "b");
    folder.Write("HISTORY.TXT", "c");
    fs::create_directory(folder.Path("Sub"));
    const auto names = files.NamesIn(folder.Folder());
    ASSERT_EQ(names.size(), 3u);
    for (const auto& [lower, real] : names) {
        EXPECT_EQ(lower, LowerAscii(real));
        EXPECT_EQ(files.Resolve(folder.Path(lower)), folder.Path(real));
    }
    EXPECT_EQ(names.at("history.txt"), "HISTORY.TXT");
    EXPECT_TRUE(files.NamesIn(folder.Path("Missing")).empty());
}

// The workers of a step are sized from this count: it is never 0, even where
// the platform cannot tell. (The version's form is tested with the History line.)
TEST(Platform, ProcessorCountIsAtLeastOne) { EXPECT_GE(ProcessorCount(), 1); }

// Under a taskset or a container's cpuset the program may use fewer processors
// than the machine has: the count is that of the thread's affinity mask. Each
// case binds a thread of its own to some of the processors this test may use.
TEST(Platform, ProcessorCountFollowsTheAffinityMask) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    }
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(ProcessorCount(), static_cast<int>(cpus.size()));
    for (const std::size_t bound : {std::size_t{1}, cpus.size() / 2, cpus.size() - 1}) {
        if (bound == 0) continue;
        SCOPED_TRACE(bound);
        int count = 0;
        bool restricted = false;
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t k = 0; k < bound; ++k) CPU_SET(cpus[k], &set);
            restricted = sched_setaffinity(0, sizeof set, &set) == 0;
            count = ProcessorCount();
        }).join();
        ASSERT_TRUE(restricted);
        EXPECT_EQ(count, static_cast<int>(bound));
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The file systems whose folders change without a notice to this machine keep
// the time-stamp rule: each network, cluster and FUSE type is on the list, and
// the local ones are not.
TEST(FileSystemTypes, EveryRemoteTypeKeepsTheTimeStampRule) {
    const struct {
        const char* type;
        std::uint32_t magic;
        bool remote;
    } rows[] = {
        {"NFS", 0x6969, true},         {"SMB", 0x517B, true},         {"CIFS", 0xFF534D42, true},
        {"SMB2", 0xFE534D42, true},    {"FUSE", 0x65735546, true},    {"9p", 0x01021997, true},
        {"Ceph", 0x00C36400, true},    {"AFS", 0x6B414653, true},     {"OpenAFS", 0x5346414F, true},
        {"Coda", 0x73757245, true},    {"NCP", 0x564C, true},         {"OCFS2", 0x7461636F, true},
        {"GFS2", 0x01161970, true},    {"Lustre", 0x0BD00BD0, true},  {"GPFS", 0x47504653, true},
        {"VirtualBox", 0x786F4256, true},
        {"ext4", 0xEF53, false},       {"XFS", 0x58465342, false},    {"Btrfs", 0x9123683E, false},
        {"tmpfs", 0x01021994, false},  {"overlay", 0x794C7630, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TellsNotEveryChange(row.magic), row.remote) << row.type;
    }
}

}  // namespace
}  // namespace kez
