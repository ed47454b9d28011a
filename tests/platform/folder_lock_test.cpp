// The lock a run holds on a folder: exclusive between processes and between two
// takers in one process, released by the system when its holder is killed,
// held by none of the children its holder makes by fork, adding no file to the
// folder, and naming its holder's process.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::FileNames;
using fixture::ScratchFolder;

TEST(FolderLock, ASecondTakerIsRefusedUntilTheFirstLetsGoAndNoFileIsAdded) {
    ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("Reports");
    scratch.Write("Reports/History.txt", "a run's record\r\n");
    const std::vector<std::string> names = FileNames(folder);

    FolderLock first;
    ASSERT_EQ(first.Take(folder), FolderLock::Outcome::Held);
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(first.Folder(), IdentityOf(folder));
    // Another taker in this process, through another name of the folder.
    FolderLock second;
    EXPECT_EQ(second.Take(scratch.Folder() + "./Reports/../Reports"), FolderLock::Outcome::Busy);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Folder(), first.Folder());
    EXPECT_EQ(FolderLockHolder(second.Folder()), static_cast<long>(::getpid()));
    EXPECT_EQ(FileNames(folder), names);

    // A moved lock is still held; its old owner holds nothing.
    FolderLock moved = std::move(first);
    EXPECT_FALSE(first.Held());  // NOLINT(bugprone-use-after-move): the moved-from state is under test
    EXPECT_EQ(second.Take(folder), FolderLock::Outcome::Busy);
    moved.Release();
    EXPECT_EQ(second.Take(folder), FolderLock::Outcome::Held);
    EXPECT_EQ(FileNames(folder), names);
}

TEST(FolderLock, AFolderThatCannotBeOpenedIsUnavailable) {
    ScratchFolder scratch;
    scratch.Write("File.txt", "not a folder");
    for (const std::string& path : {scratch.Path("Missing/"), scratch.Path("File.txt")}) {
        SCOPED_TRACE(path);
        FolderLock lock;
        EXPECT_EQ(lock.Take(path), FolderLock::Outcome::Unavailable);
        EXPECT_FALSE(lock.Held());
    }
}

// Another process holds the lock: it is named, and its end (killed, with no
// chance to let go) frees the folder.
TEST(FolderLock, AKilledHoldersLockIsGoneWithIt) {
    ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("Temp");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        FolderLock lock;
        const char taken = lock.Take(folder) == FolderLock::Outcome::Held ? 'y' : 'n';
        if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, 'y');

    FolderLock lock;
    EXPECT_EQ(lock.Take(folder), FolderLock::Outcome::Busy);
    EXPECT_EQ(FolderLockHolder(lock.Folder()), static_cast<long>(child));

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(lock.Take(folder), FolderLock::Outcome::Held);
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{});
}

