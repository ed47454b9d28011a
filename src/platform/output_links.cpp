// The links at outputs' names that a run sets aside and puts back (see
// output_files.h): recorded on disk before each is taken away, given back at
// the run's end with the file behind each given the run's text whole or not at
// all, and put back at once at a second signal; and the attributes of files a
// run removes, kept for the files it makes again at their names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "platform/file_steps.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "platform/text_sum.h"

namespace kez {

using namespace door;  // NOLINT(google-build-using-namespace): the door's own steps

namespace {

// A file system that gives a file no second name: the file is moved instead.
bool AnotherName(int error) { return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP; }

}  // namespace

bool OutputFiles::UnlessClosed(const std::function<int()>& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
        errno = EINTR;
        return false;
    }
    return call() == 0;
}

bool OutputFiles::SetAsideAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setAside_.count(path) > 0;
}

int OutputFiles::Opened(const std::string& path, int fd) {
    if (fd < 0) return fd;
    struct stat st {};
    std::lock_guard<std::mutex> lock(mutex_);
    if (setAside_.count(path) == 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fd;
    openAtSetAside_[fd] = OpenAtSetAside{path, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
    return fd;
}

void OutputFiles::Closing(int fd) {
    OpenAtSetAside closing;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = openAtSetAside_.find(fd);
        if (it == openAtSetAside_.end()) return;
        closing = std::move(it->second);
        openAtSetAside_.erase(it);
        // Another descriptor on the file: the last one's close records it.
        for (const auto& [other, at] : openAtSetAside_) {
            if (at.path == closing.path && at.file == closing.file) return;
        }
        if (setAside_.count(closing.path) == 0) return;
    }
    const int error = errno;
    // Its length and modification time as on disk, and only while it still
    // stands at the name (a file the run moved away since is another's entry).
    const std::optional<RunFile> whole = ::fsync(fd) == 0 ? RunFileOf(fd, true) : std::nullopt;
    const std::optional<RunFile> there = RunFileAt(closing.path, false);
    if (whole && there && MadeAs(*there, *whole)) {
        (void)RecordRunFile(closing.path, whole);
    }
    errno = error;
}

int OutputFiles::Close(int fd) {
    Closing(fd);
    return kez::CutAndClose(fd, false, 0);
}

int OutputFiles::CutAndClose(int fd, bool cut, std::size_t length) {
    int error = CutFile(fd, cut, length);
    const int closed = Close(fd);
    return error != 0 ? error : closed;
}

int OutputFiles::CloseStream(std::FILE* stream) {
    // What the stream holds written first: the file then as it is closed.
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    Closing(::fileno(stream));
    const int closed = std::fclose(stream);
    if (flushed) return closed;
    errno = error;
    return EOF;
}

bool OutputFiles::RecordRunFile(const std::string& path, const std::optional<RunFile>& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = setAside_.find(path);
    if (it == setAside_.end() || !file) return true;  // no link aside there, or no file to take the name
    if (closed_) {
        errno = EINTR;  // the link is back: nothing takes its name
        return false;
    }
    if (!record_.FileAt(path, *file)) return false;
    it->second.written = file->whole ? std::nullopt : file;
    return true;
}

bool OutputFiles::RecordWrittenInPlace(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (setAside_.count(path) == 0) return true;
    }
    const std::optional<RunFile> now = RunFileAt(path, false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = setAside_.find(path);
        if (it != setAside_.end() && now && it->second.written && MadeAs(*it->second.written, *now)) return true;
    }
    return RecordRunFile(path, now);
}

int OutputFiles::MakeUnnamedFirst(const std::string& name, int access, mode_t mode,
                                  const std::function<bool(int)>& record, const std::function<void()>& unrecord,
                                  bool& otherWay) {
    otherWay = false;
    const std::string folder = FolderOf(name);
    const int fd = OpenRetrying(folder.empty() ? "." : folder, O_TMPFILE | access | O_CLOEXEC, mode);
    if (fd < 0) {
        otherWay = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return -1;
    }
    bool named = record(fd);
    if (named) {
        Step();
        const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
        named = UnlessClosed(
            [&] { return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW); });
        if (!named) unrecord();
    }
    if (named) return fd;
    const int error = errno;
    ::close(fd);
    // No process files to name it by: the caller's other way.
    otherWay = error == ENOENT;
    errno = error;
    return -1;
}

