// The one place through which a run opens, renames and removes its outputs, so
// that every writer follows the same rules for the names it is given:
// - a symbolic link at an output's name is followed: the link stays, and the file
//   it leads to is written, replaced or made anew (a dangling link gets its file);
//   a link that is removed or renamed away goes itself, never the file behind it;
// - a file with other hard links is never written through: written from its start,
//   it is made anew under the output's name first; appended to or updated in place,
//   it first gets a copy of its own; replaced whole (a rename), the name alone
//   changes. The other names keep what they held. A file the user protected from
//   writing stays protected;
// - the run's input networks (Protect) are never written, replaced, renamed or
//   removed, whatever name leads to them: the call fails with EPERM;
// - every name is recorded with what was done to it, for the run's checks.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/positioned_io.h"

namespace kez {

class FileSystem;

class OutputFiles {
public:
    // What was done to a name (bits of its record).
    enum Touch : unsigned {
        kWritten = 1u << 0,      // written from its start, emptied at the open
        kInPlace = 1u << 1,      // written over in place from its start
        kAppended = 1u << 2,     // written at its end
        kUpdated = 1u << 3,      // read and written where the writer chooses
        kRemoved = 1u << 4,
        kRenamedFrom = 1u << 5,  // moved to another name
        kRenamedTo = 1u << 6,    // replaced by a file moved to it
    };
    // How a C stream is opened: "wb", "w+b" or "ab".
    enum class Stream { Write, WriteAndRead, Append };

    explicit OutputFiles(FileSystem& files) : files_(files) {}
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    FileSystem& Files() { return files_; }

    // A file opened to be written from its start, as OpenToWriteOver
    // (positioned_io.h) opens it (and for reading too when `readBack`); -1 with
    // errno when it cannot be opened or may not be written.
    int OpenToWriteOver(const std::string& path, Overwrite how, bool& cut, bool readBack = false);
    // A file opened to be written at its end (created when missing).
    int OpenToAppend(const std::string& path);
    // A file that is there opened to be read and written in place.
    int OpenToUpdate(const std::string& path);
    // The same as a C stream (a file written afresh, read back, or appended to).
    std::FILE* OpenStream(const std::string& path, Stream how);

    // Delete the file (any case), a symbolic link itself; true when it is gone afterwards.
    bool Remove(const std::string& path);
    // Rename `from` (any case) to `to` (reusing an existing file of another case as
    // the target name); an existing target is replaced, through a symbolic link
    // the file it leads to. False (errno kept) on failure.
    bool Rename(const std::string& from, const std::string& to);

    // The run's input networks, as the files their paths lead to now; replaces
    // those given before. No output is ever one of them.
    void Protect(const std::vector<std::string>& inputs);

    // Every name touched since the context was made (paths as given or as
    // resolved, separators normalised), with what was done to it.
    std::map<std::string, unsigned> Touched() const;

private:
    void Record(const std::string& path, unsigned what);
    // True (errno EPERM) when `path` leads to an input (links followed, or the
    // name itself when not `follow`).
    bool Refused(const std::string& path, bool follow);
    // True (errno EPERM) when the file `st` describes is an input.
    bool IsInput(const struct stat& st);
    // What stands at `path`: in `st` the file, behind a symbolic link the file it
    // leads to (`linked` then set).
    enum class Found { Nothing, DanglingLink, File };
    static Found Look(const std::string& path, struct stat& st, bool* linked = nullptr);
    // The regular file at `path` (links followed), described by `st`, with other
    // hard links gets a file of its own: emptied (made anew) or, when `keep`, a
    // copy of what it holds. False (errno kept) when that cannot be done.
    bool MakeOwn(const std::string& path, const struct stat& st, bool keep);

    FileSystem& files_;
    mutable std::mutex mutex_;
    std::vector<FileIdentity> inputs_;
    std::map<std::string, unsigned> touched_;
};

// The file a symbolic link at `path` leads to, as a path (the link's target when
// it dangles); `path` itself when it is no link.
std::string LinkTarget(const std::string& path);

}  // namespace kez