// A child made by fork without starting a program (a hook library's that lives
// on after the run) holds none of the lock: the parent keeps it while the child
// lives, and its letting go frees the folder though the child still lives.
TEST(FolderLock, AChildMadeByForkHoldsNoneOfTheLock) {
    ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("Reports");
    FolderLock lock;
    ASSERT_EQ(lock.Take(folder), FolderLock::Outcome::Held);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        if (::write(ready[1], "y", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);

    FolderLock other;
    EXPECT_EQ(other.Take(folder), FolderLock::Outcome::Busy) << "the parent let go of its lock";
    lock.Release();
    EXPECT_EQ(other.Take(folder), FolderLock::Outcome::Held) << "the child holds the lock";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The processes that hold a lock are found by their descriptors of it: the
// taker while it holds it; a child made by clone, which keeps the lock once its
// parent let go though the parent keeps a plain descriptor of the folder; none
// once that child ended. Another user's process cannot be read.
TEST(FolderLock, TheProcessesThatHoldALockAreFoundByTheirDescriptors) {
    ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("Reports");
    const FileIdentity id = *IdentityOf(folder);
    const long self = ::getpid();
    FolderLock lock;
    ASSERT_EQ(lock.Take(folder), FolderLock::Outcome::Held);
    const int plain = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(ProcessHoldsFolderLock(self, id), std::optional<bool>(true));
    EXPECT_EQ(FolderLockHolders(id), std::vector<long>{self});

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fixture::CloneChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(ready[1]);  // ready
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char none = 0;
    ASSERT_EQ(::read(ready[0], &none, 1), 0);
    ::close(ready[0]);
    lock.Release();
    EXPECT_EQ(ProcessHoldsFolderLock(self, id), std::optional<bool>(false)) << "a plain descriptor holds no lock";
    EXPECT_EQ(ProcessHoldsFolderLock(child, id), std::optional<bool>(true));
    EXPECT_EQ(FolderLockHolders(id), std::vector<long>{child});

    // Another user's process: not to be read.
    EXPECT_NE(fixture::AsNobody([&] { return ProcessHoldsFolderLock(child, id).has_value() ? 1 : 0; }),
              fixture::Child::Failed);

    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(ProcessHoldsFolderLock(child, id), std::optional<bool>(false));
    EXPECT_EQ(FolderLockHolders(id), std::vector<long>{});
    ::close(plain);
}

// The note of a descriptor lists the locks on its file: the folder's lock taken
// is told, or one on a file of its inode on a device the lock table numbers
// otherwise; none else.
TEST(FolderLock, ADescriptorsNoteListsTheLockTaken) {
    // Device 0xfe:0x01, inode 1234.
    FileIdentity folder;
    folder.device = ::makedev(0xfe, 0x01);
    folder.inode = 1234;
    const struct {
        const char* what;
        const char* note;
        DescriptorLock lock;
    } cases[] = {
        {"the lock", "pos:\t0\nflags:\t02300000\nmnt_id:\t28\nino:\t1234\nlock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF\n",
         DescriptorLock::Folder},
        {"taken in another process namespace", "lock:\t1: FLOCK  ADVISORY  WRITE -1 fe:01:1234 0 EOF", DescriptorLock::Folder},
        {"another device", "lock:\t1: FLOCK  ADVISORY  WRITE 4242 00:2a:1234 0 EOF\n", DescriptorLock::SameInode},
        {"no lock", "pos:\t0\nflags:\t02300000\nmnt_id:\t28\nino:\t1234\n", DescriptorLock::None},
        {"another inode", "lock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:01:99 0 EOF\n", DescriptorLock::None},
        {"a shared lock", "lock:\t1: FLOCK  ADVISORY  READ 4242 fe:01:1234 0 EOF\n", DescriptorLock::None},
        {"a record lock", "lock:\t1: POSIX  ADVISORY  WRITE 4242 fe:01:1234 0 EOF\n", DescriptorLock::None},
        {"a waiter", "lock:\t1: -> FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF\n", DescriptorLock::None},
        {"cut short", "lock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:01", DescriptorLock::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DescriptorLockIn(c.note, folder), c.lock);
    }
}

// A process that ended is told, whether or not it was waited for; a live one is not.
TEST(FolderLock, AnEndedProcessIsTold) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        for (;;) ::pause();
    }
    // Not yet waited for: it stays in the table until then.
    for (int tries = 0; tries < 200 && !ProcessEnded(ended); ++tries) ::usleep(10000);
    EXPECT_TRUE(ProcessEnded(ended));
    EXPECT_FALSE(ProcessEnded(live));
    EXPECT_FALSE(ProcessEnded(::getpid()));
    ::waitpid(ended, nullptr, 0);
    EXPECT_TRUE(ProcessEnded(ended));
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
}

TEST(FolderLock, TheHolderIsReadFromTheLockTable) {
    // Device 0xfe:0x01, inode 1234.
    FileIdentity folder;
    folder.device = ::makedev(0xfe, 0x01);
    folder.inode = 1234;
    const struct {
        const char* what;
        const char* table;
        long holder;
    } cases[] = {
        {"its line", "1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF\n", 4242},
        {"among others",
         "1: POSIX  ADVISORY  WRITE 77 fe:01:1234 0 EOF\n"
         "2: FLOCK  ADVISORY  WRITE 88 fe:01:99 0 EOF\n"
         "3: FLOCK  ADVISORY  READ  99 fe:01:1234 0 EOF\n"
         "4: OFDLCK ADVISORY  WRITE -1 fe:01:1234 0 EOF\n"
         "5: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF\n",
         4242},
        {"a waiter holds nothing", "1: -> FLOCK  ADVISORY  WRITE 55 fe:01:1234 0 EOF\n", 0},
        {"another device", "1: FLOCK  ADVISORY  WRITE 66 08:02:1234 0 EOF\n", 66},
        {"two other devices: unknown",
         "1: FLOCK  ADVISORY  WRITE 66 08:02:1234 0 EOF\n2: FLOCK  ADVISORY  WRITE 67 08:03:1234 0 EOF\n", 0},
        {"the exact device before another", "1: FLOCK  ADVISORY  WRITE 66 08:02:1234 0 EOF\n2: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF", 4242},
        {"another process namespace", "1: FLOCK  ADVISORY  WRITE -1 fe:01:1234 0 EOF\n", 0},
        {"nothing", "", 0},
        {"cut short", "1: FLOCK  ADVISORY  WRITE 4242 fe:01", 0},
        {"not numbers", "1: FLOCK  ADVISORY  WRITE x fe:01:1234 0 EOF\n1: FLOCK ADVISORY WRITE 5 zz:01:1234 0 EOF\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderLockHolderIn(c.table, folder), c.holder);
    }
}

}  // namespace
}  // namespace kez
