#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace kez {

namespace {

constexpr std::string_view kWorkStart = ".";
constexpr std::string_view kWorkEnd = ".part";
// The links a chain may hold before it counts as a loop, as the system counts them.
constexpr int kMostLinks = 40;

FileIdentity IdentityOfStat(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666) {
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

bool InGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// The file's mode gives the run's user no write permission: the bits of its owner,
// its group or others as they apply; for root, no write bit at all.
bool ProtectedFrom(const struct stat& st) {
    const uid_t uid = ::geteuid();
    if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) == 0;
    if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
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
    struct statx own {};
    constexpr unsigned kWanted = STATX_MODE | STATX_GID | STATX_MNT_ID;
    if (::statx(AT_FDCWD, at, 0, kWanted, &dir) != 0) return false;
    const gid_t newGroup = (dir.stx_mode & S_ISGID) != 0 ? dir.stx_gid : ::getegid();
    if (st.st_gid != newGroup) return false;
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &own) != 0) return false;
    if ((own.stx_mask & dir.stx_mask & STATX_MNT_ID) != 0) {
        if (own.stx_mnt_id != dir.stx_mnt_id) return false;
    } else if (own.stx_dev_major != dir.stx_dev_major || own.stx_dev_minor != dir.stx_dev_minor) {
        return false;
    }
    const ssize_t attributes = ::llistxattr(file.c_str(), nullptr, 0);
    if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return false;
    return ::faccessat(AT_FDCWD, at, W_OK | X_OK, AT_EACCESS) == 0;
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

// What `from` holds written into `to` from its start: the file there emptied
// and written in place, or, when `anew`, made anew with the permissions `mode`.
// False (errno kept) on failure.
bool CopyInto(const std::string& from, const std::string& to, bool anew, mode_t mode) {
    const int in = OpenRetrying(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    if (anew && ::unlink(to.c_str()) != 0 && errno != ENOENT) {
        CloseQuietly(in);
        return false;
    }
    const int out = OpenRetrying(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0) {
        CloseQuietly(in);
        return false;
    }
    int error = CopyAll(in, out);
    if (error == 0 && anew && ::fchmod(out, mode) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    errno = error;
    return error == 0;
}

// `source` moved to `target` on another file system: copied to the work name
// beside the target, which it then replaces, and removed.
bool MoveAcross(const std::string& source, const std::string& target) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return false;
    const std::string work = WorkNameBeside(target);
    if (!CopyInto(source, work, true, st.st_mode & 07777)) {
        const int error = errno;
        ::unlink(work.c_str());
        errno = error;
        return false;
    }
    if (::rename(work.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(work.c_str());
        errno = error;
        return false;
    }
    ::unlink(source.c_str());
    return true;
}

// The owner and group of a file the run made in place of one described by `st`
// put back where the system lets the run (it does for root, and for a group of
// the run's user); the file is the run's own otherwise.
void KeepOwner(int fd, const struct stat& st) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == st.st_uid && now.st_gid == st.st_gid)) return;
    const int error = errno;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    errno = error;
}

}  // namespace

const char* StandingWord(Standing standing) {
    switch (standing) {
        case Standing::Nothing: return "nothing";
        case Standing::File: return "a file";
        case Standing::CharDevice: return "a character device";
        case Standing::Folder: return "a folder";
        case Standing::Pipe: return "a pipe";
        case Standing::Socket: return "a socket";
        case Standing::BlockDevice: return "a block device";
        case Standing::Loop: return "a loop of links or a chain too long";
        case Standing::Other: return "a special file";
    }
    return "";
}

bool ModeProtects(const struct stat& st) { return ProtectedFrom(st); }

std::string ProtectedText(const OutputName& name) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(name.st.st_mode & 07777));
    return std::string("protected from writing (mode ") + mode + ")";
}

std::string WorkNameBeside(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    std::string work = path.substr(0, at);
    work += kWorkStart;
    work += path.substr(at);
    work += kWorkEnd;
    return work;
}

