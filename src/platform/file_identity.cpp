/*
 * Identifies files by device and inode as stat reports them, links followed, so different paths
 * can be checked for leading to one file. IsMountPoint compares a name's mount, link not followed,
 * with its folder's, and NamesOfFileIn lists a folder's entries whose identity matches.
 */
#include "platform/file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kez {

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    // An empty path asks for the current folder.
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

bool IsMountPoint(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The folder keeps its trailing slash, and a name without a slash lies in "."; for "a/b" the
    // folder is "a/".
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct statx dir {};
    struct statx own {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &dir) != 0 ||
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &own) != 0) {
        // A name or folder that cannot be looked at counts as no mount point.
        return false;
    }
    // Mount ids are compared only when both lookups report them; otherwise differing device
    // numbers mark another mount.
    if ((own.stx_mask & dir.stx_mask & STATX_MNT_ID) != 0) return own.stx_mnt_id != dir.stx_mnt_id;
    return own.stx_dev_major != dir.stx_dev_major || own.stx_dev_minor != dir.stx_dev_minor;
}

std::vector<std::string> NamesOfFileIn(const std::string& folder, const FileIdentity& id) {
    std::vector<std::string> names;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    // Until fdopendir succeeds, fd is still this function's to close.
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Every entry is looked at: a link is followed, and the inode a listing
        // gives is not always the one the file reports (stacked file systems).
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) == 0 && IdentityOfStat(st) == id) names.push_back(name);
    }
    ::closedir(dir);  // closes fd
    return names;
}

}  // namespace kez
