// Files and folders as the model sees them: folder strings end with the
// separator (a stored '\' is accepted), and a file name resolves without regard
// to case inside its folder, so "Param.txt" read and "Param.TXT" written are one
// file. Directory listings are cached per folder, and a listing answers only for
// the folder its path leads to now: the folder's identity (its device and inode)
// is kept with the listing and looked at again when a run starts and whenever a
// watched listing lacks a name, and a listing of another folder is forgotten.
// A listed folder on a local file system is watched: the system's change
// notices (inotify) bring its listing up to date with every file made, renamed
// or deleted in it, by the program or anyone else, so the folder is listed once.
// A folder the system does not tell of every change in (a network or FUSE file
// system, where another machine's changes send no notice), one named from the
// current folder, and one that cannot be watched (the system's notice instances
// or watches used up) keep the time-stamp rule: the listing is taken again when
// the folder's time stamp moves, and when the cache has no file of the name (or
// names one that is gone) while the listing is within a tick of that stamp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_identity.h"

namespace kez {

inline constexpr char kPathSeparator = '/';

// Turn stored separators ('\') into the platform's and end with one; "" stays "".
std::string NormaliseFolder(std::string folder);
// The same for a path of a file (separators only).
std::string NormalisePath(std::string path);
// Lower-case copy (ASCII), for comparing names without regard to case.
std::string LowerAscii(std::string text);
// File systems whose folders change without a notice to this machine (statfs
// f_type): network and cluster file systems (another machine's changes) and
// FUSE (its server's). Their folders' listings keep the time-stamp rule.
bool TellsNotEveryChange(std::uint32_t type);
bool EqualsNoCase(std::string_view a, std::string_view b);

// What the folder cache asks of the system about a folder it lists, where a test
// stands in for the system's answer.
struct FolderProbe {
    // True when the system does not tell of every change made in `folder` (a
    // network or FUSE file system): the folder keeps the time-stamp rule. Unset:
    // told by the type of the folder's file system.
    std::function<bool(const std::string& folder)> remote;
    // Sets a watch for `events` on the folder named `at`: the watch, or -1 with
    // errno set (EMFILE, ENOSPC: the system's watches used up). Unset: the
    // system's inotify_add_watch.
    std::function<int(int notices, const char* at, std::uint32_t events)> watch;
};

class FileSystem {
public:
    explicit FileSystem(FolderProbe probe = {}) : probe_(std::move(probe)) {}
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The path to use for `path`: when its folder holds a file whose name equals
    // the last component without regard to case, that file; otherwise `path`
    // as given (normalised). Never creates anything.
    std::string Resolve(const std::string& path);
    // Folder + name, resolved.
    std::string Resolve(const std::string& folder, const std::string& name);
    bool Exists(const std::string& path);
    bool FolderExists(const std::string& folder);
    // A run starts: each listing whose folder's path no longer leads to the folder
    // it was taken of (deleted and made again, replaced, set aside, a link
    // pointed elsewhere), or to none, is forgotten with its watch.
    void RecheckFolders();
    // What the folder holds now (files and folders), as Resolve would find each
    // name: lower-case name -> real name. Listed once, so that testing many names
    // costs one listing; empty when the folder cannot be listed.
    std::unordered_map<std::string, std::string> NamesIn(const std::string& folder);

private:
    struct Listing {
        FileIdentity folder;        // the folder listed
        std::int64_t stamp = 0;     // its time stamp when listed (ns since the epoch)
        std::int64_t listedAt = 0;  // when the listing was taken (ns since the epoch)
        // lower-case name -> the real names of that name, in order (the first is the one used)
        std::unordered_map<std::string, std::vector<std::string>> byLowerName;
        // real name -> the file it named when listed (its inode on the folder's
        // device); absent where that is not known yet (a name made since)
        std::unordered_map<std::string, std::uint64_t> inodes;
        int watch = -1;  // the folder's watch, -1 when it is not watched
    };
    // The folder's listing: unless `fresh`, the cached one while the folder's path
    // leads to the folder it was taken of and, for an unwatched folder, while its
    // time stamp is unchanged; otherwise the folder listed now. Null when the
    // folder cannot be listed.
    const Listing* ListingOf(const std::string& folder, bool fresh);
    // The folder listed now (and watched where it may be), kept in the cache.
    const Listing* List(const std::string& folder);
    // The watch of the folder open at `fd` on `device`: -1 where it keeps the
    // time-stamp rule.
    int Watch(const std::string& folder, int fd, std::uint64_t device);
    // The change notices waiting, applied to the listings they concern.
    void TakeNotices();
    // The folder's listing and its watch let go (it is listed again when next asked).
    void Forget(const std::string& folder);
    // The folder no longer served by the watch; the watch removed when it serves none.
    void Unwatch(const std::string& folder, int watch);

    FolderProbe probe_;
    std::mutex mutex_;
    std::unordered_map<std::string, Listing> cache_;
    int notices_ = -1;        // the change notices' descriptor; -1 before the first listing
    bool noticesTried_ = false;
    std::unordered_map<int, std::vector<std::string>> watched_;  // watch -> folders (cache keys) it serves
    std::unordered_map<std::uint64_t, bool> remoteDevices_;      // device -> its changes may send no notice
};

// Processors the calling thread may run on, as its affinity mask says (at
// least 1); what the system reports where the mask cannot be read.
int ProcessorCount();
// The program version shown after "Kez II Version: ".
std::string ProgramVersion();
// The folder of the running program, ending with the separator.
std::string ProgramFolder();

}  // namespace kez
