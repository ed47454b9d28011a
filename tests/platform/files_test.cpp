// File names resolve without regard to case inside their folder; the folder
// cache sees files the program creates, renames and deletes, and those that
// others change behind it; stored folders with '\' are accepted.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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

TEST(Files, AFileCreatedInAnotherCaseBehindTheCacheIsFound) {
    ScratchFolder folder;
    FileSystem files;
    EXPECT_FALSE(files.Exists(folder.Path("AddBase.txt")));  // the folder is now cached
    folder.Write("ADDBASE.TXT", "1");
    EXPECT_EQ(files.Resolve(folder.Path("AddBase.txt")), folder.Path("ADDBASE.TXT"));
}

TEST(Files, AFileAWriterCreatedUnseenWithinOneTickOfTheFolderClockIsStillFound) {
    // Writers create their files with their own streams, without telling the
    // cache; the folder's time stamp may not move when that happens within one
    // tick of its clock. The cached listing must not make a second file of another case.
    struct Case {
        const char* name;
        const char* before;   // present when the folder is first listed ("" none)
        const char* created;  // made by the writer afterwards
        const char* asked;
    };
    const Case cases[] = {
        {"new file", "", "Result.dta", "RESULT.DTA"},
        {"file replaced in another case", "Output.dta", "OUTPUT.DTA", "output.dta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        if (*c.before != '\0') folder.Write(c.before, "old");
        FileSystem files;
        files.Resolve(folder.Path(c.asked));  // the folder is now cached
        const auto stamp = fs::last_write_time(folder.Folder());
        if (*c.before != '\0') fs::remove(folder.Path(c.before));
        std::ofstream(folder.Path(c.created), std::ios::binary) << "x";
        fs::last_write_time(folder.Folder(), stamp);  // the same tick
        const std::string target = files.Resolve(folder.Path(c.asked));
        EXPECT_EQ(target, folder.Path(c.created));
        std::ofstream(target, std::ios::binary) << "y";
        EXPECT_EQ(FilesIn(folder.Folder()), 1);
    }
}

TEST(Files, AListedFolderFollowsEveryChangeMadeBehindTheCacheEvenWithItsStampKept) {
    // Another program changes the folder after it was listed, and its time stamp
    // is put back each time: what the folder holds is still what Resolve answers.
    ScratchFolder folder;
    folder.Write("Output.dta", "a");
    FileSystem files;
    EXPECT_EQ(files.Resolve(folder.Path("OUTPUT.DTA")), folder.Path("Output.dta"));  // listed
    const auto stamp = fs::last_write_time(folder.Folder());
    struct Step {
        const char* change;
        std::function<void()> make;
        const char* asked;
        const char* found;  // "" when no file of the name is there (the name comes back as asked)
    };
    const Step steps[] = {
        {"a file of another case, first in order", [&] { folder.Write("OUTPUT.DTA", "b"); }, "output.dta",
         "OUTPUT.DTA"},
        {"that file deleted", [&] { fs::remove(folder.Path("OUTPUT.DTA")); }, "output.dta", "Output.dta"},
        {"the last one renamed",
         [&] { fs::rename(folder.Path("Output.dta"), folder.Path("Result.dta")); }, "OUTPUT.DTA", ""},
        {"... and found under its new name", [] {}, "RESULT.DTA", "Result.dta"},
        {"a folder made", [&] { fs::create_directory(folder.Path("Sub")); }, "SUB", "Sub"},
        {"the folder deleted and made again",
         [&] {
             fs::remove_all(folder.Folder());
             fs::create_directory(folder.Folder());
             folder.Write("result.DTA", "c");
         },
         "Result.dta", "result.DTA"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        fs::last_write_time(folder.Folder(), stamp);
        EXPECT_EQ(files.Resolve(folder.Path(step.asked)), folder.Path(*step.found != '\0' ? step.found : step.asked));
    }
    const auto names = files.NamesIn(folder.Folder());
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count("result.dta"), 1u);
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

TEST(Files, WritingUnderAnotherCaseReusesTheFileNeverDuplicates) {
    ScratchFolder folder;
    folder.Write("Param.txt", "old");
    FileSystem files;
    const std::string target = files.Resolve(folder.Path("Param.TXT"));
    folder.Write(fs::path(target).filename().string(), "new");
    EXPECT_EQ(FilesIn(folder.Folder()), 1);
    EXPECT_EQ(ReadFile(folder.Path("Param.txt")), "new");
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
