// What stands at the run's output names and in its folders, looked at before the run writes.
#include "run/project/output_name_checks.h"

#include <dirent.h>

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

// "; clear it (chattr -i)": the advice for an attribute.
std::string AttributeAdvice(const std::string& attribute) {
    return attribute == "immutable" ? "clear it (chattr -i)" : "clear it (chattr -a)";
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
        if (!look.link) return {};
        const FileIdentity id{static_cast<std::uint64_t>(look.st.st_dev), static_cast<std::uint64_t>(look.st.st_ino)};
        for (const ReadFile& input : read) {
            // An input of the output's own name is what the run hands to the next one.
            if (input.id != id || EqualsNoCase(FileNameOf(input.path), name)) continue;
            return "a symbolic link (" + look.linkText + ") to " + input.path +
                   ", which the run reads; the run's output would replace it: let the link lead to a file of its own";
        }
        return {};
    }
    switch (look.at) {
        case Standing::Nothing: return {};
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

// Why the link `look` at one of the run's names may not lead where it does,
// or "" when it may: its chain ends at a name the run writes itself in one of
// its folders (another output, a work file), or at the file the link at
// another of its names leads to (`behind`: each such file, by its identity or,
// where none stands yet, its path -> the name of the first link to it). The run
// writes each of its names, and at its end the file behind each link gets what
// the name holds: two names in one file, the one given last would take the
// other's place.
std::string SharedFileProblem(Context& ctx, const OutputName& look, std::map<std::string, std::string>& behind) {
    if (!look.link || (look.at != Standing::File && look.at != Standing::Nothing)) return {};
    const std::size_t slash = look.file.find_last_of(kPathSeparator);
    const std::string folder = slash == std::string::npos ? std::string() : look.file.substr(0, slash + 1);
    const std::string leads =
        "a symbolic link (" + look.linkText + ") to " + std::filesystem::path(look.file).lexically_normal().string();
    const std::string advice = ": let the link lead to a file of its own";
    for (const RunFolder f : RunFoldersAt(ctx, folder)) {
        if (!IsRunOutput(ctx, f, FileNameOf(look.file))) continue;
        return leads + ", a name the run writes itself in its " + RunFolderWord(f) +
               " folder; the run's two files would end in one" + advice;
    }
    const std::string key = look.at == Standing::File
                                ? std::to_string(look.st.st_dev) + ":" + std::to_string(look.st.st_ino)
                                : std::filesystem::path(look.file).lexically_normal().string();
    const auto [first, added] = behind.emplace(key, look.path);
    if (added) return {};
    return leads + ", as does the link at " + first->second + "; the run's two files would end in one" + advice;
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
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string at = RunFolderPath(ctx, folder);
        for (const std::string& name : NamesListedIn(at)) {
            if (!IsRunOutput(ctx, folder, name)) continue;
            // "Param.txt" protected is left as written by the run's save, which
            // comes next and names what stops its work file; the History was made before.
            if (folder == RunFolder::Project &&
                (EqualsNoCase(name, "Param.txt") || EqualsNoCase(ReplacedByWorkName(name), "Param.txt"))) {
                continue;
            }
            if (folder == RunFolder::Reports && EqualsNoCase(name, "History.txt")) continue;
            // Every spelling of a stale result and of a left work file is deleted;
            // any other name is written where a read of it finds.
            const bool stale = folder == RunFolder::Reports && IsStaleReport(ctx, name);
            const bool work = IsRunWorkFile(ctx, folder, name);
            const OutputName look = ctx.outputs.Look(at + name, false, stale || work);
            if (!seen.insert(look.path).second) continue;
            const bool linkDeleted = look.link && (work || (stale && !IsWrittenAgain(ctx, name)));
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

}  // namespace kez
