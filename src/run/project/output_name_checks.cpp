// What stands at the run's output names and in its folders, looked at before the run writes.
#include "run/project/output_name_checks.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "platform/locking_attribute.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/set_aside_record.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr const char* kCannotWrite = "Cannot write file!";

// A file the run reads, as the system knows it, with the path the run reads it by.
struct ReadFile {
    FileIdentity id;
    std::string path;
};

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The files the run reads under the switches in force: the networks and the
// project folder's inputs.
std::vector<ReadFile> FilesRead(Context& ctx) {
    std::vector<ReadFile> read;
    const auto add = [&](const std::string& path) {
        if (const std::optional<FileIdentity> id = IdentityOf(path)) read.push_back({*id, path});
    };
    add(ctx.files.Resolve(ProjectFilePath(ctx, ctx.params.HighwayName)));
    if (ctx.run.TransitRequired) add(ctx.files.Resolve(ProjectFilePath(ctx, ctx.params.TransitName)));
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    for (const std::string& name : NamesListedIn(project)) {
        if (IsRunInput(ctx, name)) add(project + name);
    }
    return read;
}

// Why the run may not write in `folder`, or "" when it may.
std::string FolderProblem(Context& ctx, RunFolder folder, const std::string& path) {
    std::string at = path;
    while (at.size() > 1 && at.back() == kPathSeparator) at.pop_back();
    if (at.empty()) at = ".";
    const OutputName look = ctx.outputs.Look(at);
    if (look.at != Standing::Folder) return {};  // the folder checks before said what is missing
    const std::string word = std::string("the ") + RunFolderWord(folder) + " folder";
    if (const std::string attribute = LockingAttribute(look.file); !attribute.empty()) {
        return word + " is marked " + attribute + "; the run writes its files there: " + AttributeAdvice(attribute);
    }
    if (ModeProtects(look.st)) {
        return word + " is " + ProtectedText(look) + "; the run writes its files there: make it writable";
    }
    return {};
}

// The folder part of `path`, with its separator ("" for none).
std::string FolderPartOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The same folder on disk, or written alike where either is not there.
bool SameFolderOnDisk(const std::string& a, const std::string& b) {
    const std::filesystem::path x(a.empty() ? "." : a), y(b.empty() ? "." : b);
    std::error_code ec;
    if (std::filesystem::equivalent(x, y, ec) && !ec) return true;
    return x.lexically_normal() == y.lexically_normal();
}

// "a symbolic link (its text) to the file it leads to".
std::string LinkLeads(const OutputName& look) {
    return "a symbolic link (" + look.linkText + ") to " +
           std::filesystem::path(look.file).lexically_normal().string();
}

// Why the link `look` at the run's name `name` may not lead where it does because
// the run reads what stands there, or "" when it may: its chain ends at a file the
// run reads (that very file, by its identity), or at the name of one, in any
// spelling, in that input's folder, whether a file stands there yet or not (the
// run reads the spelling that sorts first, and a name of the project folder the
// run reads once it is there). The name an input has that is the output's own is
// a hand-over to the next run ("AddSplits.txt"). `what` is what the run writes
// at the name ("the run's output", "the History"), `into` what it does to a
// file there ("would replace it").
std::string InputLinkProblem(Context& ctx, const std::string& name, const OutputName& look,
                             const std::vector<ReadFile>& read, const std::string& what, const std::string& into) {
    if (!look.link || (look.at != Standing::File && look.at != Standing::Nothing)) return {};
    const std::string advice = ": let the link lead to a file of its own";
    if (look.at == Standing::File) {
        const FileIdentity id{static_cast<std::uint64_t>(look.st.st_dev), static_cast<std::uint64_t>(look.st.st_ino)};
        for (const ReadFile& input : read) {
            if (input.id != id || EqualsNoCase(FileNameOf(input.path), name)) continue;
            return "a symbolic link (" + look.linkText + ") to " + input.path + ", which the run reads; " + what +
                   " " + into + advice;
        }
    }
    const std::string own = FileNameOf(look.file);
    if (EqualsNoCase(own, name)) return {};
    const std::string folder = FolderPartOf(look.file);
    std::string input;
    for (const ReadFile& file : read) {
        if (EqualsNoCase(FileNameOf(file.path), own) && SameFolderOnDisk(FolderPartOf(file.path), folder)) {
            input = file.path;
            break;
        }
    }
    if (input.empty() && IsRunInput(ctx, own)) {
        for (const RunFolder f : RunFoldersAt(ctx, folder)) {
            if (f == RunFolder::Project) input = ctx.files.Resolve(RunFolderPath(ctx, f), own);
        }
    }
    if (input.empty()) return {};
    if (IdentityOf(input)) {
        return LinkLeads(look) + ", a spelling of " + input + ", which the run reads; " + what +
               " there would be read in its place" + advice;
    }
    return LinkLeads(look) + ", a name the run reads an input from; " + what + " there would be read as that input" +
           advice;
}

