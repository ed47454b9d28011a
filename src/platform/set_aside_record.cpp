#include "platform/set_aside_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file_identity.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "platform/output_files.h"

namespace kez {

using namespace door;  // NOLINT(google-build-using-namespace): the door's own steps

namespace {

// One entry a line: its kind, a tab, the word of the folder its name lies in, a
// tab and the name relative to that folder (or, for a name in none of the run's
// folders, the whole path alone, beginning with the separator), and for a link a
// tab and its text; a backslash, tab or line end inside a name or text is
// escaped.
constexpr std::string_view kLink = "link";
constexpr std::string_view kBack = "back";
constexpr std::string_view kWork = "work";
constexpr std::string_view kGone = "gone";

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

std::string Line(std::string_view kind, const RecordedName& name, const std::string& text) {
    std::string line(kind);
    line += '\t';
    if (!name.folder.empty()) {
        line += Escaped(name.folder);
        line += '\t';
    }
    line += Escaped(name.name);
    if (kind == kLink) {
        line += '\t';
        line += Escaped(text);
    }
    line += '\n';
    return line;
}

// The folder's entry for a file made or removed in it is on disk.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string RecordFile(const std::string& folder) {
    return NormaliseFolder(folder) + std::string(SetAsideRecord::kName);
}

// Where the record is written anew before it takes its name.
std::string NewRecordFile(const std::string& folder) { return RecordFile(folder) + ".new"; }

// `path` from the folder the process is in, when it is not whole.
std::string Whole(const std::string& path) {
    if (!path.empty() && path.front() == kPathSeparator) return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    return NormaliseFolder(here) + path;
}

std::string WholeFolder(const std::string& folder) { return NormaliseFolder(Whole(folder)); }

// The folder as the system finds it, links and parents' names ("..") followed;
// whole as given when it cannot be found.
std::string Resolved(const std::string& folder) {
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr) return WholeFolder(folder);
    std::string resolved = NormaliseFolder(real);
    std::free(real);
    return resolved;
}

// A name with its folder as the system finds it.
std::string ResolvedPath(const std::string& path) {
    const std::string folder = FolderOf(path);
    return Resolved(folder) + path.substr(folder.size());
}

HeldFolders ResolvedFolders(const HeldFolders& held) {
    HeldFolders resolved;
    for (const HeldFolder& folder : held) resolved.push_back({folder.word, Resolved(folder.path)});
    return resolved;
}

HeldFolders WholeFolders(const HeldFolders& held) {
    HeldFolders whole;
    for (const HeldFolder& folder : held) whole.push_back({folder.word, WholeFolder(folder.path)});
    return whole;
}

// The folder the record lies in.
std::string RecordFolder(const HeldFolders& held) { return held.empty() ? std::string() : held.front().path; }

// The name of `path` relative to `folder` when it lies in it: below it, never
// through a parent's name ("..").
std::optional<std::string> Within(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) {
        return std::nullopt;
    }
    std::string rest = path.substr(folder.size());
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(kPathSeparator, at);
        if (end == std::string::npos) end = rest.size();
        const std::string_view part = std::string_view(rest).substr(at, end - at);
        if (part.empty() || part == "..") return std::nullopt;
        at = end + 1;
    }
    return rest;
}

// `path` (whole) as the record names it with the folders of `held` (whole):
// both as the system finds them (ResolvedPath, ResolvedFolders), so that a
// name reached through a link or a parent's name ("Reports/../keep/") is named
// in the folder it lies in.
RecordedName NameIn(const HeldFolders& held, const std::string& path) {
    RecordedName best{{}, path};
    std::size_t longest = 0;
    for (const auto& [word, folder] : held) {
        if (folder.size() <= longest) continue;
        if (std::optional<std::string> rest = Within(path, folder)) {
            best = RecordedName{word, std::move(*rest)};
            longest = folder.size();
        }
    }
    return best;
}

// The folders of a run at its start: as the run names them (whole), and as the
// system finds them.
struct FoldersNow {
    HeldFolders named;
    HeldFolders resolved;
};

// Where a recorded name stands now in the run's folders: none when it lies in
// none of them.
std::optional<std::string> WhereNow(const FoldersNow& held, const RecordedName& name) {
    if (name.folder.empty()) {
        // A whole path, of a name outside the run's folders or of an earlier
        // release's record: only where it lies in one of them now.
        if (NameIn(held.resolved, ResolvedPath(name.name)).folder.empty()) return std::nullopt;
        return name.name;
    }
    for (const auto& [word, folder] : held.named) {
        if (word == name.folder) {
            if (folder.empty() || !Within(folder + name.name, folder)) return std::nullopt;
            return folder + name.name;
        }
    }
    return std::nullopt;
}

