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

#include "platform/file_steps.h"
#include "platform/files.h"

namespace kez {

namespace {

constexpr std::string_view kWorkStart = ".";
constexpr std::string_view kWorkEnd = ".part";

FileIdentity IdentityOfStat(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

using namespace door;  // NOLINT(google-build-using-namespace): the door's own steps

namespace {

// -1 with `error`: what an open refused returns.
int Refused(int error) {
    errno = error;
    return -1;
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

std::string KeptNameBeside(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, at) + "." + path.substr(at) + ".kept";
}

bool IsReplacementWorkName(std::string_view name) {
    return name.size() > kWorkStart.size() + kWorkEnd.size() && name.starts_with(kWorkStart) &&
           name.ends_with(kWorkEnd);
}

std::string_view ReplacedByWorkName(std::string_view name) {
    if (!IsReplacementWorkName(name)) return {};
    return name.substr(kWorkStart.size(), name.size() - kWorkStart.size() - kWorkEnd.size());
}

void OutputFiles::Record(const OutputName& name, unsigned what) {
    std::lock_guard<std::mutex> lock(mutex_);
    touched_[name.path] |= what;
    if (inRun_) {
        const bool stands = name.link || name.at != Standing::Nothing;
        spelt_.try_emplace(LowerAscii(name.path), stands ? name.path : std::string());
    }
}

std::string OutputFiles::SpeltBefore(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = spelt_.find(LowerAscii(path));
    if (it == spelt_.end()) return {};
    // Only the name's own spelling: a folder of another spelling is another folder.
    const std::size_t slash = path.find_last_of(kPathSeparator);
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return it->second.compare(0, at, path, 0, at) == 0 ? it->second : std::string();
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
    const bool asGiven = exactly || IsReplacementWorkName(own);
    name.path = asGiven ? path : files_.Resolve(path);
    name.work = WorkNameBeside(name.path);
    name.file = name.path;
    struct stat st {};
    if (::lstat(name.path.c_str(), &st) != 0) {
        // Nothing stands: a name the run removed or moved away is made again in
        // the spelling the planner gave it.
        if (!asGiven) {
            if (std::string spelt = SpeltBefore(name.path); !spelt.empty()) {
                name.path = std::move(spelt);
                name.work = WorkNameBeside(name.path);
                name.file = name.path;
            }
        }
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

bool OutputFiles::MakeOwn(const OutputName& name, bool keep) {
    // Made anew under the name, from what the shared file holds when `keep`; the
    // other names keep the file.
    FileAttributes attributes;
    const bool known = ReadAttributes(name.file, attributes);
    int in = -1;
    if (keep) {
        in = OpenRetrying(name.file, O_RDONLY | O_CLOEXEC);
        if (in < 0) return false;
    }
    Step();
    // Never a link a second signal put back at the name meanwhile.
    if (!UnlessClosed([&] { return ::unlink(name.file.c_str()) == 0 || errno == ENOENT ? 0 : -1; })) {
        if (in >= 0) CloseQuietly(in);
        return false;
    }
    const int out = SetAsideAt(name.file)
                        ? MakeRunFile(name.file, O_WRONLY | O_CLOEXEC, 0600)
                        : OpenRetrying(name.file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        if (in >= 0) CloseQuietly(in);
        return false;
    }
    int error = in >= 0 ? CopyAll(in, out) : 0;
    KeepAttributes(out, name, known ? &attributes : nullptr);
    if (in >= 0) ::close(in);
    if (::close(out) != 0 && error == 0 && errno != EINTR) error = errno;
    errno = error;
    return error == 0;
}

int OutputFiles::OpenAfresh(const OutputName& name, Overwrite how, bool readBack, bool& cut) {
    const int flags = (readBack ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    cut = true;
    switch (name.at) {
        case Standing::Nothing: {
            // Never through a link put back meanwhile (a second signal's). A
            // work file of a run's replacement is in the record before it is
            // made, made only where nothing stands.
            int fd = -1;
            if (SetAsideAt(name.file)) {
                fd = MakeRunFile(name.file, flags, 0666);
            } else if (RecordsWorkAt(name.file)) {
                std::string work = name.file;
                fd = MakeWorkFile(work, {}, flags & (O_WRONLY | O_RDWR), 0666, true, false, true);
            } else {
                fd = OpenRetrying(name.file, flags | O_CREAT | O_TRUNC | O_NOFOLLOW);
            }
            if (fd >= 0) GiveStood(name.file, fd);
            return fd;
        }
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
    // At a work name of a run's replacement only the work file the run made
    // there: anything else is another's.
    if (RecordsWorkAt(name.file) && !RecordedWorkAt(name.file)) {
        errno = EEXIST;
        return -1;
    }
    // A file with other hard links is never written through; one no one could
    // tell from a new file is made anew, which costs the file system less than
    // emptying it. Otherwise it is emptied, or written over, in place. The file
    // is opened only as the regular file it was seen to be: a link a second
    // signal put back at the name meanwhile is never opened through.
    if (name.shared || (how == Overwrite::Afresh && name.anewUnseen)) {
        FileAttributes attributes;
        const bool known = name.shared && ReadAttributes(name.file, attributes);
        Step();
        // Never a link a second signal put back at the name meanwhile.
        if (UnlessClosed([&] { return ::unlink(name.file.c_str()) == 0 || errno == ENOENT ? 0 : -1; })) {
            const int fd = SetAsideAt(name.file)
                               ? MakeRunFile(name.file, flags, 0600)
                               : OpenRetrying(name.file, flags | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
            if (fd < 0) return -1;
            KeepAttributes(fd, name, known ? &attributes : nullptr);
            return fd;
        }
        if (errno == EINTR) return -1;
        // A name that cannot be removed: a file with other names is never written
        // through; any other is emptied in place after all.
        if (name.shared) return -1;
    }
    if (!RecordWrittenInPlace(name.file)) return -1;
    return OpenRetrying(name.file, flags | O_NOFOLLOW | (how == Overwrite::Afresh ? O_TRUNC : 0));
}

int OutputFiles::OpenToWriteOver(const std::string& path, Overwrite how, bool& cut, bool readBack, Keep keep) {
    cut = false;
    Step();
    OutputName name = Look(path, how == Overwrite::Afresh && keep == Keep::Name);
    Record(name, how == Overwrite::Afresh ? kWritten : kInPlace);
    if (name.link && keep == Keep::Name && InRun() && (name.at == Standing::File || name.at == Standing::Nothing)) {
        if (name.input) {
            errno = EPERM;
            return -1;
        }
        if (!PutAside(name, false)) return -1;
        name = Look(path);
        // A link again: a second signal put it back meanwhile.
        if (name.link) return Refused(EINTR);
    }
    return Opened(name.file, OpenAfresh(name, how, readBack, cut));
}

int OutputFiles::OpenToAppend(const std::string& path, Keep keep) {
    Step();
    OutputName name = Look(path);
    Record(name, kAppended);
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
        // A link again: a second signal put it back meanwhile.
        if (name.link) return Refused(EINTR);
    }
    switch (name.at) {
        case Standing::Nothing: {
            const int fd = SetAsideAt(name.file)
                               ? MakeRunFile(name.file, O_WRONLY | O_APPEND | O_CLOEXEC, 0666)
                               : OpenRetrying(name.file, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) GiveStood(name.file, fd);
            return Opened(name.file, fd);
        }
        case Standing::CharDevice: return OpenRetrying(name.file, O_WRONLY | O_APPEND | O_CLOEXEC);
        case Standing::File: break;
        default: errno = RefusalError(name.at); return -1;
    }
    if (name.isProtected) {
        errno = EACCES;
        return -1;
    }
    if (name.shared && !MakeOwn(name, true)) return -1;
    if (!RecordWrittenInPlace(name.file)) return -1;
    return Opened(name.file, OpenRetrying(name.file, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
}

int OutputFiles::OpenToUpdate(const std::string& path) {
    Step();
    OutputName name = Look(path);
    Record(name, kUpdated);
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
        // A link again: a second signal put it back meanwhile.
        if (name.link) return Refused(EINTR);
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
    if (!RecordWrittenInPlace(name.file)) return -1;
    return Opened(name.file, OpenRetrying(name.file, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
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
    Step();
    const OutputName name = Look(path);
    Record(name, kRemoved);
    bool gone = false;
    if (name.link && link == Link::SetAside && InRun() &&
        (name.at == Standing::File || name.at == Standing::Nothing)) {
        // The name goes; its link comes back at the run's end with what the name
        // holds then (nothing: the file behind it is left as it was).
        gone = PutAside(name, false);
    } else if (name.link) {
        // The link itself, whatever it leads to; never once a second signal has
        // put the links back (the run going on until the program ends would
        // take a planner's link away for good).
        gone = UnlessClosed([&] { return ::unlink(name.path.c_str()) == 0 || errno == ENOENT ? 0 : -1; });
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
    } else if (RecordsWorkAt(name.path) && !RecordedWorkAt(name.path)) {
        // At a work name of a run's replacement only the work file the run made there.
        errno = EEXIST;
        return false;
    } else {
        // A file made again later in the run keeps what this one had.
        RememberStood(name.path);
        Step();
        // Never a link a second signal put back at the name meanwhile.
        gone = UnlessClosed([&] { return ::unlink(name.path.c_str()) == 0 || errno == ENOENT ? 0 : -1; });
        if (gone) WorkGoneAt(name.path);
    }
    return gone;
}

bool OutputFiles::RemoveMoved(const std::string& path) {
    Step();
    return UnlessClosed([&] { return ::unlink(path.c_str()); });
}

bool OutputFiles::Rename(const std::string& from, const std::string& to) {
    Step();
    OutputName source = Look(from);
    OutputName target = Look(to);
    Record(source, kRenamedFrom);
    Record(target, kRenamedTo);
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
                if (!PutLinkBack(path, aside).empty() && moved) moved = false;
            }
        }
        // A work file of the run's that took its target's name.
        if (moved) WorkGoneAt(source.path);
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
        if (source.link) {
            errno = EINTR;  // put back by a second signal meanwhile
            return finish(false);
        }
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
        // Recorded, and left standing: the move takes its place in one step, so
        // the name is never empty (a kill leaves the link or the moved file).
        Step();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                errno = EINTR;
                return finish(false);
            }
            if (!record_.LinkAside(target.path, target.linkText)) return finish(false);
            setAside_.emplace(target.path, SetAside{target.linkText, std::nullopt});
        }
        putAside.push_back(target.path);
        target.link = false;
        target.at = Standing::Nothing;
        target.file = target.path;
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
            return finish(error == 0 && RemoveMoved(source.path));
        }
        default: errno = RefusalError(target.at); return finish(false);
    }
    // What stood at the target (in a run, what stood at its name before) keeps its
    // attributes: the file moved there is given them first. Where it cannot be
    // (an owner, group or attribute the run's user may not give), or the target
    // is a mount point, the moved text is written into the target in place.
    FileAttributes attributes;
    const FileAttributes* keep = nullptr;
    if (target.at == Standing::File) {
        if (!ReadAttributes(target.file, attributes)) return finish(false);
        keep = &attributes;
    } else {
        keep = Stood(target.path, attributes);
    }
    RememberStood(source.path);
    const bool over = target.at == Standing::File;
    bool inPlace = over && OnAnotherMount(target.file, target.st);
    if (keep != nullptr && !inPlace) {
        // The run's file as it was seen, never a link a second signal put back
        // at its name meanwhile (the file behind it keeps its attributes).
        const int fd = OpenRetrying(source.path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool given = fd >= 0 && GiveAttributes(fd, *keep);
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (!given && over) {
            if (!AttributesRefused(error)) {
                errno = error;
                return finish(false);
            }
            inPlace = true;
        }
    }
    bool moved = false;
    if (!inPlace) {
        // The file that takes a set-aside name is in the record before it does.
        if (!RecordRunFile(target.path, RunFileAt(source.path, true))) return finish(false);
        Step();
        // Never a link a second signal put back meanwhile.
        moved = UnlessClosed([&] { return ::rename(source.path.c_str(), target.path.c_str()); });
        if (!moved && errno == EXDEV) {
            // Copied beside the target on its file system, and moved there in one step.
            moved = ReplaceWhole(source.path, target.path, keep, false);
            if (!moved && !over && keep != nullptr && AttributesRefused(errno)) {
                moved = ReplaceWhole(source.path, target.path, nullptr, false);
            }
            if (!moved && over && AttributesRefused(errno)) inPlace = true;
            if (moved) (void)RemoveMoved(source.path);
        } else if (!moved && errno == EBUSY && over) {
            inPlace = true;
        }
    }
    if (inPlace) {
        if (!RecordWrittenInPlace(target.file)) return finish(false);
        Step();
        moved = WriteInPlace(source.path, target.file) && RemoveMoved(source.path);
    }
    return finish(moved);
}

}  // namespace kez