bool IsReplacementWorkName(std::string_view name) {
    return name.size() > kWorkStart.size() + kWorkEnd.size() && name.starts_with(kWorkStart) &&
           name.ends_with(kWorkEnd);
}

std::string_view ReplacedByWorkName(std::string_view name) {
    if (!IsReplacementWorkName(name)) return {};
    return name.substr(kWorkStart.size(), name.size() - kWorkStart.size() - kWorkEnd.size());
}

void OutputFiles::Record(const std::string& path, unsigned what) {
    std::lock_guard<std::mutex> lock(mutex_);
    touched_[path] |= what;
}

std::map<std::string, unsigned> OutputFiles::Touched() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return touched_;
}

void OutputFiles::Protect(const std::vector<std::string>& inputs) {
    std::vector<FileIdentity> ids;
    for (const std::string& input : inputs) {
        if (const std::optional<FileIdentity> id = IdentityOf(input)) ids.push_back(*id);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_ = std::move(ids);
}

bool OutputFiles::IsInput(const struct stat& st) {
    const FileIdentity id = IdentityOfStat(st);
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(inputs_.begin(), inputs_.end(), id) != inputs_.end();
}

bool OutputFiles::InRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inRun_;
}

OutputName OutputFiles::Look(const std::string& given, bool afresh, bool exactly) {
    const int callersError = errno;
    OutputName name;
    const std::string path = NormalisePath(given);
    const std::size_t slash = path.find_last_of(kPathSeparator);
    const std::string_view own = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // A work name is the run's in the spelling it makes; every other name is the
    // file a read of it finds.
    name.path = exactly || IsReplacementWorkName(own) ? path : files_.Resolve(path);
    name.work = WorkNameBeside(name.path);
    name.file = name.path;
    struct stat st {};
    if (::lstat(name.path.c_str(), &st) != 0) {
        errno = callersError;
        return name;
    }
    if (S_ISLNK(st.st_mode)) {
        name.link = true;
        name.linkText = ReadLink(name.path);
        name.file = ChainEnd(name.path);
        if (::stat(name.path.c_str(), &st) != 0) {
            name.at = errno == ELOOP ? Standing::Loop : errno == ENOENT ? Standing::Nothing : Standing::Other;
            errno = callersError;
            return name;
        }
    }
    name.st = st;
    name.at = StandingOf(st);
    if (name.at == Standing::File) {
        name.input = IsInput(st);
        name.isProtected = ProtectedFrom(st);
        name.shared = st.st_nlink > 1;
        name.anewUnseen = afresh && st.st_size > 0 && !name.shared && NoOneCanTell(name.file, st);
    }
    errno = callersError;
    return name;
}

bool OutputFiles::PutAside(const OutputName& name, bool copy) {
    int in = -1;
    if (copy && name.at == Standing::File) {
        in = OpenRetrying(name.path, O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
    }
    if (::unlink(name.path.c_str()) != 0) {
        if (in >= 0) CloseQuietly(in);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        setAside_.emplace(name.path, SetAside{name.linkText});
    }
    if (in < 0) return true;
    const int out = OpenRetrying(name.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
    int error = out < 0 ? errno : CopyAll(in, out);
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) return true;
    // The link goes back as it was.
    ::unlink(name.path.c_str());
    (void)::symlink(name.linkText.c_str(), name.path.c_str());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        setAside_.erase(name.path);
    }
    errno = error;
    return false;
}