int OutputFiles::MakeRunFile(const std::string& path, int flags, mode_t mode) {
    const int access = flags & (O_WRONLY | O_RDWR | O_APPEND);
    if (!namedFilesOnly_) {
        // Without a name until its identity is in the record.
        bool otherWay = false;
        const int fd = MakeUnnamedFirst(
            path, access, mode, [&](int made) { return RecordRunFile(path, RunFileOf(made, false)); }, [] {}, otherWay);
        if (fd >= 0 || !otherWay) return fd;
    }
    // Made under a name of the run's own beside the name (in the record as
    // made), which it leaves once it stands at the name too.
    std::string work = OwnNameBeside(path);
    const int fd = MakeWorkFile(work, path, access, mode, false);
    if (fd < 0) return -1;
    const auto forget = [&] {
        const int kept = errno;
        std::lock_guard<std::mutex> lock(mutex_);
        record_.WorkGone(work);
        errno = kept;
    };
    bool made = RecordRunFile(path, RunFileOf(fd, false));
    if (made) {
        Step();
        made = UnlessClosed([&] { return ::link(work.c_str(), path.c_str()); });
        // A file system that gives a file no second name: the work name moves.
        if (!made && AnotherName(errno)) {
            made = UnlessClosed([&] { return ::rename(work.c_str(), path.c_str()); });
        }
    }
    const int error = made ? 0 : errno;
    (void)::unlink(work.c_str());
    forget();
    if (made) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

int OutputFiles::MakeWorkFile(std::string& work, const std::string& link, int access, mode_t mode,
                              bool unnamedFirst, bool synced, bool exact) {
    const auto forget = [&](const std::string& name) {
        const int kept = errno;
        std::lock_guard<std::mutex> lock(mutex_);
        record_.WorkGone(name);
        errno = kept;
    };
    if (unnamedFirst && !namedFilesOnly_) {
        // Without a name until it is in the record as made: a kill leaves at
        // the work name nothing or the file the record holds. Never named once
        // a second signal has removed the work names of the record, and never
        // over what stands.
        bool otherWay = false;
        const int fd = MakeUnnamedFirst(
            work, access, mode,
            [&](int made) {
                const std::optional<RunFile> file = RunFileOf(made, false);
                return file && UnlessClosed([&] { return record_.WorkMade(work, link, file, synced) ? 0 : -1; });
            },
            [&] { forget(work); }, otherWay);
        if (fd >= 0 || !otherWay) return fd;
    }
    // Made at a name of the run's own, only where nothing stands, and recorded
    // there before it is made: a kill before the record holds it as made
    // leaves there a file that can be none but the run's. Never made once a
    // second signal has put the links back and removed the work names of the
    // record: nothing would remove it then.
    const std::string own = IsOwnName(work.substr(FolderOf(work).size())) ? work : OwnNameBeside(work);
    if (!UnlessClosed([&] { return record_.WorkMade(own, link, std::nullopt, synced) ? 0 : -1; })) return -1;
    Step();
    int fd = -1;
    if (!UnlessClosed([&] {
            fd = OpenRetrying(own, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return fd < 0 ? -1 : 0;
        })) {
        forget(own);
        return -1;
    }
    // Then recorded as made, before anything is written to it.
    Step();
    const std::optional<RunFile> made = RunFileOf(fd, false);
    if (!made || !UnlessClosed([&] { return record_.WorkIs(own, *made) ? 0 : -1; })) {
        const int error = made ? errno : EIO;
        ::close(fd);
        (void)::unlink(own.c_str());
        forget(own);
        errno = error;
        return -1;
    }
    if (!exact) {
        work = own;
        return fd;
    }
    // The caller's name: recorded as this file before it is given it (never
    // over what stands there), and the run's own name let go.
    bool named = UnlessClosed([&] { return record_.WorkMade(work, link, made, synced) ? 0 : -1; });
    if (named) {
        Step();
        named = UnlessClosed([&] { return ::link(own.c_str(), work.c_str()); });
        // A file system that gives a file no second name: the file moves, only
        // where nothing stands.
        if (!named && AnotherName(errno)) {
            struct stat st {};
            if (::lstat(work.c_str(), &st) == 0) {
                errno = EEXIST;
            } else {
                named = UnlessClosed([&] { return ::rename(own.c_str(), work.c_str()); });
            }
        }
        if (!named) forget(work);
    }
    const int error = errno;
    (void)::unlink(own.c_str());
    forget(own);
    if (named) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

bool OutputFiles::RecordsWorkAt(const std::string& path) {
    // Also once a second signal has let the record go: no such file is made then.
    std::lock_guard<std::mutex> lock(mutex_);
    return inRun_ && IsReplacementWorkName(path.substr(FolderOf(path).size()));
}

bool OutputFiles::RecordedWorkAt(const std::string& path) {
    std::optional<RunFile> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = record_.Works().find(path);
        if (it == record_.Works().end()) return false;
        made = it->second;
    }
    const std::optional<RunFile> now = made ? RunFileAt(path, false) : std::nullopt;
    return now && MadeAs(*made, *now);
}

void OutputFiles::WorkGoneAt(const std::string& path) {
    const int error = errno;
    std::lock_guard<std::mutex> lock(mutex_);
    record_.WorkGone(path);
    errno = error;
}

bool OutputFiles::PutAside(const OutputName& name, bool copy) {
    int in = -1;
    if (copy && name.at == Standing::File) {
        in = OpenRetrying(name.path, O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
    }
    Step();
    {
        // Recorded on disk before the name is touched; a second signal that came
        // meanwhile takes nothing more aside.
        std::lock_guard<std::mutex> lock(mutex_);
        int error = closed_ ? EINTR : 0;
        if (error == 0 && !record_.LinkAside(name.path, name.linkText)) error = errno;
        if (error == 0) Step();
        if (error == 0 && ::unlink(name.path.c_str()) != 0) {
            error = errno;
            record_.LinkBack(name.path);
        }
        if (error != 0) {
            if (in >= 0) ::close(in);
            errno = error;
            return false;
        }
        setAside_.emplace(name.path, SetAside{name.linkText, std::nullopt});
        // The name is made again at the link's spelling, whatever else stood at
        // it before (a case twin the run deleted too): the link gets its text.
        if (inRun_) spelt_[LowerAscii(name.path)] = name.path;
    }
    if (in < 0) return true;
    Step();
    const int out = MakeRunFile(name.path, O_WRONLY | O_CLOEXEC, 0666);
    int error = out < 0 ? errno : CopyAll(in, out);
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) return true;
    {
        // The link goes back as it was, over the run's file in one step (unless
        // a second signal put it back); where it cannot, the run's file goes and
        // the link comes back at the run's end, its file as it was.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!closed_) {
            if (PutLinkOver(name.path, name.linkText, {})) {
                // The link's entry on disk before the record says it is back.
                SyncFolderOf(name.path);
                setAside_.erase(name.path);
                record_.LinkBack(name.path);
            } else {
                (void)::unlink(name.path.c_str());
            }
        }
    }
    errno = error;
    return false;
}

bool OutputFiles::ReplaceWhole(const std::string& from, const std::string& target, const FileAttributes* attributes,
                               bool recorded) {
    // Recorded, the copy may be made at a name of the run's own instead.
    std::string work = WorkNameBeside(target);
    const auto forget = [&] {
        if (!recorded) return;
        const int error = errno;
        std::lock_guard<std::mutex> lock(mutex_);
        record_.WorkGone(work);
        errno = error;
    };
    Step();
    const int in = OpenRetrying(from, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        const int error = errno;
        if (in >= 0) ::close(in);
        errno = error;
        return false;
    }
    // Private until it has its attributes; a file of another's is never taken
    // for ours. Recorded, it is in the record before it is made and as it was
    // made, and made only while no second signal has come: the signal removes
    // every work name the record holds, and none is made after it.
    const int out = recorded ? MakeWorkFile(work, from, O_WRONLY, 0600, true)
                             : OpenRetrying(work, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        CloseQuietly(in);
        return false;
    }
    int error = CopyAll(in, out);
    if (error == 0) {
        // Without attributes to give, the moved file's permissions.
        const bool given = attributes != nullptr ? GiveAttributes(out, *attributes) : ::fchmod(out, st.st_mode & 07777) == 0;
        if (!given) error = errno;
    }
    if (error == 0 && recorded && ::fsync(out) != 0) error = errno;
    // A file that takes a set-aside name is in the record before it does.
    if (error == 0 && !RecordRunFile(target, RunFileOf(out, true))) error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) Step();
    if (error == 0 && !UnlessClosed([&] { return ::rename(work.c_str(), target.c_str()); })) error = errno;
    if (error != 0) ::unlink(work.c_str());
    // The target's new entry, or the work file's removal, on disk before the
    // record says the work name is gone.
    if (recorded) SyncFolderOf(target);
    forget();
    errno = error;
    return error == 0;
}

