// The lock a run holds on a folder it writes, so that a second run on the same
// folder is refused instead of mixing its files with the first one's. The lock
// is an exclusive lock on an open description of the folder itself: it adds no
// file to the folder, the system lets go of it when the process ends however it
// ends, and two takers in one process exclude each other as two processes do.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_identity.h"

namespace kez {

class FolderLock {
public:
    enum class Outcome {
        Held,         // the lock is this object's
        Busy,         // someone else holds it
        Unavailable,  // the folder cannot be opened (missing, not a folder, no access)
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Lock `folder` ("" is the current folder) without waiting; a lock this
    // object held before is let go first.
    Outcome Take(const std::string& folder);
    bool Held() const { return fd_ >= 0; }
    // The folder locked, or found locked (after Held or Busy).
    const FileIdentity& Folder() const { return folder_; }
    void Release();

private:
    int fd_ = -1;
    FileIdentity folder_;
};

// The process whose lock on the folder `folder` the system's lock table lists;
// 0 when the table cannot be read or does not say (another process namespace).
long FolderLockHolder(const FileIdentity& folder);
// The same from the text of the table: lines "1: FLOCK  ADVISORY  WRITE 4242
// fe:01:1234 0 EOF" (the process, then the device's major and minor numbers in
// hex and the inode); a waiter's line ("1: -> FLOCK ...") holds nothing.
long FolderLockHolderIn(std::string_view table, const FileIdentity& folder);

}  // namespace kez
