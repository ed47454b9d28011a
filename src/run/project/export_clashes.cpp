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
#include "params/parameter_key_ids.h"
#include "params/parameter_questions.h"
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
// what that line gave; and ThirdModeTimesClass beside CascadeTimes where that key
// names the file (the times of the class it names go out as "Add3rdMd.txt").
std::string ExportKeyWords(const Context& ctx, const RunExport& e, bool withLine) {
    const std::string value = static_cast<unsigned char>(e.value) > ' ' ? std::string(1, e.value) : "blank";
    std::string words =
        std::string(e.key) + " = " + value + (withLine ? GivenLetterLine(ctx, e.key, e.value) : std::string());
    const ParameterStore& p = ctx.params;
    if (e.key == "CascadeTimes" && CascadeModeTimesOf(p, p.EquilibriumIter > 0, p.DoDynamics == 'Y').namedByClass) {
        const char chosen = p.ThirdModeTimesClass;
        words += ", ThirdModeTimesClass = " + std::string(1, chosen) +
                 (withLine ? GivenLetterLine(ctx, "ThirdModeTimesClass", chosen) : std::string());
    }
    return words;
}

// The value of the export's key that hands nothing over.
char NoExport(std::string_view key) { return key == "CascadeTimes" ? '2' : 'N'; }

// Whether a symbolic link at the export's name or at the input's makes the
// two one file: the run's file then reaches the input at the run's end. Two
// hard links are not: the run makes its file anew under its own name.
bool LinkedToInput(Context& ctx, const std::string& target, const std::string& input) {
    if (!ctx.outputs.Look(target).link && !ctx.outputs.Look(input).link) return false;
    const std::optional<FileIdentity> a = IdentityOf(target);
    return a && a == IdentityOf(input);
}

// The run writes its direction splits "AddSplits.txt" into the reports folder;
// where that is the project folder, the run's would replace the planner's file
// that AddSplits 'Y' has it read.
bool CheckSplitsReport(Context& ctx) {
    const std::vector<RunFolder> at = RunFoldersAt(ctx, RunFolderPath(ctx, RunFolder::Reports));
    if (std::find(at.begin(), at.end(), RunFolder::Project) == at.end() || !IsRunInput(ctx, "AddSplits.txt")) {
        return true;
    }
    // The folder last: a long one is cut at the end of the box.
    return RefuseParameter(ctx, ParameterKeyId::AddSplits,
                           "the run's \"AddSplits.txt\" would replace the input; Mask = \"" + ctx.params.Mask + "\"");
}

}  // namespace

bool CheckExportClashes(Context& ctx) {
    if (!CheckSplitsReport(ctx)) return false;
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    std::vector<std::string> handedOver;
    for (const RunExport& e : RunExports(ctx)) {
        // The file of the project folder a read of the name finds: any case of it.
        const std::string inputPath = ctx.files.Resolve(project, e.name);
        const bool read = IsRunInput(ctx, e.name);
        const std::string_view reader = read ? InputSwitchOf(ctx, e.name) : std::string_view();
        const std::string file = "the run's \"" + e.name + "\"";
        const std::string folder = RunFolderPath(ctx, e.folder);
        const RunFolderKey placed = RunFolderKeyOf(ctx, e.folder);
        const std::vector<RunFolder> at = RunFoldersAt(ctx, folder);
        if (std::find(at.begin(), at.end(), RunFolder::Project) != at.end()) {
            // A planner's file the run does not read is replaced only where the
            // planner named the folder, as an input is.
            if (!read && !ctx.files.Exists(inputPath)) continue;
            const std::string replaced =
                read ? "the input \"" + FileNameOf(inputPath) + "\" that " + std::string(reader) + " = Y reads"
                     : "\"" + FileNameOf(inputPath) + "\" of the project folder, which this run does not read";
            if (placed.value.empty()) {
                const std::string what = read ? "the input " + std::string(reader) + " = Y reads"
                                              : "\"" + FileNameOf(inputPath) + "\" of the project folder";
                ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues),
                               ExportKeyWords(ctx, e, true) + ", " + std::string(placed.key) + " empty: \"" + e.name +
                                   "\" would replace " + what + "; name the project folder ('.') in " +
                                   std::string(placed.key) + " to let the export replace it, or a folder of its own; or set " +
                                   std::string(e.key) + " = " + NoExport(e.key),
                               0);
                return false;
            }
            handedOver.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " replaces " + replaced +
                                 ", for the next run (" + std::string(placed.key) + " = \"" + placed.value +
                                 "\", the project folder)");
        } else if (read && LinkedToInput(ctx, ctx.files.Resolve(folder, e.name), inputPath)) {
            handedOver.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " in " + folder +
                                 " replaces the input \"" + FileNameOf(inputPath) + "\" that " + std::string(reader) +
                                 " = Y reads, for the next run (a symbolic link makes them one file)");
        }
    }
    for (const std::string& line : handedOver) AddHistoryLine(ctx, line);
    return true;
}

}  // namespace kez