bool OutputFiles::GiveTo(const std::string& path, const std::string& target, const struct stat* st, bool* partWay) {
    if (st == nullptr) {
        // Nothing there yet: the run's file takes the name, or a copy of it does;
        // its text on disk before, the target's folder after (a power cut leaves
        // no name holding less than the whole text).
        if (!SyncFile(path)) return false;
        Step();
        bool named = UnlessClosed([&] { return ::link(path.c_str(), target.c_str()); });
        if (!named && errno == EXDEV) return ReplaceWhole(path, target, nullptr, true);
        if (!named && AnotherName(errno)) named = UnlessClosed([&] { return ::rename(path.c_str(), target.c_str()); });
        if (named) SyncFolderOf(target);
        return named;
    }
    FileAttributes attributes;
    if (!ReadAttributes(target, attributes)) return false;
    // Other names of the file, or a mount point: the file keeps its inode.
    bool inPlace = st->st_nlink > 1 || OnAnotherMount(target, *st);
    if (!inPlace) {
        const int fd = OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        const bool given = GiveAttributes(fd, attributes);
        // The text and what it was given on disk before it takes the target's name.
        const bool synced = given && ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if ((given && !synced) || (!given && !AttributesRefused(error))) {
            errno = error;
            return false;
        }
        inPlace = !given;
    }
    // The run's file given a second name beside the target (recorded), which
    // then takes the target's: the run's name keeps the file until the link
    // takes that name back. Where the file system gives no second name, the
    // file itself moves.
    const auto takeName = [&] {
        const std::string work = WorkNameBeside(target);
        // The work name is to be a second name of the run's file: recorded as
        // that file before it is made.
        const std::optional<RunFile> made = RunFileAt(path, false);
        if (!UnlessClosed([&] { return record_.WorkMade(work, path, made) ? 0 : -1; })) return false;
        const auto forget = [&] {
            const int error = errno;
            std::lock_guard<std::mutex> lock(mutex_);
            record_.WorkGone(work);
            errno = error;
        };
        Step();
        if (!UnlessClosed([&] { return ::link(path.c_str(), work.c_str()); })) {
            const int error = errno;
            forget();
            if (!AnotherName(error) && error != EEXIST) {
                errno = error;
                return false;
            }
            Step();
            const bool moved = UnlessClosed([&] { return ::rename(path.c_str(), target.c_str()); });
            if (moved) SyncFolderOf(target);
            return moved;
        }
        Step();
        const bool moved = UnlessClosed([&] { return ::rename(work.c_str(), target.c_str()); });
        const int error = errno;
        if (!moved) ::unlink(work.c_str());
        // The target's new entry, or the work file's removal, on disk before
        // the record says the work name is gone.
        SyncFolderOf(target);
        errno = error;
        forget();
        return moved;
    };
    if (!inPlace) {
        if (takeName()) return true;
        if (errno == EXDEV) {
            if (ReplaceWhole(path, target, &attributes, true)) return true;
            if (!AttributesRefused(errno)) return false;
        } else if (errno != EBUSY) {
            return false;
        }
    }
    Step();
    return GiveInPlace(path, target, partWay);
}

