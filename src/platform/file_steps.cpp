#include "platform/file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/positioned_io.h"

namespace kez::door {

namespace {

// The links a chain may hold before it counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

}  // namespace

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    while ((fd = ::open(path.c_str(), flags, mode)) < 0 && errno == EINTR) {
    }
    return fd;
}

// Close keeping the caller's error.
void CloseQuietly(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Standing StandingOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return Standing::File;
    if (S_ISCHR(st.st_mode)) return Standing::CharDevice;
    if (S_ISDIR(st.st_mode)) return Standing::Folder;
    if (S_ISFIFO(st.st_mode)) return Standing::Pipe;
    if (S_ISSOCK(st.st_mode)) return Standing::Socket;
    if (S_ISBLK(st.st_mode)) return Standing::BlockDevice;
    return Standing::Other;
}

// The error an operation fails with on what it may not act on.
int RefusalError(Standing standing) {
    switch (standing) {
        case Standing::Folder: return EISDIR;
        case Standing::Loop: return ELOOP;
        case Standing::Nothing: return ENOENT;
        default: return EINVAL;
    }
}

std::string ReadLink(const std::string& path) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
        if (got < 0) return {};
        if (static_cast<std::size_t>(got) < text.size()) {
            text.resize(static_cast<std::size_t>(got));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// Where the link text `text` of a link in `folder` leads.
std::string LinkedPath(const std::string& folder, const std::string& text) {
    return !text.empty() && text.front() == kPathSeparator ? text : folder + text;
}

// The end of the chain of links from `path`: the path of the file the last link
// names (which may not exist), `path` itself when it is no link.
std::string ChainEnd(const std::string& path) {
    std::string at = path;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        const std::string text = ReadLink(at);
        if (text.empty()) return at;
        at = LinkedPath(FolderOf(at), text);
    }
    return at;
}

namespace {

bool InGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

}  // namespace

// The file's mode gives the run's user no write permission: the bits of its owner,
// its group or others as they apply; for root, no write bit at all.
bool ProtectedFrom(const struct stat& st) {
    const uid_t uid = ::geteuid();
    if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) == 0;
    if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

namespace {

// The file `file` is on another mount than its folder, whose status `dir` holds
// (with its mount where the system tells it): a mount point (a bind mount of a
// single file).
bool OnAnotherMountThan(const std::string& file, const struct statx& dir) {
    struct statx own {};
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &own) != 0) return false;
    if ((own.stx_mask & dir.stx_mask & STATX_MNT_ID) != 0) return own.stx_mnt_id != dir.stx_mnt_id;
    return own.stx_dev_major != dir.stx_dev_major || own.stx_dev_minor != dir.stx_dev_minor;
}

}  // namespace

// The file `file` (status `st` of the file itself) is on another mount than its
// folder: a mount point (a bind mount of a single file).
bool OnAnotherMount(const std::string& file, const struct stat& st) {
    const std::string folder = FolderOf(file);
    const char* at = folder.empty() ? "." : folder.c_str();
    struct statx dir {};
    if (::statx(AT_FDCWD, at, 0, STATX_MNT_ID, &dir) != 0) return false;
    (void)st;
    return OnAnotherMountThan(file, dir);
}

// A file made anew in place of the regular file `file` (status `st`) would look
// the same to anyone: it has the owner and group a new file in its folder gets,
// no ACL or extended attribute, it is no mount point, and its folder may be
// written by the run.
bool NoOneCanTell(const std::string& file, const struct stat& st) {
    if (st.st_uid != ::geteuid()) return false;
    const std::string folder = FolderOf(file);
    const char* at = folder.empty() ? "." : folder.c_str();
    struct statx dir {};
    if (::statx(AT_FDCWD, at, 0, STATX_MODE | STATX_GID | STATX_MNT_ID, &dir) != 0) return false;
    const gid_t newGroup = (dir.stx_mode & S_ISGID) != 0 ? dir.stx_gid : ::getegid();
    if (st.st_gid != newGroup) return false;
    if (OnAnotherMountThan(file, dir)) return false;
    const ssize_t attributes = ::llistxattr(file.c_str(), nullptr, 0);
    if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return false;
    return ::faccessat(AT_FDCWD, at, W_OK | X_OK, AT_EACCESS) == 0;
}

bool SyncFile(const std::string& path) {
    const int fd = OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    CloseQuietly(fd);
    return synced;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = OpenRetrying(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// What `in` holds, from its start, written to `out`; the error of a failed read
// or write, 0 when all went.
int CopyAll(int in, int out) {
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        std::size_t written = 0;
        if (const int error = WriteFully(out, block, static_cast<std::size_t>(got), written); error != 0) return error;
    }
}

// What `from` holds written into the file `to` in place, from its start, once
// the room for it is reserved (a full disk leaves the file as it was), then cut
// there and synced. False (errno kept) on failure: EOPNOTSUPP when the file
// system cannot reserve room. `begun` (when given) is set once the file may
// have changed (its room reserved): a failure after that leaves it part-way.
// `reserved` (when given) is called once the room is reserved.
bool WriteInPlace(const std::string& from, const std::string& to, bool* begun,
                  const std::function<void()>& reserved) {
    const int in = OpenRetrying(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    const int out = ::fstat(in, &st) != 0 ? -1 : OpenRetrying(to, O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        CloseQuietly(in);
        return false;
    }
    int error = 0;
    if (st.st_size > 0 && ::fallocate(out, 0, 0, st.st_size) != 0) error = errno;
    if (error == 0 && begun != nullptr) *begun = true;
    if (error == 0 && reserved) reserved();
    if (error == 0) error = CopyAll(in, out);
    if (error == 0 && ::ftruncate(out, st.st_size) != 0) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    errno = error;
    return error == 0;
}

// The errors of attributes the run's user may not give a new file, or the file
// system does not take: the file is written in place instead.
bool AttributesRefused(int error) { return error == EPERM || error == EACCES || error == ENOTSUP; }

// The owner and group of a file the run made in place of one described by `st`
// put back where the system lets the run (it does for root, and for a group of
// the run's user); the file is the run's own otherwise. Then its permissions,
// where they are not those already (a change of owner may have taken its set-id
// bits).
void KeepOwnerAndMode(int fd, const struct stat& st) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        (void)::fchmod(fd, st.st_mode & 07777);
        return;
    }
    const bool owned = now.st_uid == st.st_uid && now.st_gid == st.st_gid;
    if (!owned && ::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (owned && (now.st_mode & 07777) == (st.st_mode & 07777)) return;
    (void)::fchmod(fd, st.st_mode & 07777);
}

// The attributes of the file `name` leads to given to the file `fd` made anew in
// its place, as far as the run's user may (the owner for root, a group of the
// user's); at least its permissions.
void KeepAttributes(int fd, const OutputName& name, const FileAttributes* attributes) {
    const int error = errno;
    if (attributes == nullptr || !GiveAttributes(fd, *attributes)) KeepOwnerAndMode(fd, name.st);
    errno = error;
}

}  // namespace kez::door
