#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace kez {

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0666) {
    int fd = -1;
    while ((fd = ::open(path.c_str(), flags, mode)) < 0 && errno == EINTR) {
    }
    return fd;
}

// The work name beside `path` that a copy takes before it replaces the file:
// "." + its name + ".part", as a whole-file replacement names its work file.
std::string WorkNameBeside(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, at) + "." + path.substr(at) + ".part";
}

// What `from` holds, copied to a new file `to` with the permissions `mode`.
bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    const int in = OpenRetrying(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = OpenRetrying(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    int error = 0;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        std::size_t written = 0;
        error = WriteFully(out, block, static_cast<std::size_t>(got), written);
        if (error != 0) break;
    }
    if (error == 0 && ::fchmod(out, mode) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

// `target` replaced by a copy of what `source` holds, with the permissions
// `mode`: the copy is made beside the target and renamed over it.
bool ReplaceByCopy(const std::string& source, const std::string& target, mode_t mode) {
    const std::string work = WorkNameBeside(target);
    if (!CopyFile(source, work, mode)) return false;
    if (::rename(work.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(work.c_str());
        errno = error;
        return false;
    }
    return true;
}

// `source` moved to `target` on another file system: copied beside the target,
// which it then replaces, and removed.
bool MoveAcross(const std::string& source, const std::string& target) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return false;
    if (!ReplaceByCopy(source, target, st.st_mode & 07777)) return false;
    ::unlink(source.c_str());
    return true;
}

}  // namespace

std::string LinkTarget(const std::string& path) {
    // Link after link (a few at most, as the system follows them), each taken
    // from the folder of the link when it is relative; one that leads nowhere
    // yet names the file that writing through it creates.
    fs::path at(path);
    std::error_code ec;
    for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++links) {
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return path;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    if (at == fs::path(path)) return path;
    const fs::path real = fs::weakly_canonical(at, ec);
    return ec ? at.string() : real.string();
}

void OutputFiles::Record(const std::string& path, unsigned what) {
    std::string name = NormalisePath(path);
    std::lock_guard<std::mutex> lock(mutex_);
    touched_[std::move(name)] |= what;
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

bool OutputFiles::Refused(const std::string& path, bool follow) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inputs_.empty()) return false;
    }
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
    return IsInput(st);
}

bool OutputFiles::IsInput(const struct stat& st) {
    const FileIdentity id = IdentityOfStat(st);
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(inputs_.begin(), inputs_.end(), id) == inputs_.end()) return false;
    errno = EPERM;
    return true;
}

OutputFiles::Found OutputFiles::Look(const std::string& path, struct stat& st, bool* linked) {
    // One look at the name, and one more at the file behind it when it is a link.
    if (linked != nullptr) *linked = false;
    if (::lstat(path.c_str(), &st) != 0) return Found::Nothing;
    if (!S_ISLNK(st.st_mode)) return Found::File;
    if (linked != nullptr) *linked = true;
    return ::stat(path.c_str(), &st) == 0 ? Found::File : Found::DanglingLink;
}

bool OutputFiles::MakeOwn(const std::string& path, const struct stat& st, bool keep) {
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) return true;
    // A file the user protected from writing stays protected.
    if (::access(path.c_str(), W_OK) != 0) return false;
    const std::string own = LinkTarget(path);
    if (!keep) {
        if (::unlink(own.c_str()) != 0 && errno != ENOENT) return false;
        return true;
    }
    return ReplaceByCopy(own, own, st.st_mode & 07777);
}

int OutputFiles::OpenToWriteOver(const std::string& path, Overwrite how, bool& cut, bool readBack) {
    cut = false;
    Record(path, how == Overwrite::Afresh ? kWritten : kInPlace);
    struct stat st {};
    bool linked = false;
    const Found found = Look(path, st, &linked);
    if (found == Found::File && IsInput(st)) return -1;
    // A file written from its start is made anew rather than emptied: emptying a
    // file (O_TRUNC) makes the file system write its pages out at the close and
    // then free them, where a file made anew is written once (on this machine's
    // file system 0.27 ms against 0.05 ms a file). Its permissions go with it.
    const bool anew = how == Overwrite::Afresh && found == Found::File && S_ISREG(st.st_mode) &&
                      (st.st_size > 0 || st.st_nlink > 1);
    if (anew) {
        // A file the user protected from writing stays protected.
        if (::access(path.c_str(), W_OK) != 0) return -1;
        if (::unlink((linked ? LinkTarget(path) : path).c_str()) != 0 && errno != ENOENT) return -1;
    } else if (found == Found::File && !MakeOwn(path, st, false)) {
        return -1;
    }
    const int emptied = how == Overwrite::Afresh ? O_TRUNC : 0;
    const int fd = OpenRetrying(path, (readBack ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | emptied);
    if (fd < 0) return -1;
    if (anew) (void)::fchmod(fd, st.st_mode & 07777);
    // Devices and pipes have no length to cut; a file the open made is a regular one.
    cut = found != Found::File || S_ISREG(st.st_mode);
    return fd;
}

int OutputFiles::OpenToAppend(const std::string& path) {
    Record(path, kAppended);
    struct stat st {};
    const Found found = Look(path, st);
    if (found == Found::File && (IsInput(st) || !MakeOwn(path, st, true))) return -1;
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
    return fd;
}

int OutputFiles::OpenToUpdate(const std::string& path) {
    Record(path, kUpdated);
    struct stat st {};
    if (Look(path, st) == Found::File && (IsInput(st) || !MakeOwn(path, st, true))) return -1;
    return OpenRetrying(path, O_RDWR | O_CLOEXEC);
}

std::FILE* OutputFiles::OpenStream(const std::string& path, Stream how) {
    bool cut = false;
    int fd = -1;
    const char* mode = "wb";
    switch (how) {
        case Stream::Write: fd = OpenToWriteOver(path, Overwrite::Afresh, cut); break;
        case Stream::WriteAndRead:
            fd = OpenToWriteOver(path, Overwrite::Afresh, cut, true);
            mode = "w+b";
            break;
        case Stream::Append:
            fd = OpenToAppend(path);
            mode = "ab";
            break;
    }
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

bool OutputFiles::Remove(const std::string& path) {
    const std::string real = files_.Resolve(path);
    Record(real, kRemoved);
    if (Refused(real, false)) return false;
    std::error_code ec;
    fs::remove(real, ec);
    return !fs::exists(fs::symlink_status(real, ec));
}

bool OutputFiles::Rename(const std::string& from, const std::string& to) {
    const std::string source = files_.Resolve(from);
    const std::string target = files_.Resolve(to);
    Record(source, kRenamedFrom);
    Record(target, kRenamedTo);
    if (Refused(source, false) || Refused(target, false) || Refused(target, true)) return false;
    // A symbolic link at the target's name stays: the file it leads to is replaced.
    const std::string own = LinkTarget(target);
    bool moved = ::rename(source.c_str(), own.c_str()) == 0;
    if (!moved && errno == EXDEV) moved = MoveAcross(source, own);
    const int error = errno;
    if (!moved) errno = error != 0 ? error : EIO;
    return moved;
}

}  // namespace kez
