#include "run/project/run_folder_locks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "run/project/run_start.h"

namespace kez {

namespace {

// The folder as the user reads it: without its closing separator.
std::string ShownFolder(const std::string& folder) {
    if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
    return folder.empty() ? std::string(".") : folder;
}

// The holder as the lock table names it, and what to do. The table names the
// process that took the lock: where that one has ended, a process it started
// holds the lock still (one made without the fork handlers, or by a run of an
// earlier version).
void RefuseHeldFolder(Context& ctx, const std::string& folder, long holder) {
    const std::string run = "the run of process " + std::to_string(holder);
    std::string by = "another run: wait for that run to end";
    if (holder > 0 && ProcessEnded(holder)) {
        by = "a process that " + run + " started (that run has ended): wait for that process to end";
    } else if (holder > 0) {
        by = run + ": wait for that run to end";
    }
    ShowFatalError(ctx, "Folder in use by another run!",
                   ShownFolder(folder) + " is held by " + by + ", or give this run folders of its own", 0);
}

// The run goes on: its folders are as safe as before there were locks, and the
// planner knows that a second run would not be refused.
std::string UnlockedLine(const std::string& folder, int error) {
    return "Folder not locked against a second run: " + ShownFolder(folder) + " (" + std::strerror(error) +
           "); the run goes on without the lock.";
}

}  // namespace

RunFolderLocks::RunFolderLocks(FolderLock::LockCall lock) : lock_(std::move(lock)) {}

void RunFolderLocks::TellUnlocked(Context& ctx) {
    for (const std::string& line : unlocked_) AddReadingWarning(ctx, line);
    unlocked_.clear();
}

bool RunFolderLocks::HoldFolder(Context& ctx, const std::string& folder, bool refuse) {
    if (const std::optional<FileIdentity> id = IdentityOf(folder)) {
        const auto same = [&](const FolderLock& lock) { return lock.Folder() == *id; };
        if (std::any_of(held_.begin(), held_.end(), same)) return true;
    }
    FolderLock lock;
    switch (lock.Take(folder, lock_ ? lock_ : FolderLock::LockCall(FolderLock::SystemLock))) {
        case FolderLock::Outcome::Held:
            held_.push_back(std::move(lock));
            return true;
        case FolderLock::Outcome::Busy:
            if (refuse) RefuseHeldFolder(ctx, folder, FolderLockHolder(lock.Folder()));
            return false;
        case FolderLock::Outcome::Unavailable:
            return true;
        case FolderLock::Outcome::NotLocked: {
            std::string line = UnlockedLine(folder, lock.Error());
            if (std::find(unlocked_.begin(), unlocked_.end(), line) == unlocked_.end()) unlocked_.push_back(std::move(line));
            return true;
        }
    }
    return true;
}

bool RunFolderLocks::Hold(Context& ctx) {
    const std::size_t before = held_.size();
    for (const HeldFolder& folder : RunHeldFolders(ctx)) {
        if (!HoldFolder(ctx, folder.path)) {
            ReleaseAfter(before);
            unlocked_.clear();  // the run does not go on
            return false;
        }
    }
    return true;
}

bool RunFolderLocks::HoldProject(Context& ctx, bool refuse) {
    return HoldFolder(ctx, ProjectFolderPath(ctx, ""), refuse);
}

void RunFolderLocks::ReleaseAfter(std::size_t keep) {
    while (held_.size() > keep) held_.pop_back();
}

}  // namespace kez
