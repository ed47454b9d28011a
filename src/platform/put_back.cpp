// What a run's start does with the records of set-aside links that a killed run
// left (set_aside_record.h): each record's links put back, its work files
// removed and its files written in place named, each by a step of its own, and
// what none of them could act on kept for the next run. What a put-back decides
// at a link's name and at a work file's is decided here for the second
// signal's put-back too (PutLinksBackAtOnce, output_links.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/set_aside_lines.h"
#include "platform/set_aside_record.h"
#include "platform/text_sum.h"

namespace kez {

using namespace door;       // NOLINT(google-build-using-namespace): the door's own steps
using namespace set_aside;  // NOLINT(google-build-using-namespace): the record's own lines

namespace {

// What stands at a name, for a line that says why a link is not put back.
std::string WhatStands(const struct stat& st, const std::string& path) {
    if (S_ISLNK(st.st_mode)) return "another link stands at its name (to " + ReadLinkText(path) + ")";
    return std::string(StandingWord(StandingOf(st))) + " stands at its name";
}

// One record read at a run's start, and the folders of the run: as the run
// names them (whole), and as the system finds them.
struct RecordAt {
    const HeldFolders& named;
    const HeldFolders& resolved;
    std::size_t own;    // the folder the record lies in
    bool inTheProject;  // that folder is the project folder or lies in it
};

// Where a recorded name stands now: none when it lies in none of the run's
// folders, or (`foreign`) where the record may be another project's.
struct NameNow {
    std::optional<std::string> path;
    bool foreign = false;
};

NameNow WhereNow(const RecordAt& at, const RecordedName& name) {
    const std::string& own = at.named[at.own].path;
    if (name.folder == kHere) {
        if (!Within(own + name.name, own)) return {};
        return {own + name.name};
    }
    if (name.folder.empty()) {
        // A whole path, of a name outside the run's folders or of an earlier
        // version's record: only where it lies in one of them now.
        std::vector<std::string> folders;
        for (const HeldFolder& folder : at.resolved) folders.push_back(folder.path);
        std::string rest;
        if (!FolderHolding(folders, ResolvedPath(name.name), rest)) return {};
        return {name.name};
    }
    // An earlier version's word: the folder the record lies in by any of its
    // words; another folder only where the record goes with the project (it lies
    // in the project's folder), never from a reports folder two projects may share.
    for (std::size_t i = 0; i < at.named.size(); ++i) {
        if (at.named[i].word != name.folder) continue;
        const bool here = at.resolved[i].path == at.resolved[at.own].path;
        if (!here && !at.inTheProject) return {std::nullopt, true};
        const std::string& folder = at.named[i].path;
        if (folder.empty() || !Within(folder + name.name, folder)) return {};
        return {folder + name.name};
    }
    return {};
}

// The name as the lines of the History give it where it stands nowhere now.
std::string Shown(const RecordedName& name) {
    if (name.folder.empty() || name.folder == kHere) return name.name;
    return "the " + name.folder + " folder's " + name.name;
}

// Whether the work file at the whole path `work` (outside the run's folders) is
// the one beside the file a link the record names leads to from where that link
// stands now (its work name, or a name of the run's own beside it): a copy of
// the project whose links lead elsewhere leaves it alone.
bool BesideANamedLink(const RecordAt& at, const LeftAside& left, const std::string& work) {
    const std::optional<FileIdentity> folder = IdentityOf(FolderOf(work));
    if (!folder) return false;
    const std::string own = work.substr(FolderOf(work).size());
    for (const auto& [name, text] : left.named) {
        const std::optional<std::string> path = WhereNow(at, name).path;
        if (!path) continue;
        const std::string behind = ChainEnd(LinkedPath(FolderOf(*path), text));
        const std::string beside = WorkNameBeside(behind);
        const bool ofIt = beside.substr(FolderOf(beside).size()) == own ||
                          IsOwnName(own, behind.substr(FolderOf(behind).size()));
        if (ofIt && IdentityOf(FolderOf(beside)) == folder) return true;
    }
    return false;
}

// Whether `path` has the form of the names the run makes its work files at
// beside a link or the file it leads to: "." + a name + ".part" or ".new".
bool OfAWorkFilesForm(const std::string& path) {
    const std::string own = path.substr(FolderOf(path).size());
    return IsReplacementWorkName(own) || (own.size() > 5 && own.front() == '.' && own.ends_with(".new"));
}

// Where the file a record lists as written in place stands now: its name in the
// record's folder, or its whole path (a file outside the run's folders).
std::optional<std::string> InPlaceNow(const RecordAt& at, const RecordedName& name) {
    if (name.folder.empty()) return name.name;
    return WhereNow(at, name).path;
}

const char* const kForeign = "the record lies in a reports folder outside this project's folder, and names the "
                             "folder by a word of an earlier version, which may mean another project's";

// The start's work on the record of the folder `at.own`: its links, its work
// files and its files written in place, then the record written anew with
// what stays of it (or removed, when nothing does).
class RecordPutBack {
public:
    RecordPutBack(const RecordAt& at, const LeftAside& left, PutBackReport& report,
                  const std::function<void()>& step)
        : at_(at), left_(left), report_(report), step_(step), folder_(at.named[at.own].path),
          record_(RecordFile(folder_)) {}

