// The lock a run holds on a folder it writes, so that a second run on the same
// folder is refused instead of mixing its files with the first one's. The lock
// is an exclusive lock on an open description of the folder itself: it adds no
// file to the folder, the system lets go of it when the process ends however it
// ends, and two takers in one process exclude each other as two processes do.
// A process the holder starts holds none of it: a program started (exec) gets
// no descriptor of it, and a child made by fork alone (a hook library's) closes
// its copy of each as it is made, so that the lock stays with the holder and
// ends with it. A child made by the clone system call itself runs no fork
// handler: it keeps its copy, and the lock, until it ends. The lock is the
// system's lock table of this machine: a run on another machine that reaches
// the folder over a network file system does not see it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace kez {

class FolderLock {
public:
    enum class Outcome {
        Held,         // the lock is this object's
        Busy,         // someone else holds it
        Unavailable,  // no folder of that name (missing, or not a folder)
        NotLocked,    // the folder is there but cannot be locked: Error() says why
    };

    // The lock call on the open folder `fd`: 0 when the lock was taken, else the
    // system's error number (EWOULDBLOCK: another holds it). Tests hand in one
    // that refuses, as a file system without lock support does.
    using LockCall = std::function<int(int fd)>;
    // The system's call: an exclusive flock, not waiting.
    static int SystemLock(int fd);

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Lock `folder` ("" is the current folder) without waiting; a lock this
    // object held before is let go first.
    Outcome Take(const std::string& folder, const LockCall& lock = SystemLock);
    bool Held() const { return fd_ >= 0; }
    // The system's error number of the last Take that ended NotLocked.
    int Error() const { return error_; }
    // The folder locked, or found locked (after Held or Busy).
    const FileIdentity& Folder() const { return folder_; }
    void Release();

private:
    int fd_ = -1;
    int error_ = 0;
    FileIdentity folder_;
};

// The process whose lock on the folder `folder` the system's lock table lists;
// 0 when the table cannot be read or does not say (another process namespace).
// The table names the process that took the lock: where that one holds it no
// longer (ProcessHoldsFolderLock), a process it started holds the lock's
// description.
long FolderLockHolder(const FileIdentity& folder);
// Whether the process `pid` holds the lock on the folder `folder`: one of its
// descriptors is of the folder's open description that the lock is on. The
// lock table names the process that took a lock, and goes on naming that number
// after the process has let go or ended (and after the number was given to
// another process), while a process it started may hold the lock still. Read
// from the system's note of each descriptor, which asks nothing of the file
// systems: a descriptor of a file on a network file system that does not
// answer does not stall the look-up. None when the process's descriptors
// cannot be read (another user's process).
std::optional<bool> ProcessHoldsFolderLock(long pid, const FileIdentity& folder);
// Every process of this machine (this process namespace) that holds the lock on
// `folder`, rising; those whose descriptors cannot be read are left out.
std::vector<long> FolderLockHolders(const FileIdentity& folder);
// The same from the text of the system's note of one descriptor (its "fdinfo",
// "lock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234 0 EOF" among its lines): the
// lock on the folder taken, not waited for; or one on a file of the folder's
// inode on a device numbered otherwise (some file systems number their devices
// one way for files and another for locks), for the caller to look at.
enum class DescriptorLock { None, Folder, SameInode };
DescriptorLock DescriptorLockIn(std::string_view note, const FileIdentity& folder);
// Whether the process `pid` has ended (none of that number, or one that ended
// and is not yet waited for).
bool ProcessEnded(long pid);
// The same from the text of the table: lines "1: FLOCK  ADVISORY  WRITE 4242
// fe:01:1234 0 EOF" (the process, then the device's major and minor numbers in
// hex and the inode); a waiter's line ("1: -> FLOCK ...") holds nothing.
long FolderLockHolderIn(std::string_view table, const FileIdentity& folder);

}  // namespace kez
