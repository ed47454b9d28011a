// The steps the output door (output_files.h) takes on files, each one system
// call or a few: opens, links and their chains, protection, whether a file may
// be made anew unseen, and copies. Only the door uses them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/file_attributes.h"
#include "platform/output_files.h"

namespace kez::door {

// open(2), again when interrupted.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666);
// Close keeping the caller's error.
void CloseQuietly(int fd);
// The folder part of `path`, with its separator ("" for none).
std::string FolderOf(const std::string& path);
Standing StandingOf(const struct stat& st);
// The error an operation fails with on what it may not act on.
int RefusalError(Standing standing);
// What the link at `path` says ("" when it cannot be read).
std::string ReadLink(const std::string& path);
// Where the link text `text` of a link in `folder` leads.
std::string LinkedPath(const std::string& folder, const std::string& text);
// The end of the chain of links from `path`: the path of the file the last link
// names (which may not exist), `path` itself when it is no link.
std::string ChainEnd(const std::string& path);
// The file's mode gives the run's user no write permission: the bits of its
// owner, its group or others as they apply; for root, no write bit at all.
bool ProtectedFrom(const struct stat& st);
// The file `file` (status `st` of the file itself) is on another mount than its
// folder: a mount point (a bind mount of a single file).
bool OnAnotherMount(const std::string& file, const struct stat& st);
// A file made anew in place of the regular file `file` (status `st`) would look
// the same to anyone (see output_files.h).
bool NoOneCanTell(const std::string& file, const struct stat& st);
// What `in` holds, from its start, written to `out`; the error of a failed read
// or write, 0 when all went.
int CopyAll(int in, int out);
// What the regular file at `path` holds, and its permissions and owner, on disk
// (before it takes another name: a power cut then leaves that name the old file
// or this one whole). False (errno kept) when that cannot be done.
bool SyncFile(const std::string& path);
// The entry of `path` in its folder on disk (after a name was made, moved or
// removed there).
void SyncFolderOf(const std::string& path);
// What `from` holds written into the file `to` in place, from its start, once
// the room for it is reserved (a full disk leaves the file as it was), then cut
// there and synced. False (errno kept) on failure: EOPNOTSUPP when the file
// system cannot reserve room. `begun` (when given) is set once the file may
// have changed (its room reserved): a failure after that leaves it part-way.
// `reserved` (when given) is called once the room is reserved, before the
// first byte is written.
bool WriteInPlace(const std::string& from, const std::string& to, bool* begun = nullptr,
                  const std::function<void()>& reserved = {});
// The errors of attributes the run's user may not give a new file, or the file
// system does not take: the file is written in place instead.
bool AttributesRefused(int error);
// The owner and group of a file the run made in place of one described by `st`
// put back where the system lets the run, then its permissions.
void KeepOwnerAndMode(int fd, const struct stat& st);
// The attributes of the file `name` leads to given to the file `fd` made anew in
// its place, as far as the run's user may (the owner for root, a group of the
// user's); at least its permissions.
void KeepAttributes(int fd, const OutputName& name, const FileAttributes* attributes);

}  // namespace kez::door