// Why `name` may not stand where the run writes, or "" when it may; `look` is
// what the door says of it.
std::string NameProblem(Context& ctx, RunFolder folder, const std::string& name, const OutputName& look,
                        bool linkDeleted, const std::vector<ReadFile>& read) {
    if (linkDeleted) return {};
    const std::string where = std::string(RunFolderWord(folder)) + " folder";
    const std::string leads = look.link ? ", the file its link leads to (" + look.file + ")" : std::string();
    if (look.at == Standing::File) {
        // The attribute first: it holds whatever the mode says.
        if (const std::string attribute = LockingAttribute(look.file); !attribute.empty()) {
            return "marked " + attribute + leads + "; the run writes, replaces or deletes this name: " +
                   AttributeAdvice(attribute) + ", or move it out of the " + where;
        }
        if (look.isProtected) {
            return ProtectedText(look) + leads + "; the run writes, replaces or deletes this name: make the file writable, " +
                   "or move it out of the " + where;
        }
    }
    switch (look.at) {
        case Standing::File:
        case Standing::Nothing:
            return InputLinkProblem(ctx, name, look, read, "the run's output", "would replace it");
        case Standing::CharDevice:
            if (!IsReadBack(ctx, folder, name)) return {};
            return (look.link ? "a symbolic link to a character device (" + look.linkText + ")"
                              : std::string("a character device")) +
                   " where the run reads back what it writes: remove it, or " +
                   (look.link ? "let the link lead to a file" : "move it out of the " + where);
        default: break;
    }
    std::string what = std::string(StandingWord(look.at));
    if (look.link) {
        what = (look.at == Standing::Loop ? "a symbolic link that leads round a loop or along too many links"
                                          : "a symbolic link to " + what) +
               " (" + look.linkText + ")";
    }
    return what + " where the run writes a file: " +
           (look.link ? "let the link lead to a file" : "remove it, or move it out of the " + where);
}

// Why the run may not keep its record of the links it sets aside in a folder
// where it does (the folder's ".kez-set-aside"), or "" when it may: anything
// but a regular file, or nothing, standing at that name, a link to one too.
// The record is never opened through a link, nor where an open would wait
// (a pipe) or read a folder.
std::string RecordProblem(Context& ctx, const std::string& path) {
    const OutputName look = ctx.outputs.Look(path, false, true);
    if (!look.link && (look.at == Standing::Nothing || look.at == Standing::File)) return {};
    const std::string what = look.link ? "a symbolic link (" + look.linkText + ")" : std::string(StandingWord(look.at));
    return what + " where the run keeps its record of the links it sets aside (a file of its own): remove it";
}

// Why what is mounted at `name` stops the run, or "" when nothing is: the run
// writes into a mount point in place, but cannot move one to another name or
// delete it.
std::string MountProblem(Context& ctx, RunFolder folder, const std::string& name, const OutputName& look) {
    if (look.link || look.at == Standing::Nothing || !IsMountPoint(look.path)) return {};
    if (!IsMovedOrDeleted(ctx, folder, name)) return {};
    return "a mount point (a file mounted at this name), which cannot be moved or deleted; the run moves or deletes "
           "the file of this name: unmount it, or copy the file there instead";
}

// Why the link `look` at one of the run's names may not lead where it does
// because the run writes there itself, or "" when it may: its chain ends at a
// name the run writes in one of its folders (another output, a work file) but
// `own` (the History's own name, which leads round to itself). At its end the
// file behind the link gets what the name holds: two names in one file.
std::string OwnNameProblem(Context& ctx, const OutputName& look, const std::string& own = {}) {
    if (!look.link || (look.at != Standing::File && look.at != Standing::Nothing)) return {};
    const std::string folder = FolderPartOf(look.file);
    const std::string name = FileNameOf(look.file);
    for (const RunFolder f : RunFoldersAt(ctx, folder)) {
        if (!IsRunOutput(ctx, f, name)) continue;
        if (f == RunFolder::Reports && !own.empty() && EqualsNoCase(name, own)) continue;
        return LinkLeads(look) + ", a name the run writes itself in its " + RunFolderWord(f) +
               " folder; the run's two files would end in one: let the link lead to a file of its own";
    }
    return {};
}