std::string OutputFiles::GiveBack(const std::string& path, const SetAside& aside) {
    struct stat here {};
    if (::lstat(path.c_str(), &here) != 0) {
        // The run left nothing at the name: the file behind the link is as it was.
        if (::symlink(aside.linkText.c_str(), path.c_str()) != 0) {
            return path + ": its link to " + aside.linkText + " could not be put back (" + std::strerror(errno) + ")";
        }
        return {};
    }
    if (!S_ISREG(here.st_mode)) return path + ": not the run's file, its link to " + aside.linkText + " not put back";
    const std::string target = ChainEnd(LinkedPath(FolderOf(path), aside.linkText));
    const std::string kept = path + ": kept as the run wrote it, not given to " + target + ", which its link leads to";
    struct stat st {};
    Standing standing = Standing::Nothing;
    if (::stat(target.c_str(), &st) == 0) {
        standing = StandingOf(st);
    } else if (errno != ENOENT) {
        return kept + " (" + std::strerror(errno) + ")";
    }
    bool given = false;
    switch (standing) {
        case Standing::Nothing:
            given = ::rename(path.c_str(), target.c_str()) == 0 ||
                    (errno == EXDEV && CopyInto(path, target, false, 0666) && ::unlink(path.c_str()) == 0);
            break;
        case Standing::File: {
            if (IsInput(st)) return kept + " (one of the run's input networks)";
            if (ProtectedFrom(st)) return kept + " (protected from writing)";
            const bool anew = st.st_nlink > 1 || NoOneCanTell(target, st);
            if (anew && here.st_dev == st.st_dev) {
                (void)::chmod(path.c_str(), st.st_mode & 07777);
                given = ::rename(path.c_str(), target.c_str()) == 0;
            }
            if (!given) given = CopyInto(path, target, anew, st.st_mode & 07777) && ::unlink(path.c_str()) == 0;
            break;
        }
        case Standing::CharDevice: {
            const int in = OpenRetrying(path, O_RDONLY | O_CLOEXEC);
            const int out = in < 0 ? -1 : OpenRetrying(target, O_WRONLY | O_CLOEXEC);
            given = out >= 0 && CopyAll(in, out) == 0;
            if (in >= 0) ::close(in);
            if (out >= 0) ::close(out);
            given = given && ::unlink(path.c_str()) == 0;
            break;
        }
        default: return kept + " (it is " + StandingWord(standing) + ")";
    }
    if (!given) return kept + " (" + std::strerror(errno) + ")";
    if (::symlink(aside.linkText.c_str(), path.c_str()) != 0) {
        return path + ": its link to " + aside.linkText + " could not be put back (" + std::strerror(errno) + ")";
    }
    return {};
}

void OutputFiles::BeginRun() {
    for (const std::string& problem : EndRun()) (void)problem;  // a run that never ended
    std::lock_guard<std::mutex> lock(mutex_);
    inRun_ = true;
}

std::vector<std::string> OutputFiles::EndRun() {
    std::map<std::string, SetAside> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inRun_ = false;
        links.swap(setAside_);
    }
    std::vector<std::string> problems;
    for (const auto& [path, aside] : links) {
        if (std::string problem = GiveBack(path, aside); !problem.empty()) problems.push_back(std::move(problem));
    }
    return problems;
}

