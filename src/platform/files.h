// Files and folders as the model sees them: folder strings end with the
// separator (a stored '\' is accepted), and a file name resolves without regard
// to case inside its folder, so "Param.txt" read and "Param.TXT" written are one
// file. Directory listings are cached per folder. A listed folder is watched:
// the system's change notices (inotify) bring its listing up to date with every
// file made, renamed or deleted in it on this machine, by the program or anyone
// else, so the folder is listed once. Where a folder cannot be watched, its
// listing is refreshed when the folder's time stamp moves, and whenever the
// cache has no file of the name (or names one that is gone).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kez {

inline constexpr char kPathSeparator = '/';

// Turn stored separators ('\') into the platform's and end with one; "" stays "".
std::string NormaliseFolder(std::string folder);
// The same for a path of a file (separators only).
std::string NormalisePath(std::string path);
// Lower-case copy (ASCII), for comparing names without regard to case.
std::string LowerAscii(std::string text);
bool EqualsNoCase(std::string_view a, std::string_view b);

class FileSystem {
public:
    FileSystem() = default;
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
    // What the folder holds now (files and folders), as Resolve would find each
    // name: lower-case name -> real name. Listed once, so that testing many names
    // costs one listing; empty when the folder cannot be listed.
    std::unordered_map<std::string, std::string> NamesIn(const std::string& folder);

private:
    struct Listing {
        std::filesystem::file_time_type stamp{};     // the folder's time stamp when listed
        std::filesystem::file_time_type listedAt{};  // when the listing was taken
        // lower-case name -> the real names of that name, in order (the first is the one used)
        std::unordered_map<std::string, std::vector<std::string>> byLowerName;
        int watch = -1;  // the folder's watch, -1 when it is not watched
    };
    // The folder's listing: a watched folder's kept one, unless `fresh`; an
    // unwatched folder's cached one while its time stamp is unchanged, unless `fresh`.
    const Listing* ListingOf(const std::string& folder, bool fresh);
    // The change notices waiting, applied to the listings they concern.
    void TakeNotices();
    // The folder's listing and its watch let go (it is listed again when next asked).
    void Forget(const std::string& folder);
    // The folder no longer served by the watch; the watch removed when it serves none.
    void Unwatch(const std::string& folder, int watch);

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> cache_;
    int notices_ = -1;        // the change notices' descriptor; -1 before the first listing
    bool noticesTried_ = false;
    std::unordered_map<int, std::vector<std::string>> watched_;  // watch -> folders (cache keys) it serves
};

// Processors the calling thread may run on, as its affinity mask says (at
// least 1); what the system reports where the mask cannot be read.
int ProcessorCount();
// The program version shown after "Kez II Version: ".
std::string ProgramVersion();
// The folder of the running program, ending with the separator.
std::string ProgramFolder();

}  // namespace kez
