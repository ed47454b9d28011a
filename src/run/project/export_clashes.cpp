// The files a run hands to the next project compared with the files it reads.
#include "run/project/export_clashes.h"

#include <algorithm>
#include <filesystem>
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
#include "refine/refine_services.h"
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

bool IsProjectFolder(const Context& ctx, const std::string& folder) {
    const std::vector<RunFolder> at = RunFoldersAt(ctx, folder);
    return std::find(at.begin(), at.end(), RunFolder::Project) != at.end();
}

// The one rule for a file of the project folder that one of the run's files
// replaces though the run does not read it: an export whose folder key is empty
// (or names the project folder), the direction splits where the reports go into
// the project folder, the refinement's changes. The run cannot tell its own
// file of an earlier run from the planner's there, so it writes its file where
// it goes and names the one it replaces: the line for the History and the error
// output, "<what>: the run's "<name>" replaces "<file>" of the project folder,
// which this run does not read<how>". Empty where the run's file goes into
// another folder, where no file of its name (any case) stands in the project
// folder, and where the run reads that name: an input, which each file's own
// rule weighs.
std::string UnreadFileReplaced(Context& ctx, const std::string& folder, const std::string& name,
                               const std::string& what, const std::string& how) {
    if (!IsProjectFolder(ctx, folder) || IsRunInput(ctx, name)) return {};
    const std::string standing = ctx.files.Resolve(RunFolderPath(ctx, RunFolder::Project), name);
    if (!ctx.files.Exists(standing)) return {};
    return what + ": the run's \"" + name + "\" replaces \"" + FileNameOf(standing) +
           "\" of the project folder, which this run does not read" + how;
}

// Who reads an export of the project folder that this run does not read: no
// later run of these parameters, the cascade's next run among them where
// CascadeDirectory names the project folder (the cascade runs this project
// again, with the parameters this run saved). `placed` is the key that put it there.
std::string NoLaterReader(const Context& ctx, const RunFolderKey& placed) {
    const std::string key(placed.key);
    if (placed.value.empty()) return ", nor a later run of these parameters (" + key + " empty, the project folder)";
    const std::string named = key + " = \"" + placed.value + "\", the project folder";
    if (placed.key == "CascadeDirectory" && ctx.params.MaximumCascades > 0) {
        return ", nor the cascade's next run, which is this project again with these parameters (" + named + ")";
    }
    return ", nor a later run of these parameters (" + named + ")";
}

// The line that names the file a hand-over replaces in a folder of its own
// (the cascade folder, AddVTripsDirectory, AddXTimesDirectory): the next
// project's file there, which the run does not read, "<what>: the run's
// "<name>" replaces "<file>" of the folder <KEY> = "<value>", which this run
// does not read, for the project there"; where the name there is a symbolic
// link, where it leads. Empty where no file of the name (any case) stands there.
std::string NextProjectFileReplaced(Context& ctx, const std::string& folder, const RunFolderKey& placed,
                                    const std::string& name, const std::string& what) {
    const std::string standing = ctx.files.Resolve(folder, name);
    if (!ctx.files.Exists(standing)) return {};
    const OutputName look = ctx.outputs.Look(standing);
    const std::string link =
        look.link ? " (a symbolic link to " + std::filesystem::path(look.file).lexically_normal().string() + ")"
                  : std::string();
    return what + ": the run's \"" + name + "\" replaces \"" + FileNameOf(standing) + "\"" + link +
           " of the folder " + std::string(placed.key) + " = \"" + placed.value +
           "\", which this run does not read, for the project there";
}