// The file the link `look` leads to, by its identity or, where none stands
// yet, its path: the key of `behind` below.
std::string BehindKey(const OutputName& look) {
    return look.at == Standing::File ? std::to_string(look.st.st_dev) + ":" + std::to_string(look.st.st_ino)
                                     : std::filesystem::path(look.file).lexically_normal().string();
}

// Why the link `look` at one of the run's names may not lead where it does,
// or "" when it may: its chain ends at a name the run writes itself in one of
// its folders (OwnNameProblem), or at the file the link at another of its
// names leads to (`behind`: each such file, BehindKey -> the name of the first
// link to it). The run writes each of its names, and at its end the file
// behind each link gets what the name holds: two names in one file, the one
// given last would take the other's place.
std::string SharedFileProblem(Context& ctx, const OutputName& look, std::map<std::string, std::string>& behind) {
    if (!look.link || (look.at != Standing::File && look.at != Standing::Nothing)) return {};
    if (std::string problem = OwnNameProblem(ctx, look); !problem.empty()) return problem;
    const auto [first, added] = behind.emplace(BehindKey(look), look.path);
    if (added) return {};
    return LinkLeads(look) + ", as does the link at " + first->second +
           "; the run's two files would end in one: let the link lead to a file of its own";
}

// The folder of `path` and that of `other` lie on different file systems
// (either folder not there: not known to).
bool OnAnotherFileSystem(const std::string& path, const std::string& other) {
    struct stat a {}, b {};
    const std::string first = FolderPartOf(path), second = FolderPartOf(other);
    if (::stat(first.empty() ? "." : first.c_str(), &a) != 0) return false;
    if (::stat(second.empty() ? "." : second.c_str(), &b) != 0) return false;
    return a.st_dev != b.st_dev;
}

// Why what stands beside the link `look`, at a name the door makes there,
// would stop the run's end or be taken for the run's, or "" when nothing
// would. The link is put back by being made at "." + name + ".link" and moved
// over the name; the file behind the link is given the run's text through a
// work name beside it
// (WorkNameBeside: a second name of the run's file, or a copy where it lies on
// another file system). Anything at all standing at one of these is refused,
// a file of the planner's too (what a killed run made there went at the
// start, as its record said). Where the file behind the link cannot take the
// run's text that text is kept at KeptNameBeside, which the door clears of
// anything but a folder, a file marked immutable or append-only, or a mount
// point (an earlier run's kept text gives way, said). `at` gets the name
// refused; `where` names the folder for the advice.
std::string BesideProblem(Context& ctx, const OutputName& look, const std::string& where, std::string& at) {
    const std::string own = FileNameOf(look.path);
    struct Beside {
        std::string path;
        std::string use;
        bool anything;  // anything standing there stops the door, not only what it cannot clear
        std::string in;  // the folder it lies in, as the advice names it
    };
    const bool another = OnAnotherFileSystem(look.path, look.file);
    const std::vector<Beside> beside = {
        {LinkNameBeside(look.path), "where the run makes the link at " + own + " again to put it back at its end",
         true, "the " + where},
        {KeptNameBeside(look.path),
         "where the run keeps its text for the file behind the link at " + own + " should that file not take it",
         false, "the " + where},
        {WorkNameBeside(look.file),
         another ? "where the run copies its text for the file behind the link at " + look.path +
                       " (on another file system) before that file takes it"
                 : "where the run gives its text a name beside the file behind the link at " + look.path +
                       " before that file takes it",
         true, "that folder"},
    };
    for (const Beside& b : beside) {
        const OutputName there = ctx.outputs.Look(b.path, false, true);
        if (there.at == Standing::Nothing && !there.link) continue;
        std::string what;
        if (there.link && !b.anything) continue;  // a link goes itself
        if (there.link) {
            what = "a symbolic link (" + there.linkText + ")";
        } else if (there.at == Standing::Folder) {
            what = "a folder";
        } else if (const std::string attribute = LockingAttribute(b.path); !attribute.empty()) {
            what = std::string(StandingWord(there.at)) + " marked " + attribute;
        } else if (IsMountPoint(b.path)) {
            what = "a mount point (a file mounted at this name)";
        } else if (b.anything) {
            what = StandingWord(there.at);
        } else {
            continue;
        }
        at = there.path;
        return what + " " + b.use + ": remove it, or move it out of " + b.in;
    }
    return {};
}

