// The inputs of a run compared with the files it writes or deletes.
#include "run/project/input_clashes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "model/context.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "run/model_steps.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

// The folder of a file's path ("" for the current folder).
std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

void Refuse(Context& ctx, ParameterKeyId key, const std::string& what) {
    RefuseParameter(ctx, key, what + "; save the network under another name");
}

// What the run does to the file `file` of its `where` folder, said of the network:
// under its own name, or under another one that leads to the same file.
std::string Clash(const std::string& file, const char* where, bool sameName) {
    std::string what = "the run writes or deletes \"" + file + "\" in its " + where + " folder";
    if (!sameName) what += ", and that is this file";
    return what;
}

// The network file `name` of `key`: its path as the run opens it.
std::string NetworkPath(Context& ctx, const std::string& name) {
    return ctx.files.Resolve(ProjectFilePath(ctx, name));
}

// False after the refusal when input `name` of `key` is an output of the run.
bool CheckInput(Context& ctx, ParameterKeyId key, const std::string& name) {
    const std::string path = NetworkPath(ctx, name);
    const std::string file = FileNameOf(path);
    // Its own name in a folder the run writes in (the folders compared on disk).
    for (const RunFolder folder : RunFoldersAt(ctx, FolderOf(path))) {
        if (!IsRunOutput(ctx, folder, file)) continue;
        Refuse(ctx, key, Clash(file, RunFolderWord(folder), true));
        return false;
    }
    // The file itself, whatever names lead to it there.
    const std::optional<FileIdentity> id = IdentityOf(path);
    if (!id) return true;
    for (const RunFolder folder : kRunFolders) {
        for (const std::string& other : NamesOfFileIn(RunFolderPath(ctx, folder), *id)) {
            if (!IsRunOutput(ctx, folder, other)) continue;
            Refuse(ctx, key, Clash(other, RunFolderWord(folder), false));
            return false;
        }
    }
    // A cascade's run appends to the History of the project the Run started in.
    if (!ctx.run.HistoryFile.empty() && IdentityOf(ctx.run.HistoryFile) == id) {
        Refuse(ctx, key, "the run writes its History to " + ctx.run.HistoryFile + ", and that is this file");
        return false;
    }
    return true;
}

// Transit (mode 1) stands in the logit nests of some trip purpose 0..7: the run
// reads the transit network (as the pass preparation decides it).
bool ReadsTransitNetwork(Context& ctx) {
    for (int purpose = 0; purpose <= 7; ++purpose) {
        if (ctx.steps->IsModeInNest(ctx, 1, purpose)) return true;
    }
    return false;
}

// False after the refusal when input `name` of `key` is the file `history`.
bool CheckHistoryInput(Context& ctx, ParameterKeyId key, const std::string& name, const FileIdentity& history) {
    if (IdentityOf(NetworkPath(ctx, name)) != history) return true;
    Refuse(ctx, key, Clash("History.txt", "reports", EqualsNoCase(FileNameOf(NetworkPath(ctx, name)), "History.txt")));
    return false;
}

}  // namespace

bool CheckInputClashes(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (!CheckInput(ctx, ParameterKeyId::HighwayName, p.HighwayName)) return false;
    if (ctx.run.TransitRequired && !CheckInput(ctx, ParameterKeyId::TransitName, p.TransitName)) return false;
    // Behind the names: no output is ever written, replaced or removed over them.
    std::vector<std::string> inputs = {NetworkPath(ctx, p.HighwayName)};
    if (ctx.run.TransitRequired) inputs.push_back(NetworkPath(ctx, p.TransitName));
    ctx.outputs.Protect(inputs);
    return true;
}

bool CheckHistoryClash(Context& ctx) {
    const std::optional<FileIdentity> history = IdentityOf(ctx.files.Resolve(ReportsFolder(ctx), "History.txt"));
    if (!history) return true;  // created anew: no network is that file
    const ParameterStore& p = ctx.params;
    if (!CheckHistoryInput(ctx, ParameterKeyId::HighwayName, p.HighwayName, *history)) return false;
    return !ReadsTransitNetwork(ctx) || CheckHistoryInput(ctx, ParameterKeyId::TransitName, p.TransitName, *history);
}

}  // namespace kez