bool OutputFiles::MakeOwn(const OutputName& name, bool keep) {
    // Made anew under the name, from what the shared file holds when `keep`; the
    // other names keep the file.
    int in = -1;
    if (keep) {
        in = OpenRetrying(name.file, O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
    }
    if (::unlink(name.file.c_str()) != 0 && errno != ENOENT) {
        if (in >= 0) CloseQuietly(in);
        return false;
    }
    const int out = OpenRetrying(name.file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        if (in >= 0) CloseQuietly(in);
        return false;
    }
    int error = in >= 0 ? CopyAll(in, out) : 0;
    if (error == 0 && ::fchmod(out, name.st.st_mode & 07777) != 0) error = errno;
    KeepOwner(out, name.st);
    if (in >= 0) ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    errno = error;
    return error == 0;
}

int OutputFiles::OpenAfresh(const OutputName& name, Overwrite how, bool readBack, bool& cut) {
    const int flags = (readBack ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    cut = true;
    switch (name.at) {
        case Standing::Nothing: return OpenRetrying(name.file, flags | O_CREAT | O_TRUNC);
        case Standing::CharDevice:
            cut = false;
            return OpenRetrying(name.file, flags);
        case Standing::File: break;
        default: errno = RefusalError(name.at); return -1;
    }
    if (name.input) {
        errno = EPERM;
        return -1;
    }
    if (name.isProtected) {
        errno = EACCES;
        return -1;
    }
    // A file with other hard links is never written through; one no one could
    // tell from a new file is made anew, which costs the file system less than
    // emptying it. Otherwise it is emptied, or written over, in place.
    if (name.shared || (how == Overwrite::Afresh && name.anewUnseen)) {
        if (::unlink(name.file.c_str()) == 0 || errno == ENOENT) {
            const int fd = OpenRetrying(name.file, flags | O_CREAT | O_TRUNC);
            if (fd < 0) return -1;
            (void)::fchmod(fd, name.st.st_mode & 07777);
            if (name.shared) KeepOwner(fd, name.st);
            return fd;
        }
        // A name that cannot be removed: a file with other names is never written
        // through; any other is emptied in place after all.
        if (name.shared) return -1;
    }
    return OpenRetrying(name.file, flags | (how == Overwrite::Afresh ? O_TRUNC : 0));
}

int OutputFiles::OpenToWriteOver(const std::string& path, Overwrite how, bool& cut, bool readBack, Keep keep) {
    cut = false;
    OutputName name = Look(path, how == Overwrite::Afresh && keep == Keep::Name);
    Record(name.path, how == Overwrite::Afresh ? kWritten : kInPlace);
    if (name.link && keep == Keep::Name && InRun() && (name.at == Standing::File || name.at == Standing::Nothing)) {
        if (name.input) {
            errno = EPERM;
            return -1;
        }
        if (!PutAside(name, false)) return -1;
        name = Look(path);
    }
    return OpenAfresh(name, how, readBack, cut);
}

int OutputFiles::OpenToAppend(const std::string& path, Keep keep) {
    OutputName name = Look(path);
    Record(name.path, kAppended);
    if (name.input) {
        errno = EPERM;
        return -1;
    }
    if (name.link && keep == Keep::Name && InRun() && (name.at == Standing::File || name.at == Standing::Nothing)) {
        if (name.isProtected) {
            errno = EACCES;
            return -1;
        }
        if (!PutAside(name, true)) return -1;
        name = Look(path);
    }
    switch (name.at) {
        case Standing::Nothing: return OpenRetrying(name.file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
        case Standing::CharDevice: return OpenRetrying(name.file, O_WRONLY | O_APPEND | O_CLOEXEC);
        case Standing::File: break;
        default: errno = RefusalError(name.at); return -1;
    }
    if (name.isProtected) {
        errno = EACCES;
        return -1;
    }
    if (name.shared && !MakeOwn(name, true)) return -1;
    return OpenRetrying(name.file, O_WRONLY | O_APPEND | O_CLOEXEC);
}

int OutputFiles::OpenToUpdate(const std::string& path) {
    OutputName name = Look(path);
    Record(name.path, kUpdated);
    if (name.input) {
        errno = EPERM;
        return -1;
    }
    if (name.link && InRun() && name.at == Standing::File) {
        if (name.isProtected) {
            errno = EACCES;
            return -1;
        }
        if (!PutAside(name, true)) return -1;
        name = Look(path);
    }
    if (name.at == Standing::CharDevice) return OpenRetrying(name.file, O_RDWR | O_CLOEXEC);
    if (name.at != Standing::File) {
        errno = RefusalError(name.at);
        return -1;
    }
    if (name.isProtected) {
        errno = EACCES;
        return -1;
    }
    if (name.shared && !MakeOwn(name, true)) return -1;
    return OpenRetrying(name.file, O_RDWR | O_CLOEXEC);
}

std::FILE* OutputFiles::OpenStream(const std::string& path, Stream how, Keep keep) {
    bool cut = false;
    int fd = -1;
    const char* mode = "wb";
    switch (how) {
        case Stream::Write: fd = OpenToWriteOver(path, Overwrite::Afresh, cut, false, keep); break;
        case Stream::WriteAndRead:
            fd = OpenToWriteOver(path, Overwrite::Afresh, cut, true, keep);
            mode = "w+b";
            break;
        case Stream::Append:
            fd = OpenToAppend(path, keep);
            mode = "ab";
            break;
    }
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) CloseQuietly(fd);
    return stream;
}

bool OutputFiles::Remove(const std::string& path, Link link) {
    const OutputName name = Look(path);
    Record(name.path, kRemoved);
    bool gone = false;
    if (name.link && link == Link::SetAside && InRun() &&
        (name.at == Standing::File || name.at == Standing::Nothing)) {
        // The name goes; its link comes back at the run's end with what the name
        // holds then (nothing: the file behind it is left as it was).
        gone = PutAside(name, false);
    } else if (name.link) {
        // The link itself, whatever it leads to.
        gone = ::unlink(name.path.c_str()) == 0 || errno == ENOENT;
    } else if (name.at == Standing::Nothing) {
        return true;
    } else if (name.at != Standing::File) {
        errno = EPERM;  // only regular files and links are removed
        return false;
    } else if (name.input) {
        errno = EPERM;
        return false;
    } else if (name.isProtected) {
        errno = EACCES;
        return false;
    } else {
        gone = ::unlink(name.path.c_str()) == 0 || errno == ENOENT;
    }
    return gone;
}

bool OutputFiles::Rename(const std::string& from, const std::string& to) {
    OutputName source = Look(from);
    OutputName target = Look(to);
    Record(source.path, kRenamedFrom);
    Record(target.path, kRenamedTo);
    if (source.input || target.input) {
        errno = EPERM;
        return false;
    }
    std::vector<std::string> putAside;
    // Outside a run the move is a run of its own: what it set aside goes back at its end.
    const bool inRun = InRun();
    const auto finish = [&](bool moved) {
        const int error = errno;
        if (!inRun) {
            for (const std::string& path : putAside) {
                SetAside aside;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    auto it = setAside_.find(path);
                    if (it == setAside_.end()) continue;
                    aside = it->second;
                    setAside_.erase(it);
                }
                if (!GiveBack(path, aside).empty() && moved) moved = false;
            }
        }
        errno = moved ? 0 : (error != 0 ? error : EIO);
        return moved;
    };
    // The file moved is a regular file of the run's: behind a link, the link is set
    // aside with a copy of its file's text under the name, which then moves.
    if (source.link && source.at == Standing::File) {
        if (source.isProtected) {
            errno = EACCES;
            return false;
        }
        if (!PutAside(source, true)) return finish(false);
        putAside.push_back(source.path);
        source = Look(from);
    }
    if (source.at != Standing::File) {
        errno = RefusalError(source.at);
        return finish(false);
    }
    if (source.isProtected) {
        errno = EACCES;
        return finish(false);
    }
    // A link at the target is set aside; its file gets what the name holds when
    // the run ends. A character device takes the text and stays.
    if (target.link && (target.at == Standing::File || target.at == Standing::Nothing)) {
        if (target.isProtected) {
            errno = EACCES;
            return finish(false);
        }
        if (!PutAside(target, false)) return finish(false);
        putAside.push_back(target.path);
        target = Look(to);
    }
    switch (target.at) {
        case Standing::Nothing: break;
        case Standing::File:
            if (target.isProtected) {
                errno = EACCES;
                return finish(false);
            }
            break;
        case Standing::CharDevice: {
            const int in = OpenRetrying(source.path, O_RDONLY | O_CLOEXEC);
            const int out = in < 0 ? -1 : OpenRetrying(target.file, O_WRONLY | O_CLOEXEC);
            const int error = out < 0 ? errno : CopyAll(in, out);
            if (in >= 0) ::close(in);
            if (out >= 0) ::close(out);
            errno = error;
            return finish(error == 0 && ::unlink(source.path.c_str()) == 0);
        }
        default: errno = RefusalError(target.at); return finish(false);
    }
    bool moved = ::rename(source.path.c_str(), target.path.c_str()) == 0;
    if (!moved && errno == EXDEV) moved = MoveAcross(source.path, target.path);
    return finish(moved);
}

}  // namespace kez