bool OutputFiles::GiveInPlace(const std::string& path, const std::string& target, bool* partWay) {
    const std::optional<RunFile> file = RunFileAt(target, false);
    if (!file) return false;
    // What the file holds before the run's first byte, and the run's text.
    const std::optional<TextSum> before = SumOfFileAt(target);
    const std::optional<TextSum> given = SumOfFileAt(path);
    if (!UnlessClosed([&] { return record_.WritingInPlace(target, path, *file, before, given) ? 0 : -1; })) {
        return false;
    }
    Step();
    bool begun = false;
    const bool written = WriteInPlace(path, target, &begun, [this] { Step(); });
    const int error = errno;
    if (written || !begun) {
        // Whole again: the run's text synced, or its own text untouched.
        if (written) Step();
        if (const std::optional<RunFile> whole = RunFileAt(target, true)) {
            std::lock_guard<std::mutex> lock(mutex_);
            (void)record_.WrittenInPlace(target, path, *whole);
        }
    }
    if (partWay != nullptr) *partWay = !written && begun;
    errno = error;
    return written;
}

std::string OutputFiles::PutLinkBack(const std::string& path, const SetAside& aside) {
    // The link is made beside the name and takes its place in one step: the
    // name never stands empty, so a kill leaves there the run's file or the
    // link, and the record, which lists the link as aside until it is back,
    // tells the next run's start to put it back (which removes a link a kill
    // left beside the name first).
    const auto linkBack = [&]() -> std::string {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) return path + ": its link to " + aside.linkText + " was put back at once";
        }
        // Every change beside the name and at it only while no second signal
        // has come: its put-back makes the same link beside the name.
        const bool back = PutLinkOver(path, aside.linkText, [this] { Step(); },
                                      [this](const std::function<int()>& change) { return UnlessClosed(change); });
        if (!back) {
            return path + ": its link to " + aside.linkText + " could not be put back (" + std::strerror(errno) + ")";
        }
        // The link's entry on disk before the record says it is back.
        SyncFolderOf(path);
        std::lock_guard<std::mutex> lock(mutex_);
        record_.LinkBack(path);
        return {};
    };
    struct stat here {};
    if (::lstat(path.c_str(), &here) != 0) {
        // The run left nothing at the name: the file behind the link is as it was.
        return linkBack();
    }
    if (S_ISLNK(here.st_mode) && ReadLink(path) == aside.linkText) {
        // Still there: the move that was to take its place did not happen.
        std::lock_guard<std::mutex> lock(mutex_);
        record_.LinkBack(path);
        return {};
    }
    if (!S_ISREG(here.st_mode)) return path + ": not the run's file, its link to " + aside.linkText + " not put back";
    const std::string target = ChainEnd(LinkedPath(FolderOf(path), aside.linkText));
    // The file behind the link stays as it was; the run's text is kept beside the link.
    const auto keep = [&](const std::string& why, bool partWay = false) {
        const std::string kept = KeptNameBeside(path);
        // A text an earlier run kept there gives way to this run's, as the file
        // behind the link would have; the line says so.
        struct stat earlier {};
        const bool replaced = ::lstat(kept.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
        Step();
        (void)::unlink(kept.c_str());
        if (!UnlessClosed([&] {
                return ::link(path.c_str(), kept.c_str()) == 0 || ::rename(path.c_str(), kept.c_str()) == 0 ? 0 : -1;
            })) {
            return path + ": kept as the run wrote it, not given to " + target + ", which its link leads to (" + why +
                   "; " + std::strerror(errno) + ")";
        }
        std::string problem = path + ": not given to " + target + ", which its link leads to (" + why + "): " +
                              (partWay ? "that file was written part-way, in place, and holds neither its own text "
                                         "nor the run's"
                                       : "that file is as it was") +
                              ", the link is put back, and the run's text is kept as " + kept +
                              (replaced ? " (in place of the text an earlier run kept there)" : "");
        if (std::string link = linkBack(); !link.empty()) problem += "; " + link;
        return problem;
    };
    struct stat st {};
    Standing standing = Standing::Nothing;
    if (::stat(target.c_str(), &st) == 0) {
        standing = StandingOf(st);
    } else if (errno != ENOENT) {
        return keep(std::strerror(errno));
    }
    bool given = false;
    bool partWay = false;
    switch (standing) {
        case Standing::Nothing: given = GiveTo(path, target, nullptr); break;
        case Standing::File:
            if (IsInput(st)) return keep("one of the run's input networks");
            if (ProtectedFrom(st)) return keep("protected from writing");
            given = GiveTo(path, target, &st, &partWay);
            break;
        case Standing::CharDevice: {
            const int in = OpenRetrying(path, O_RDONLY | O_CLOEXEC);
            const int out = in < 0 ? -1 : OpenRetrying(target, O_WRONLY | O_CLOEXEC);
            given = out >= 0 && CopyAll(in, out) == 0;
            if (in >= 0) ::close(in);
            if (out >= 0) ::close(out);
            break;
        }
        default: return keep(std::string("it is ") + StandingWord(standing));
    }
    if (!given) {
        return keep(errno == EOPNOTSUPP ? "its file system cannot reserve the room for the text"
                                        : std::string(std::strerror(errno)),
                    partWay);
    }
    return linkBack();
}

