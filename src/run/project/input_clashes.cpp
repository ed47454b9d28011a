// The inputs of a run compared with the files it writes or deletes.
#include "run/project/input_clashes.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "platform/files.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

// The same folder on disk (or, when either cannot be looked at, the same text).
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, ec);
    return ec ? NormaliseFolder(a) == NormaliseFolder(b) : same;
}

// The folder of a file's path ("" for the current folder).
std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// False after the refusal when input `name` of `key` is an output of the run.
bool CheckInput(Context& ctx, const char* key, const std::string& name) {
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, name));
    const std::string folder = FolderOf(path);
    const std::string file = std::filesystem::path(path).filename().string();
    const char* where = nullptr;
    if (SameFolder(folder, ReportsFolder(ctx)) && IsReportsFolderOutput(ctx, file)) {
        where = "reports";
    } else if (SameFolder(folder, TempFolder(ctx)) && IsTemporaryFolderOutput(file)) {
        where = "temporary";
    }
    if (where == nullptr) return true;
    ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues),
                   std::string(key) + " = " + name + ": the run writes or deletes \"" + file + "\" in its " + where +
                       " folder; save the network under another name",
                   0);
    return false;
}

}  // namespace

bool CheckInputClashes(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (!CheckInput(ctx, "HighwayName", p.HighwayName)) return false;
    return !ctx.run.TransitRequired || CheckInput(ctx, "TransitName", p.TransitName);
}

}  // namespace kez