// The record opened as `flags` say: never through a link, never waiting (a pipe
// at its name), and only when a regular file stands there; -1 otherwise.
int OpenRecord(const std::string& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string ReadLinkText(const std::string& path) {
    std::string text(4096, '\0');
    const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) return {};
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// What stands at a name, for a line that says why a link is not put back.
std::string WhatStands(const struct stat& st, const std::string& path) {
    if (S_ISLNK(st.st_mode)) return "another link stands at its name (to " + ReadLinkText(path) + ")";
    return std::string(StandingWord(StandingOf(st))) + " stands at its name";
}

// Whether the work file at the whole path `work` (outside the run's folders) is
// the one beside the file a link the record names leads to from where that link
// stands now: a copy of the project whose links lead elsewhere leaves it alone.
bool BesideANamedLink(const FoldersNow& held, const LeftAside& left, const std::string& work) {
    const std::optional<FileIdentity> folder = IdentityOf(FolderOf(work));
    if (!folder) return false;
    const std::string own = work.substr(FolderOf(work).size());
    for (const auto& [name, text] : left.named) {
        const std::optional<std::string> path = WhereNow(held, name);
        if (!path) continue;
        const std::string beside = WorkNameBeside(ChainEnd(LinkedPath(FolderOf(*path), text)));
        if (beside.substr(FolderOf(beside).size()) == own && IdentityOf(FolderOf(beside)) == folder) return true;
    }
    return false;
}

}  // namespace

std::string LinkNameBeside(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder + "." + path.substr(folder.size()) + ".link";
}

bool PutLinkOver(const std::string& path, const std::string& text, const std::function<void()>& step,
                 const std::function<bool(const std::function<int()>& change)>& guarded) {
    const auto made = [&](const std::function<int()>& change) { return guarded ? guarded(change) : change() == 0; };
    const std::string beside = LinkNameBeside(path);
    if (step) step();
    (void)made([&] { return ::unlink(beside.c_str()); });  // one a killed run left
    if (!made([&] { return ::symlink(text.c_str(), beside.c_str()); })) return false;
    if (step) step();
    if (made([&] { return ::rename(beside.c_str(), path.c_str()); })) return true;
    const int error = errno;
    (void)made([&] { return ::unlink(beside.c_str()); });
    errno = error;
    return false;
}

SetAsideRecord::~SetAsideRecord() {
    if (fd_ >= 0) ::close(fd_);
}

void SetAsideRecord::Place(const HeldFolders& held) {
    Close();
    folder_ = NormaliseFolder(RecordFolder(held));
    file_ = RecordFile(folder_);
    held_ = ResolvedFolders(held);
    struct stat st {};
    earlier_ = ::lstat(file_.c_str(), &st) == 0;
    placed_ = true;
}

bool SetAsideRecord::Append(std::string_view kind, const std::string& path, const std::string& text) {
    if (!placed_) return true;
    std::string line = Line(kind, NameIn(held_, ResolvedPath(Whole(path))), text);
    if (fd_ < 0) {
        fd_ = OpenRecord(file_, O_RDWR | O_CREAT | O_APPEND);
        if (fd_ < 0) return false;
        // A line a kill cut short was never acted on: it goes, so that the
        // line added does not complete it.
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
            std::string held(static_cast<std::size_t>(st.st_size), '\0');
            const ssize_t got = ::pread(fd_, held.data(), held.size(), 0);
            const std::size_t whole = got > 0 ? held.rfind('\n', static_cast<std::size_t>(got) - 1) : std::string::npos;
            const off_t keep = whole == std::string::npos ? 0 : static_cast<off_t>(whole + 1);
            if (got == st.st_size && keep < st.st_size && ::ftruncate(fd_, keep) != 0) return false;
        }
        SyncFolder(folder_);
    }
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = ::write(fd_, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return ::fdatasync(fd_) == 0;
}

bool SetAsideRecord::LinkAside(const std::string& path, const std::string& text) {
    if (!Append(kLink, path, text)) return false;
    links_[path] = text;
    return true;
}

void SetAsideRecord::LinkBack(const std::string& path) {
    if (links_.erase(path) > 0) (void)Append(kBack, path, {});
}

bool SetAsideRecord::WorkMade(const std::string& path) {
    if (!Append(kWork, path, {})) return false;
    works_.insert(path);
    return true;
}

void SetAsideRecord::WorkGone(const std::string& path) {
    if (works_.erase(path) > 0) (void)Append(kGone, path, {});
}

void SetAsideRecord::Forget() {
    links_.clear();
    works_.clear();
    if (fd_ < 0 && placed_ && !earlier_ && ::unlink(file_.c_str()) == 0) SyncFolder(folder_);
    Close();
}

void SetAsideRecord::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (links_.empty() && works_.empty() && !earlier_ && ::unlink(file_.c_str()) == 0) SyncFolder(folder_);
    }
    links_.clear();
    works_.clear();
    placed_ = false;
    earlier_ = false;
}