void OutputFiles::BeginRun(const std::optional<std::string>& recordFolder) {
    if (recordFolder) {
        BeginRun(HeldFolders{{"reports", *recordFolder}});
        return;
    }
    for (const std::string& problem : EndRun()) (void)problem;  // a run that never ended
    std::lock_guard<std::mutex> lock(mutex_);
    inRun_ = true;
}

void OutputFiles::BeginRun(const HeldFolders& held) {
    for (const std::string& problem : EndRun()) (void)problem;  // a run that never ended
    std::lock_guard<std::mutex> lock(mutex_);
    inRun_ = true;
    record_.Place(held);
}

std::vector<std::string> OutputFiles::EndRun() {
    std::vector<std::pair<std::string, SetAside>> links;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inRun_ = false;
        links.assign(setAside_.begin(), setAside_.end());
    }
    std::vector<std::string> problems;
    for (const auto& [path, aside] : links) {
        if (std::string problem = PutLinkBack(path, aside); !problem.empty()) problems.push_back(std::move(problem));
        std::lock_guard<std::mutex> lock(mutex_);
        setAside_.erase(path);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept on disk while a link is still aside, for the next run's start.
    record_.Close();
    openAtSetAside_.clear();
    stood_.clear();
    spelt_.clear();
    return problems;
}

