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
    if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOfStat(st);
}

std::vector<std::string> NamesOfFileIn(const std::string& folder, const FileIdentity& id) {
    std::vector<std::string> names;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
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