LeftAside ReadSetAsideRecord(const std::string& folder) {
    LeftAside left;
    const std::string file = RecordFile(folder);
    const int fd = OpenRecord(file, O_RDONLY);
    if (fd < 0) return left;
    left.found = true;
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // A line cut by the kill (no line end) was never acted on.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string> fields;
        const std::string_view line = std::string_view(text).substr(at, end - at);
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(Unescaped(line.substr(from, tab == std::string_view::npos ? tab : tab - from)));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        if (fields.size() < 2) continue;
        // A whole path stands alone (a name outside the run's folders, or an
        // earlier release's entry); a folder's word comes before its name.
        const bool whole = !fields[1].empty() && fields[1].front() == kPathSeparator;
        const std::size_t named = whole ? 1 : 2;
        if (fields.size() <= named || (!whole && fields[1].empty())) continue;
        const RecordedName name{whole ? std::string() : fields[1], fields[named]};
        const std::string_view kind = fields[0];
        if (kind == kLink && fields.size() == named + 2) {
            left.links[name] = fields[named + 1];
            left.named[name] = fields[named + 1];
        } else if (kind == kBack && fields.size() == named + 1) {
            left.links.erase(name);
        } else if (kind == kWork && fields.size() == named + 1) {
            left.works.insert(name);
        } else if (kind == kGone && fields.size() == named + 1) {
            left.works.erase(name);
        }
    }
    return left;
}

PutBackReport PutBackWhatARunLeft(const HeldFolders& given, const std::function<void()>& step) {
    PutBackReport report;
    const std::string folder = RecordFolder(given);
    const LeftAside left = ReadSetAsideRecord(folder);
    if (!left.found) return report;
    const HeldFolders named = WholeFolders(given);
    const FoldersNow held{named, ResolvedFolders(named)};
    const std::string record = RecordFile(folder);
    std::string kept;                // the lines the record keeps
    std::set<std::string> changed;  // the folders of the links put back and the work files removed
    const auto keep = [&](std::string_view kind, const RecordedName& name, const std::string& text,
                          const std::string& said) {
        kept += Line(kind, name, text);
        report.lines.push_back(said + "; the record " + record + " keeps it for the next run.");
        report.notPutBack.push_back(said + "; the record " + record + " keeps it for the next run");
    };
    for (const auto& [name, text] : left.links) {
        const std::optional<std::string> where = WhereNow(held, name);
        const std::string shown = where ? *where : name.name;
        const std::string link = "The link " + shown + " to " + text + " that a killed run set aside";
        if (!where) {
            keep(kLink, name, text, link + " is not put back: its name lies outside the folders this run holds");
            continue;
        }
        const std::string& path = *where;
        struct stat st {};
        const bool there = ::lstat(path.c_str(), &st) == 0;
        if (there && S_ISLNK(st.st_mode) && ReadLinkText(path) == text) continue;  // back before the kill
        if (there && !S_ISREG(st.st_mode)) {
            keep(kLink, name, text, link + " is not put back: " + WhatStands(st, path));
            continue;
        }
        // The killed run's own file at the name goes (the file behind the link
        // was never written through it); the link takes its place in one step.
        if (!PutLinkOver(path, text, step)) {
            keep(kLink, name, text, link + " could not be put back (" + std::strerror(errno) + ")");
            continue;
        }
        changed.insert(FolderOf(path));
        report.lines.push_back(link + " is put back.");
    }
    for (const RecordedName& name : left.works) {
        std::optional<std::string> where = WhereNow(held, name);
        const std::string& path = where ? *where : name.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (!where && !BesideANamedLink(held, left, path)) {
            keep(kWork, name, {},
                 "The work file " + path + " that a killed run left is not removed: it lies outside the folders this " +
                     "run holds, beside no file a link of the record leads to");
            continue;
        }
        if (step) step();
        if (::unlink(path.c_str()) == 0) {
            changed.insert(FolderOf(path));
            report.lines.push_back("The work file " + path + " that a killed run left is removed.");
        } else {
            keep(kWork, name, {},
                 "The work file " + path + " that a killed run left could not be removed (" + std::strerror(errno) +
                     ")");
        }
    }
    // The links put back and the work files removed on disk before the record
    // no longer lists them. What stays is written anew beside the record and
    // takes its place; with nothing left the record goes.
    for (const std::string& changedFolder : changed) SyncFolder(changedFolder);
    const std::string fresh = NewRecordFile(folder);
    if (step) step();
    (void)::unlink(fresh.c_str());  // one a killed start left
    if (kept.empty()) {
        if (::unlink(record.c_str()) == 0) SyncFolder(NormaliseFolder(folder));
        return report;
    }
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (fd >= 0 && done < kept.size()) {
        const ssize_t put = ::write(fd, kept.data() + done, kept.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    const bool whole = fd >= 0 && done == kept.size() && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    // Not written whole: the record stays as it was, and the next start does
    // again what this one did.
    if (whole && ::rename(fresh.c_str(), record.c_str()) == 0) {
        SyncFolder(NormaliseFolder(folder));
    } else {
        (void)::unlink(fresh.c_str());
    }
    return report;
}

}  // namespace kez
