// The files a run hands to the next project compared with the files it reads.
#include "run/project/export_clashes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "CascadeTable = A", the key's line of "Param.txt" named while the store holds
// what that line gave.
std::string ExportKeyWords(const Context& ctx, const RunExport& e, bool withLine) {
    const std::string value = static_cast<unsigned char>(e.value) > ' ' ? std::string(1, e.value) : "blank";
    return std::string(e.key) + " = " + value + (withLine ? GivenLetterLine(ctx, e.key, e.value) : std::string());
}

// Whether a symbolic link at the export's name or at the input's makes the
// two one file: the run's file then reaches the input at the run's end. Two
// hard links are not: the run makes its file anew under its own name.
bool LinkedToInput(Context& ctx, const std::string& target, const std::string& input) {
    if (!ctx.outputs.Look(target).link && !ctx.outputs.Look(input).link) return false;
    const std::optional<FileIdentity> a = IdentityOf(target);
    return a && a == IdentityOf(input);
}

}  // namespace

bool CheckExportClashes(Context& ctx) {
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    std::vector<std::string> handedOver;
    for (const RunExport& e : RunExports(ctx)) {
        const std::string_view reader = InputSwitchOf(ctx, e.name);
        if (reader.empty() || !IsRunInput(ctx, e.name)) continue;
        // The input as a read finds it: any case of the name.
        const std::string inputPath = ctx.files.Resolve(project, e.name);
        const std::string file = "the run's \"" + e.name + "\"";
        const std::string folder = RunFolderPath(ctx, e.folder);
        const RunFolderKey placed = RunFolderKeyOf(ctx, e.folder);
        const std::vector<RunFolder> at = RunFoldersAt(ctx, folder);
        if (std::find(at.begin(), at.end(), RunFolder::Project) != at.end()) {
            if (placed.value.empty()) {
                // Short enough for the box: the folder key is what the planner changes.
                ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues),
                               ExportKeyWords(ctx, e, true) + ", " + std::string(placed.key) + " empty: \"" + e.name +
                                   "\" would replace the input " + std::string(reader) + " = Y reads",
                               0);
                return false;
            }
            handedOver.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " replaces the input \"" +
                                 FileNameOf(inputPath) + "\" that " + std::string(reader) +
                                 " = Y reads, for the next run (" + std::string(placed.key) + " = \"" + placed.value +
                                 "\", the project folder)");
        } else if (LinkedToInput(ctx, ctx.files.Resolve(folder, e.name), inputPath)) {
            handedOver.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " in " + folder +
                                 " replaces the input \"" + FileNameOf(inputPath) + "\" that " + std::string(reader) +
                                 " = Y reads, for the next run (a symbolic link makes them one file)");
        }
    }
    for (const std::string& line : handedOver) AddHistoryLine(ctx, line);
    return true;
}

}  // namespace kez
