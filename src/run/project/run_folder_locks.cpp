#include "run/project/run_folder_locks.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// "4321", "4321 and 4322", "4321, 4322 and 4323".
std::string NumbersText(const std::vector<long>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// What holds the folder, and what to do. The lock table names the process that
// took the lock, and goes on naming that number once the process has let go or
// ended, and once the number is another process's. So the holder is the taker
// only where that process holds the lock still; otherwise a process the taker
// started holds it (one made without the fork handlers, or by a run of an
// earlier version), named where its descriptors can be read.
void RefuseHeldFolder(Context& ctx, const std::string& folder, const FileIdentity& id, long taker) {
    const std::string run = "the run of process " + std::to_string(taker);
    std::string by = "another run: wait for that run to end";
    if (taker > 0) {
        // Where the taker's descriptors cannot be read (another user's process),
        // its run is over only once its process has ended.
        const std::optional<bool> takerHolds = ProcessHoldsFolderLock(taker, id);
        const bool runEnded = takerHolds.has_value() ? !*takerHolds : ProcessEnded(taker);
        const std::vector<long> holders = runEnded ? FolderLockHolders(id) : std::vector<long>{};
        if (!runEnded) {
            by = run + ": wait for that run to end";
        } else if (holders.size() == 1) {
            const std::string holder = std::to_string(holders[0]);
            by = "process " + holder + ", which " + run + " started (that run has ended): wait for process " + holder +
                 " to end";
        } else if (!holders.empty()) {
            by = "processes " + NumbersText(holders) + ", which " + run +
                 " started (that run has ended): wait for those processes to end";
        } else {
            by = "a process that " + run + " started (that run has ended): wait for that process to end";
        }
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
            if (refuse) RefuseHeldFolder(ctx, folder, lock.Folder(), FolderLockHolder(lock.Folder()));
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
