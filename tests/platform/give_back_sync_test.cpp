// The order in which the run's end puts a planner's link back reaches the disk,
// as a power cut would find it: the text the file behind the link is given is
// on disk before it takes that file's name, and that name's folder after it;
// the link's folder is on disk after the link took its name; and only then
// does the record say that the link is back. This test program puts its own
// sync, rename, link and write calls in front of the system's, and notes each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "platform/set_aside_record.h"
#include "support/scratch_folder.h"

namespace {

// One call the door made on disk.
struct Call {
    enum class Kind { Sync, Name, RecordLine } kind;
    std::uint64_t device = 0;  // Sync: the file synced; Name: the file given the name
    std::uint64_t inode = 0;
    std::string to;    // Name: the name given
    std::string line;  // RecordLine: what was written to the record
};

std::atomic<bool> watching{false};
std::mutex callsMutex;
std::vector<Call> calls;

void Note(Call call) {
    if (!watching) return;
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.push_back(std::move(call));
}

void NoteSync(int fd) {
    struct stat st {};
    if (watching && ::fstat(fd, &st) == 0) Note({Call::Kind::Sync, st.st_dev, st.st_ino, {}, {}});
}

void NoteName(const char* from, const char* to) {
    struct stat st {};
    if (watching && ::lstat(from, &st) == 0) Note({Call::Kind::Name, st.st_dev, st.st_ino, to, {}});
}

bool IsRecord(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    const std::string name(path, static_cast<std::size_t>(n));
    return name.size() >= kez::SetAsideRecord::kName.size() &&
           name.compare(name.size() - kez::SetAsideRecord::kName.size(), std::string::npos,
                        kez::SetAsideRecord::kName) == 0;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    NoteSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

int fdatasync(int fd) {
    NoteSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

int rename(const char* from, const char* to) noexcept {
    NoteName(from, to);
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

int link(const char* from, const char* to) noexcept {
    NoteName(from, to);
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

ssize_t write(int fd, const void* data, size_t n) {
    if (watching && IsRecord(fd)) Note({Call::Kind::RecordLine, 0, 0, {}, std::string(static_cast<const char*>(data), n)});
    return static_cast<ssize_t>(::syscall(SYS_write, fd, data, n));
}

}  // extern "C"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// The first call from `from` on that `holds`; calls.size() when none.
std::size_t First(std::size_t from, const std::function<bool(const Call&)>& holds) {
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (holds(calls[i])) return i;
    }
    return calls.size();
}

// The last call before `before` that `holds`; calls.size() when none.
std::size_t Last(std::size_t before, const std::function<bool(const Call&)>& holds) {
    for (std::size_t i = before; i-- > 0;) {
        if (holds(calls[i])) return i;
    }
    return calls.size();
}

// A sync of the file of status `st` among calls [from, to).
bool SyncedBetween(const struct stat& st, std::size_t from, std::size_t to) {
    const auto sync = [&st](const Call& c) {
        return c.kind == Call::Kind::Sync && c.device == st.st_dev && c.inode == st.st_ino;
    };
    return First(from, sync) < to;
}

// The link at a run's output: whatever stands behind it, the run's text given
// to that file and the link put back are on disk, in that order, before the
// record's line that says the link is back: the text synced before it takes
// the file's name and the file's folder after (or the text synced in place),
// then the link's folder after the link took its name.
TEST(GiveBackSync, WhatTheFileBehindALinkIsGivenIsOnDiskBeforeTheRecordSaysTheLinkIsBack) {
    enum class Behind { File, Nothing, AnotherFileSystem, HardLinked };
    struct Row {
        const char* what;
        Behind behind;
    } rows[] = {
        {"a file of the planner's", Behind::File},
        {"nothing yet", Behind::Nothing},
        {"a file on another file system", Behind::AnotherFileSystem},
        {"a file with another name (written in place)", Behind::HardLinked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        std::string planner = folder.SubFolder("planner");
        const std::string shm = "/dev/shm/kez-give-back-" + std::to_string(::getpid()) + "/";
        if (row.behind == Behind::AnotherFileSystem) {
            fs::create_directories(shm);
            if (StatOf(shm).st_dev == StatOf(planner).st_dev) {
                fs::remove_all(shm);
                std::printf("no other file system at hand: the row is passed over\n");
                continue;
            }
            planner = shm;
        }
        const std::string target = planner + "Output.dta";
        const std::string output = reports + "Output.dta";
        if (row.behind != Behind::Nothing) WriteFile(target, "the planner's network");
        if (row.behind == Behind::HardLinked) fs::create_hard_link(target, folder.Path("another name"));
        fs::create_symlink(target, output);

        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun(reports);
        bool cut = false;
        const int fd = outputs.OpenToWriteOver(output, Overwrite::Afresh, cut);
        ASSERT_GE(fd, 0);
        const std::string text = "the run's network";
        std::size_t written = 0;
        ASSERT_EQ(WriteFully(fd, text.data(), text.size(), written), 0);
        ASSERT_EQ(CutAndClose(fd, cut, written), 0);
        {
            std::lock_guard<std::mutex> lock(callsMutex);
            calls.clear();
        }
        watching = true;
        const std::vector<std::string> problems = outputs.EndRun();
        watching = false;
        ASSERT_EQ(problems, std::vector<std::string>{});
        ASSERT_EQ(ReadFile(target), text);
        ASSERT_EQ(fs::read_symlink(output), fs::path(target));

        const std::size_t back = First(0, [](const Call& c) {
            return c.kind == Call::Kind::RecordLine && c.line.rfind("back\t", 0) == 0 &&
                   c.line.find("Output.dta") != std::string::npos;
        });
        ASSERT_LT(back, calls.size()) << "the record never said the link is back";
        const struct stat given = StatOf(target);
        const std::size_t named = Last(back, [&](const Call& c) { return c.kind == Call::Kind::Name && c.to == target; });
        if (row.behind == Behind::HardLinked) {
            EXPECT_EQ(named, calls.size()) << "the file behind was given another file";
            EXPECT_TRUE(SyncedBetween(given, 0, back)) << "the text written in place is not synced";
        } else {
            ASSERT_LT(named, back) << "the file behind never took its name";
            EXPECT_EQ(calls[named].inode, given.st_ino);
            EXPECT_TRUE(SyncedBetween(given, 0, named)) << "the text is not synced before it takes the name";
            EXPECT_TRUE(SyncedBetween(StatOf(planner), named + 1, back))
                << "the folder of the file behind is not synced before the record says the link is back";
        }
        const std::size_t linked = Last(back, [&](const Call& c) { return c.kind == Call::Kind::Name && c.to == output; });
        ASSERT_LT(linked, back) << "the link never took its name";
        EXPECT_TRUE(SyncedBetween(StatOf(reports), linked + 1, back))
            << "the link's folder is not synced before the record says the link is back";
        if (row.behind == Behind::AnotherFileSystem) fs::remove_all(shm);
    }
}

}  // namespace
}  // namespace kez