// The run writes its direction splits "AddSplits.txt" into the reports folder;
// where that is the project folder, the run's would replace the planner's file
// that AddSplits 'Y' has it read: refused. One the run does not read is named.
bool CheckSplitsReport(Context& ctx, std::vector<std::string>& named) {
    const std::string reports = RunFolderPath(ctx, RunFolder::Reports);
    const std::string mask = "Mask = \"" + ctx.params.Mask + "\"";
    if (IsProjectFolder(ctx, reports) && IsRunInput(ctx, "AddSplits.txt")) {
        // The folder last: a long one is cut at the end of the box.
        return RefuseParameter(ctx, ParameterKeyId::AddSplits,
                               "the run's \"AddSplits.txt\" would replace the input: change Mask, or set "
                               "AddSplits = N; " + mask);
    }
    // A run that loads no traffic writes no splits.
    if (ctx.params.LoadTraffic == 'N') return true;
    const std::string line = UnreadFileReplaced(ctx, reports, "AddSplits.txt", mask, " (the direction splits)");
    if (!line.empty()) named.push_back(line);
    return true;
}

// The refinement writes its changes into the project folder for a later run,
// which reads them with AddRTrips 'Y' (that run's loop the refinement says
// itself); a file of their names the run does not read is named.
void NameRefinedChangeTables(Context& ctx, std::vector<std::string>& named) {
    if (ctx.params.LoadTraffic == 'N') return;  // nothing to refine
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    for (const std::string& name : RefinedChangeTables(ctx)) {
        const std::string line =
            UnreadFileReplaced(ctx, project, name, "TableRefine = " + std::string(1, ctx.params.TableRefine),
                               " (the refinement's changes, which a later run reads with AddRTrips = Y)");
        if (!line.empty()) named.push_back(line);
    }
}

}  // namespace

bool CheckExportClashes(Context& ctx) {
    // The files of the project folder that the run replaces and does not read.
    std::vector<std::string> named;
    if (!CheckSplitsReport(ctx, named)) return false;
    NameRefinedChangeTables(ctx, named);
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    // The inputs the run hands over to the next run.
    std::vector<std::string> handedOver;
    for (const RunExport& e : RunExports(ctx)) {
        // The file of the project folder a read of the name finds: any case of it.
        const std::string inputPath = ctx.files.Resolve(project, e.name);
        const bool read = IsRunInput(ctx, e.name);
        const std::string_view reader = read ? InputSwitchOf(ctx, e.name) : std::string_view();
        const std::string file = "the run's \"" + e.name + "\"";
        const std::string folder = RunFolderPath(ctx, e.folder);
        const RunFolderKey placed = RunFolderKeyOf(ctx, e.folder);
        const std::string key(placed.key);
        if (!IsProjectFolder(ctx, folder)) {
            // A folder of its own: the project's input reached through a link
            // there is handed over; any other file of the name there is the
            // next project's.
            if (read && LinkedToInput(ctx, ctx.files.Resolve(folder, e.name), inputPath)) {
                named.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " in " + folder +
                                " replaces the input \"" + FileNameOf(inputPath) + "\" that " + std::string(reader) +
                                " = Y reads, for the next run (a symbolic link makes them one file)");
            } else if (const std::string line =
                           NextProjectFileReplaced(ctx, folder, placed, e.name, ExportKeyWords(ctx, e, false));
                       !line.empty()) {
                named.push_back(line);
            }
        } else if (!read) {
            const std::string line =
                UnreadFileReplaced(ctx, folder, e.name, ExportKeyWords(ctx, e, false), NoLaterReader(ctx, placed));
            if (!line.empty()) named.push_back(line);
        } else {
            // The input is replaced only where the planner named the folder.
            if (placed.value.empty()) {
                ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues),
                               ExportKeyWords(ctx, e, true) + ", " + key + " empty: \"" + e.name +
                                   "\" would replace the input " + std::string(reader) +
                                   " = Y reads; name the project folder ('.') in " + key +
                                   " to let the export replace it, or a folder of its own; or set " +
                                   std::string(e.key) + " = " + NoExport(e.key),
                               0);
                return false;
            }
            handedOver.push_back(ExportKeyWords(ctx, e, false) + ": " + file + " replaces the input \"" +
                                 FileNameOf(inputPath) + "\" that " + std::string(reader) +
                                 " = Y reads, for the next run (" + key + " = \"" + placed.value +
                                 "\", the project folder)");
        }
    }
    for (const std::string& line : handedOver) AddHistoryLine(ctx, line);
    for (const std::string& line : named) AddReadingWarning(ctx, line);
    return true;
}

}  // namespace kez