    void PutBackLinks();
    void RemoveWorkFiles();
    void NameFilesWrittenInPlace();
    void KeepWhatStays();

private:

    // `lines` kept for the next run, and what the start says of them (with
    // `advice`, what the planner does): the entry of notPutBack.
    std::string Keep(const std::string& lines, const std::string& said, const std::string& advice = {});
    // The start's own work file `work` (beside the record) named in the record
    // as about to be made there, and synced; false when it cannot be.
    bool NamedFirst(const std::string& work);

    const RecordAt& at_;
    const LeftAside& left_;
    PutBackReport& report_;
    const std::function<void()>& step_;
    const std::string folder_;
    const std::string record_;
    std::string kept_;               // the lines the record keeps
    std::set<std::string> changed_;  // the folders of the links put back and the work files removed
};

std::string RecordPutBack::Keep(const std::string& lines, const std::string& said, const std::string& advice) {
    kept_ += lines;
    std::string entry = said + "; the record " + record_ + " keeps it for the next run";
    if (!advice.empty()) entry += ": " + advice;
    report_.lines.push_back(entry + ".");
    report_.notPutBack.push_back(entry);
    return entry;
}

void RecordPutBack::PutBackLinks() {
    for (const auto& [name, link] : left_.links) {
        std::vector<std::string> fields{link.text};
        if (link.target) fields.push_back(*link.target);
        std::string lines = Line(kLink, name, fields);
        for (const RunFile& file : link.files) lines += Line(file.whole ? kWhole : kFile, name, FileFields(file));
        const NameNow where = WhereNow(at_, name);
        const std::string shown = where.path ? *where.path : Shown(name);
        const std::string said = "The link " + shown + " to " + link.text + " that a killed run set aside";
        const std::string& linkText = link.text;  // a lambda takes no structured binding
        const auto keepLink = [&](const std::string& why, const std::string& advice = {}) {
            report_.links.push_back({where.path.value_or(std::string()), linkText, record_, Keep(lines, why, advice)});
        };
        if (where.foreign) {
            keepLink(said + " is not put back: " + kForeign,
                     "put the link back yourself where it belongs, then delete that line of the record");
            continue;
        }
        if (!where.path) {
            keepLink(said + " is not put back: its name lies outside the folders this run holds");
            continue;
        }
        const std::string& path = *where.path;
        // The link goes back only over the killed run's own file (the file
        // behind the link was never written through it), in one step; a file
        // of anyone else's stays. In a copy of the folder any regular file is
        // taken for the copy of the run's; an entry of an earlier version's
        // record lists none of the run's files.
        struct stat st {};
        const AtLinkName found = LookAtLinkName(path, link, left_.copied && name.folder == kHere, st);
        if (found == AtLinkName::Back) continue;  // back before the kill
        if (found == AtLinkName::Other) {
            keepLink(said + " is not put back: " + WhatStands(st, path));
            continue;
        }
        if (found != AtLinkName::Nothing && name.folder != kHere) {
            keepLink(said + " is not put back: a file stands at its name, and the record, of an earlier version, "
                            "cannot tell the killed run's file from yours",
                     kMoveYourFile);
            report_.filesLeft.push_back({path, link.text});
            continue;
        }
        if (found == AtLinkName::AnotherFile) {
            keepLink(said + " is not put back: a file stands at its name that is not the one the killed run left "
                            "there (a file of yours, or the run's file changed since)",
                     kMoveYourFile);
            report_.filesLeft.push_back({path, link.text});
            continue;
        }
        const std::string notBack = "the link " + path + " to " + link.text + " that a killed run set aside";
        const std::string runWrites = "a run would write its own file at " + path + " in the link's place";
        // The link is made again beside its name first, only over the same
        // link a killed run left there: anything else standing there (a file
        // of the planner's, another link, a folder) stays, and so does the
        // killed run's file at the name, which a run would write in the link's
        // place: the run is not made.
        const std::string beside = LinkNameBeside(path);
        struct stat there {};
        if (::lstat(beside.c_str(), &there) == 0 && !(S_ISLNK(there.st_mode) && ReadLinkText(beside) == link.text)) {
            const std::string what = S_ISLNK(there.st_mode) ? "a symbolic link (" + ReadLinkText(beside) + ")"
                                                            : std::string(StandingWord(StandingOf(there)));
            const std::string inTheWay = what + " stands at " + beside + ", where the link is made again to be put back";
            const std::string advice = "move it away and the next run puts the link back, or put the link back yourself";
            keepLink(said + " is not put back: " + inTheWay, advice);
            report_.linksNotBack.push_back(notBack + " is not back: " + inTheWay + ", and " + runWrites + ": " + advice);
            continue;
        }
        if (!PutLinkOver(path, link.text, step_)) {
            const std::string error = std::strerror(errno);
            keepLink(said + " could not be put back (" + error + ")");
            report_.linksNotBack.push_back(notBack + " could not be put back (" + error + "), and " + runWrites);
            continue;
        }
        changed_.insert(FolderOf(path));
        report_.lines.push_back(said + " is put back.");
        report_.links.push_back({path, link.text, record_, {}});
    }
}

void RecordPutBack::RemoveWorkFiles() {
    for (const auto& [name, made] : left_.works) {
        const NameNow where = WhereNow(at_, name);
        const std::string lines = Line(kWork, name, {}) + (made ? Line(kFile, name, FileFields(*made)) : "");
        const std::string shown = where.path ? *where.path : Shown(name);
        const std::string said = "The work file " + shown + " that a killed run left";
        if (where.foreign) {
            Keep(lines, said + " is not removed: " + kForeign,
                 "remove it yourself, then delete that line of the record");
            continue;
        }
        if (!where.path && !name.folder.empty()) {
            Keep(lines, said + " is not removed: its name lies outside the folders this run holds");
            continue;
        }
        const std::string& path = where.path ? *where.path : name.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;  // gone before the kill
        if (!where.path && !BesideANamedLink(at_, left_, path)) {
            Keep(lines, said + " is not removed: it lies outside the folders this run holds, beside no file a link " +
                            "of the record leads to");
            continue;
        }
        // Only a file at a name of a work file's form, the one the killed run
        // made there as the record holds it (in a copy of the folder, whose
        // files are all new, any regular file at such a name in it); anything
        // else there is not the run's to remove.
        if (!RunsWorkFileAt(path, made, left_.copied && name.folder == kHere)) {
            const std::string listed =
                "The file " + path + ", which the record " + record_ + " lists as a work file of a killed run, ";
            report_.lines.push_back(listed + (OfAWorkFilesForm(path)
                                                  ? "is not removed: the record does not hold it as the file the "
                                                    "killed run made there (a file of yours, or one made since)."
                                                  : "is not removed: no run makes a work file of that name."));
            continue;
        }
        if (step_) step_();
        if (::unlink(path.c_str()) == 0) {
            changed_.insert(FolderOf(path));
            report_.lines.push_back(said + " is removed.");
        } else {
            Keep(lines, said + " could not be removed (" + std::strerror(errno) + ")");
        }
    }
}

void RecordPutBack::NameFilesWrittenInPlace() {
    // A file of the planner's that a killed run was writing in place (as it
    // stands now, its inode the one recorded): neither its text nor the run's.
    // One that holds the text it held before the run's first byte, or the
    // run's text whole, is as a run leaves it; nothing is said of it. One
    // named is named again by every start until it is changed: the planner
    // put a text back, or a run gave it its text.
    for (const auto& [name, entry] : left_.inPlace) {
        if (entry.file.whole) continue;
        const std::optional<std::string> path = InPlaceNow(at_, name);
        const std::optional<RunFile> now = path ? RunFileAt(*path, true) : std::nullopt;
        if (!now || !(MadeAs(entry.file, *now) || (left_.copied && name.folder == kHere))) continue;
        const std::optional<TextSum> holds = SumOfFileAt(*path);
        if (holds && (holds == entry.before || holds == entry.given)) continue;
        std::optional<InPlaceFile::Found> found;
        if (holds) found = InPlaceFile::Found{*holds, now->modifiedSeconds, now->modifiedNanoseconds};
        if (entry.found && found != entry.found) continue;  // changed since it was named
        const std::string line = "The file " + *path + " behind a link was written part-way by a killed run, in " +
                                 "place: it holds neither your text nor the run's; put your text back from a copy " +
                                 "of yours, or let a run give it its text";
        report_.lines.push_back(line + ".");
        report_.writtenPartWay.push_back(line);
        report_.writtenPartWayFiles.push_back(*path);
        InPlaceFile kept = entry;
        if (!kept.found) kept.found = found;
        kept_ += Line(kFile, name, InPlaceFields(kept));
    }
}

bool RecordPutBack::NamedFirst(const std::string& work) {
    const int fd = ::open(record_.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A line a kill cut short (never acted on) goes first: this one never
    // completes it.
    if (regular && st.st_size > 0) {
        std::string held(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t got = ::pread(fd, held.data(), held.size(), 0);
        const std::size_t whole = got == st.st_size ? held.rfind('\n') : std::string::npos;
        const off_t keep = whole == std::string::npos ? 0 : static_cast<off_t>(whole + 1);
        if (got != st.st_size || (keep < st.st_size && ::ftruncate(fd, keep) != 0)) regular = false;
    }
    const std::string line = Line(kWork, RecordedName{std::string(kHere), work.substr(FolderOf(work).size())}, {});
    const bool named = regular && WriteWhole(fd, line) && ::fdatasync(fd) == 0;
    ::close(fd);
    return named;
}

void RecordPutBack::KeepWhatStays() {
    // The links put back and the work files removed on disk before the record
    // no longer lists them. What stays is written anew beside the record and
    // takes its place; with nothing left the record goes.
    for (const std::string& changedFolder : changed_) SyncFolder(changedFolder);
    if (step_) step_();
    if (kept_.empty()) {
        if (::unlink(record_.c_str()) == 0) SyncFolder(NormaliseFolder(folder_));
        return;
    }
    // Written at a name of the start's own beside the record, which the
    // record names first as a work file: a kill before it takes the record's
    // name leaves there a file the next start removes, and no file of anyone
    // else's beside the record is ever made over or removed.
    const std::string fresh = OwnNameBeside(record_);
    if (!NamedFirst(fresh)) return;  // the record stays as it was, for the next start
    if (step_) step_();
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A copy stays one: the files it lists were copied with it.
    const std::optional<RunFile> self = left_.copied ? left_.self : FolderMade(NormaliseFolder(folder_));
    const bool whole = fd >= 0 && WriteWhole(fd, (self ? SelfLine(*self) : std::string()) + kept_) &&
                       ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    // Not written whole: the record stays as it was, and the next start does
    // again what this one did.
    if (whole && ::rename(fresh.c_str(), record_.c_str()) == 0) {
        SyncFolder(NormaliseFolder(folder_));
    } else if (fd >= 0) {
        (void)::unlink(fresh.c_str());
    }
}

}  // namespace

AtLinkName LookAtLinkName(const std::string& path, const LeftLink& link, bool anyFile, struct stat& st) {
    if (::lstat(path.c_str(), &st) != 0) return AtLinkName::Nothing;
    if (S_ISLNK(st.st_mode) && ReadLinkText(path) == link.text) return AtLinkName::Back;
    if (!S_ISREG(st.st_mode)) return AtLinkName::Other;
    if (anyFile) return AtLinkName::RunsFile;
    // The last file the record lists as made as the one there: unchanged since
    // where the run had given it its text whole.
    const std::optional<RunFile> now = RunFileAt(path, true);
    if (!now) return AtLinkName::AnotherFile;
    const RunFile* last = nullptr;
    for (const RunFile& made : link.files) {
        if (MadeAs(made, *now)) last = &made;
    }
    if (last == nullptr) return AtLinkName::AnotherFile;
    // Given its text whole, its length and modification time as the file
    // system keeps them tell it; otherwise only what the record knows of it
    // as made (a birth time or a handle: a bare inode may be a later file's).
    const bool unchanged = last->whole ? last->size == now->size && last->modifiedSeconds == now->modifiedSeconds &&
                                             last->modifiedNanoseconds == now->modifiedNanoseconds
                                       : KnownAs(*last, *now);
    return unchanged ? AtLinkName::RunsFile : AtLinkName::AnotherFile;
}

bool RunsWorkFileAt(const std::string& path, const std::optional<RunFile>& made, bool anyFile) {
    if (!OfAWorkFilesForm(path)) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (anyFile) return true;
    // A name of the run's own, recorded before its file was made there: no
    // file but the run's stands at it, whether or not the kill let the record
    // say which.
    if (!made) return IsOwnName(path.substr(FolderOf(path).size()));
    const std::optional<RunFile> now = RunFileAt(path, false);
    return now && KnownAs(*made, *now);
}

PutBackReport PutBackWhatARunLeft(const HeldFolders& given, const std::function<void()>& step) {
    PutBackReport report;
    const HeldFolders named = WholeFolders(given);
    const HeldFolders resolved = ResolvedFolders(named);
    std::optional<std::string> project;
    for (const HeldFolder& folder : resolved) {
        if (folder.word == "project") project = folder.path;
    }
    std::set<std::string> read;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // A folder held under two words (an empty Mask: the reports folder is
        // the project folder) keeps one record.
        if (!read.insert(resolved[i].path).second) continue;
        const std::string& folder = resolved[i].path;
        const bool inTheProject =
            project && folder.size() >= project->size() && folder.compare(0, project->size(), *project) == 0 &&
            (folder.size() == project->size() || Within(folder.substr(0, folder.size() - 1), *project));
        const RecordAt at{named, resolved, i, inTheProject};
        const LeftAside left = ReadSetAsideRecord(named[i].path);
        if (!left.found) continue;
        if (left.damagedLine != 0) {
            // Not as the run wrote it: what it says is not acted on, and it stays.
            const std::string damaged = "The record " + RecordFile(named[i].path) +
                                        " of what a killed run set aside is damaged (its line " +
                                        std::to_string(left.damagedLine) +
                                        " is not as the run wrote it): nothing of it is acted on, and it is kept";
            const std::string advice = "put back yourself each link it lists, to the file it led to, then delete it";
            report.lines.push_back(damaged + "; " + advice + ".");
            report.notPutBack.push_back(damaged + "; " + advice);
            report.damaged.push_back(damaged + "; " + advice);
            report.linksNotBack.push_back(damaged + ", and a run would write its own files at the names of the links "
                                          "it lists: " + advice);
            continue;
        }
        RecordPutBack putBack(at, left, report, step);
        putBack.PutBackLinks();
        putBack.RemoveWorkFiles();
        putBack.NameFilesWrittenInPlace();
        putBack.KeepWhatStays();
    }
    return report;
}

}  // namespace kez
