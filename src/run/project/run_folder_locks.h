// The folders a Run command writes in, held for it: every folder of its project's
// run (RunHeldFolders: the reports, temporary and project folders, and the
// cascade folder and the places of the trip table and mode times it hands on)
// for the whole command (its History is there, and a cascade appends to it), and
// those of each cascade folder's project while that project runs. Each keeps the
// record of the links set aside in it, which only a start that holds the folder
// reads or acts on: a live run's record is never taken for a killed one's. A
// second run on a held folder, in this process or another, is refused at its
// start before it writes or deletes anything; the system lets go of every lock
// when the process ends, however it ends (kill -9 too), so a killed run leaves
// none behind and its record is the next start's to act on. A
// folder whose lock cannot be taken for another reason (a file system without
// lock support, a network file system's refusal) is run unprotected, and the
// run says so. The locks are seen by runs on this machine only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/folder_lock.h"

namespace kez {

struct Context;

class RunFolderLocks {
public:
    // `lock`: the lock call on each folder (tests hand in one that refuses).
    explicit RunFolderLocks(FolderLock::LockCall lock = FolderLock::SystemLock);

    // Lock every folder the run of the project in hand writes in (its loaded
    // parameters and ctx.run.ProjectFolder; RunHeldFolders), each once by its
    // identity on disk. A folder this Run holds already is
    // passed over (a cascade back to a folder it ran), and so is a folder that
    // does not exist (the run's own folder checks say so). A folder that cannot
    // be locked is noted for TellUnlocked, and the run goes on without its lock.
    // False after the fatal error "Folder in use by another run!" naming the
    // folder and the process whose run holds it (or, where that run has ended,
    // says that a process it started does), with what to do: wait for it to
    // end, or give this run folders of its own; what this call locked is let go.
    bool Hold(Context& ctx);
    // Lock the project folder (ctx.run.ProjectFolder) alone, before its
    // "Param.txt" is read: true when it is held now (or cannot be locked, or is
    // not there: as Hold); false when another run holds it, after the fatal error
    // of Hold when `refuse`, and with nothing said otherwise (a load that reads
    // the parameters and leaves the live run's record alone).
    bool HoldProject(Context& ctx, bool refuse);
    // Each folder Hold could not lock, and why, in the History and on the error
    // output (once the History is there); then forgotten.
    void TellUnlocked(Context& ctx);
    // How many folders are held.
    std::size_t Count() const { return held_.size(); }
    // Let go of the folders locked after the first `keep`.
    void ReleaseAfter(std::size_t keep);

private:
    bool HoldFolder(Context& ctx, const std::string& folder, bool refuse = true);

    FolderLock::LockCall lock_;
    std::vector<FolderLock> held_;
    std::vector<std::string> unlocked_;  // the lines TellUnlocked writes
};

}  // namespace kez
