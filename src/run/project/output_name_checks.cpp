// What stands at the run's output names, looked at before the run writes.
#include "run/project/output_name_checks.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr const char* kCannotWrite = "Cannot write file!";

// The names a folder holds, sorted, so that the first refusal does not depend on
// the listing's order.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path at = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Why `name` may not stand where the run writes, or "" when it may.
std::string Problem(Context& ctx, RunFolder folder, const std::string& path, const std::string& name) {
    // "Param.txt" protected is left as written by the run's save; the History
    // was made before.
    if (folder == RunFolder::Project && EqualsNoCase(name, "Param.txt")) return {};
    if (folder == RunFolder::Reports && EqualsNoCase(name, "History.txt")) return {};
    const OutputName look = ctx.outputs.Look(path);
    // A link the run deletes at its start goes itself, whatever it leads to.
    const bool deletedLink = look.link && ((folder == RunFolder::Reports && IsStaleReport(ctx, name)) ||
                                           IsRunWorkFile(ctx, folder, name));
    if (deletedLink) return {};
    if (look.at == Standing::File && look.isProtected) {
        std::string what = ProtectedText(look);
        if (look.link) what += ", the file its link leads to (" + look.file + ")";
        return what + "; the run writes, replaces or deletes this name: make the file writable, or move it out of the " +
               RunFolderWord(folder) + " folder";
    }
    switch (look.at) {
        case Standing::Nothing:
        case Standing::File:
        case Standing::CharDevice: return {};
        // A folder standing at the name fails the write that meets it, naming it.
        case Standing::Folder:
            if (!look.link) return {};
            break;
        default: break;
    }
    std::string what = std::string(StandingWord(look.at));
    if (look.link) {
        what = (look.at == Standing::Loop ? "a symbolic link that leads round a loop or along too many links"
                                          : "a symbolic link to " + what) +
               " (" + look.linkText + ")";
    }
    return what + " where the run writes a file: remove it, or " +
           (look.link ? "let the link lead to a file" : "move it out of the " + std::string(RunFolderWord(folder)) +
                                                            " folder");
}

}  // namespace

bool CheckOutputNames(Context& ctx) {
    std::set<std::string> seen;
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string at = RunFolderPath(ctx, folder);
        for (const std::string& name : NamesIn(at)) {
            if (!IsRunOutput(ctx, folder, name)) continue;
            const std::string path = at + name;
            if (!seen.insert(path).second) continue;
            if (const std::string problem = Problem(ctx, folder, path, name); !problem.empty()) {
                ShowFatalError(ctx, kCannotWrite, FileDetail(path, 0, problem), 0);
                return false;
            }
        }
    }
    return true;
}

}  // namespace kez