void OutputFiles::PutLinksBackAtOnce() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    bool all = true;
    std::set<std::string> changed;  // the folders of the links put back and the work files removed
    for (const auto& [path, aside] : setAside_) {
        // As the next run's start decides: over nothing or the run's own file
        // as the record lists it, never over a file of anyone else's nor
        // anything but a regular file (left as it is, and in the record for the
        // next run's start to say). Without a record, any regular file there is
        // the run's.
        const LeftLink* recorded = record_.LinkAt(path);
        struct stat st {};
        switch (LookAtLinkName(path, recorded != nullptr ? *recorded : LeftLink{aside.linkText, {}, std::nullopt},
                               !record_.Placed(), st)) {
            case AtLinkName::Back: continue;
            case AtLinkName::AnotherFile:
            case AtLinkName::Other: all = false; continue;
            case AtLinkName::Nothing:
            case AtLinkName::RunsFile: break;
        }
        // Over the run's file in one step, as at the run's end: a kill leaves the
        // name the run's file or the link, never nothing. The run makes no file
        // at the name afterwards: an open of a name it saw empty refuses a link.
        if (PutLinkOver(path, aside.linkText, putBackStep_)) {
            changed.insert(FolderOf(path));
        } else {
            all = false;
        }
    }
    // Each work file the run made, as it made it: never a file that stood at
    // the name before the run could make its own there.
    for (const auto& [work, made] : record_.Works()) {
        if (RunsWorkFileAt(work, made, false) && ::unlink(work.c_str()) == 0) changed.insert(FolderOf(work));
    }
    // With every link back, nothing is left for the next run but a file behind
    // a link whose write in place is under way, which the program may end in
    // the middle of: the links and the removals on disk before the record
    // goes, or keeps that file's entry alone for the next run's start.
    if (!all) return;
    for (const std::string& folder : changed) SyncFolderOf(folder);
    record_.Forget();
}

void OutputFiles::RememberStood(const std::string& path) {
    const std::string key = LowerAscii(path);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!inRun_ || stood_.count(key) > 0) return;
    }
    FileAttributes attributes;
    if (!ReadAttributes(path, attributes)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    stood_.emplace(key, std::move(attributes));
}

const FileAttributes* OutputFiles::Stood(const std::string& path, FileAttributes& attributes) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = stood_.find(LowerAscii(path));
    if (it == stood_.end()) return nullptr;
    attributes = it->second;
    return &attributes;
}

void OutputFiles::GiveStood(const std::string& path, int fd) {
    FileAttributes attributes;
    if (Stood(path, attributes) == nullptr) return;
    const int error = errno;
    (void)GiveAttributes(fd, attributes);  // as far as the run's user may
    errno = error;
}

}  // namespace kez