bool Refuse(Context& ctx, const std::string& path, const std::string& problem) {
    ShowFatalError(ctx, kCannotWrite, FileDetail(path, 0, problem), 0);
    return false;
}

}  // namespace

std::vector<std::string> NamesListedIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool CheckOutputNames(Context& ctx) {
    // The folders first: a folder the run may not write fails its first file.
    std::set<std::string> folders;
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder) || folder == RunFolder::Project) continue;
        const std::string at = RunFolderPath(ctx, folder);
        if (!folders.insert(at).second) continue;
        if (const std::string problem = FolderProblem(ctx, folder, at); !problem.empty()) {
            return Refuse(ctx, at, problem);
        }
    }
    // Each folder the run writes in keeps the record of the names in it.
    std::set<std::string> records;
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string record = RunFolderPath(ctx, folder) + std::string(SetAsideRecord::kName);
        if (!records.insert(record).second) continue;
        if (const std::string problem = RecordProblem(ctx, record); !problem.empty()) return Refuse(ctx, record, problem);
    }
    const std::vector<ReadFile> read = FilesRead(ctx);
    std::set<std::string> seen;
    std::map<std::string, std::string> behind;
    // The History's link was looked at before the History was made
    // (CheckHistoryLink); the file it leads to is the History's alone.
    if (!ctx.run.HistoryFile.empty()) {
        if (const OutputName history = ctx.outputs.Look(ctx.run.HistoryFile); history.link) {
            behind.emplace(BehindKey(history), history.path);
        }
    }
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string at = RunFolderPath(ctx, folder);
        for (const std::string& name : NamesListedIn(at)) {
            if (!IsRunOutput(ctx, folder, name)) continue;
            // The History was made before, and is written through its link.
            if (folder == RunFolder::Reports && EqualsNoCase(name, "History.txt")) continue;
            // Every spelling of a stale result and of a left work file is deleted;
            // any other name is written where a read of it finds.
            const bool stale = folder == RunFolder::Reports && IsStaleReport(ctx, name);
            const bool work = IsRunWorkFile(ctx, folder, name);
            const OutputName look = ctx.outputs.Look(at + name, false, stale || work);
            if (!seen.insert(look.path).second) continue;
            const bool linkDeleted = look.link && (work || (stale && !IsWrittenAgain(ctx, name)));
            // A link the run sets aside comes back at the run's end through the
            // names beside it ("Param.txt"'s too, after the save moved its file over it).
            if (look.link && !linkDeleted && (look.at == Standing::File || look.at == Standing::Nothing)) {
                std::string besideAt;
                const std::string where = std::string(RunFolderWord(folder)) + " folder";
                if (const std::string problem = BesideProblem(ctx, look, where, besideAt); !problem.empty()) {
                    return Refuse(ctx, besideAt, problem);
                }
            }
            // "Param.txt" protected is left as written by the run's save, which
            // comes next and names what stops its work file.
            // A mount at the save's work name is refused as at every work name:
            // the save writes its text there and cannot move it over "Param.txt".
            if (folder == RunFolder::Project &&
                (EqualsNoCase(name, "Param.txt") || EqualsNoCase(ReplacedByWorkName(name), "Param.txt"))) {
                if (const std::string problem = MountProblem(ctx, folder, name, look); !problem.empty()) {
                    return Refuse(ctx, look.path, problem);
                }
                continue;
            }
            if (const std::string problem = NameProblem(ctx, folder, name, look, linkDeleted, read); !problem.empty()) {
                return Refuse(ctx, look.path, problem);
            }
            if (const std::string problem = MountProblem(ctx, folder, name, look); !problem.empty()) {
                return Refuse(ctx, look.path, problem);
            }
            if (linkDeleted) continue;
            if (const std::string problem = SharedFileProblem(ctx, look, behind); !problem.empty()) {
                return Refuse(ctx, look.path, problem);
            }
        }
    }
    return true;
}

bool CheckHistoryLink(Context& ctx) {
    const OutputName look = ctx.outputs.Look(ctx.files.Resolve(ReportsFolder(ctx), "History.txt"));
    if (!look.link) return true;
    std::string problem =
        InputLinkProblem(ctx, "History.txt", look, FilesRead(ctx), "the History", "would be written into it");
    if (problem.empty()) problem = OwnNameProblem(ctx, look, "History.txt");
    return problem.empty() || Refuse(ctx, look.path, problem);
}

}  // namespace kez
