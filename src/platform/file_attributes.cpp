#include "platform/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace kez {

namespace {

// Every extended attribute of the open file; false (errno kept) on failure. A
// file system without them has none.
// `fd` open, or -1 and `path` the file's name.
bool ReadExtended(int fd, const char* path, std::vector<std::pair<std::string, std::string>>& extended) {
    const auto list = [&](char* to, std::size_t n) { return fd >= 0 ? ::flistxattr(fd, to, n) : ::listxattr(path, to, n); };
    const auto get = [&](const char* name, void* to, std::size_t n) {
        return fd >= 0 ? ::fgetxattr(fd, name, to, n) : ::getxattr(path, name, to, n);
    };
    extended.clear();
    std::string names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : list(names.data(), names.size());
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return false;
        names.resize(static_cast<std::size_t>(got));
        break;
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        std::string value;
        for (;;) {
            const ssize_t size = get(name.c_str(), nullptr, 0);
            if (size < 0 && errno == ENODATA) break;  // gone meanwhile
            if (size < 0) return false;
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = size == 0 ? 0 : get(name.c_str(), value.data(), value.size());
            if (got < 0 && errno == ERANGE) continue;
            if (got < 0) return false;
            value.resize(static_cast<std::size_t>(got));
            extended.emplace_back(name, std::move(value));
            break;
        }
    }
    return true;
}

}  // namespace

bool ReadAttributes(int fd, FileAttributes& attributes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    attributes.mode = st.st_mode & 07777;
    attributes.owner = st.st_uid;
    attributes.group = st.st_gid;
    return ReadExtended(fd, nullptr, attributes.extended);
}

bool ReadAttributes(const std::string& path, FileAttributes& attributes) {
    // Asked of the name, not of the file opened: a file the user may not read
    // answers as well, and the look costs the system no open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    attributes.mode = st.st_mode & 07777;
    attributes.owner = st.st_uid;
    attributes.group = st.st_gid;
    return ReadExtended(-1, path.c_str(), attributes.extended);
}

bool GiveAttributes(int fd, const FileAttributes& attributes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const bool owned = st.st_uid == attributes.owner && st.st_gid == attributes.group;
    if (!owned && ::fchown(fd, attributes.owner, attributes.group) != 0) return false;
    for (const auto& [name, value] : attributes.extended) {
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    // A file that already has the mode needs no change of it; a change of owner
    // may have taken its set-id bits, and an ACL given may have changed its
    // group's bits.
    if (owned && attributes.extended.empty() && (st.st_mode & 07777) == attributes.mode) return true;
    return ::fchmod(fd, attributes.mode) == 0;
}

}  // namespace kez
