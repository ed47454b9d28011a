#include "run/project/startup.h"

#include <filesystem>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "model/messages/step_guard.h"
#include "platform/files.h"
#include "run/model_steps.h"
#include "run/project/parameter_file.h"
#include "run/project/run_folder_locks.h"
#include "run/project/run_start.h"
#include "run/run_drivers.h"

namespace kez {

namespace {

bool BeginsWithAuto(const std::string& arg) { return arg.size() >= 4 && EqualsNoCase(arg.substr(0, 4), "auto"); }

// The word itself, in any case: the first argument's automatic mode.
bool IsAutoWord(const std::string& arg) { return arg.size() == 4 && BeginsWithAuto(arg); }

// The project folder is held while its record is read and "Param.txt" after it,
// and let go then: a window that waits for its Run command holds nothing. A
// folder a live run holds is read as it stands, that run's record left alone
// (its Run command is refused on the folder).
bool LoadParametersGuarded(Context& ctx) {
    RunFolderLocks hold(ctx.steps->LockFolder);
    return HoldAndLoadProject(ctx, hold, false) == ProjectLoad::Loaded;
}

}  // namespace

ProjectLoad HoldAndLoadProject(Context& ctx, RunFolderLocks& locks, bool refuse) {
    ProjectLoad load = ProjectLoad::NotLoaded;
    GuardStep(ctx, [&] {
        if (refuse) OpenFatalRecord(ctx);
        const bool held = locks.HoldProject(ctx, refuse);
        if (refuse) WriteFatalRecord(ctx);
        if (!held && refuse) {
            load = ProjectLoad::Refused;
            return;
        }
        if (held && !PutBackWhatAKilledRunLeftInProject(ctx)) return;
        if (ctx.steps->LoadParameters(ctx)) load = ProjectLoad::Loaded;
    });
    return load;
}

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    const std::string first = args.empty() ? std::string() : args[0];
    if (IsAutoWord(first)) {
        line.AutoRun = true;
    } else {
        line.ProjectFolder = NormaliseFolder(first);
        if (args.size() > 1 && BeginsWithAuto(args[1])) line.AutoRun = true;
    }
    return line;
}

bool IsProgramOption(const std::string& arg) { return arg == "--version" || arg == "--help" || arg == "-h"; }

std::string CommandLineRefusal(const std::vector<std::string>& args, const FolderTest& isFolder) {
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] == '-' && !IsProgramOption(arg)) return "unknown option " + arg;
    }
    for (const std::string& arg : args) {
        if (IsProgramOption(arg) && args.size() > 1) return arg + " is given alone, with no other argument";
    }
    if (args.size() > 2) return "too many arguments";
    if (!args.empty() && BeginsWithAuto(args[0]) && !IsAutoWord(args[0]) && !isFolder(args[0])) {
        return "\"" + args[0] + "\" is neither the word \"auto\" nor a folder; a folder of that name is given as kez ./" +
               args[0];
    }
    if (args.size() == 2) {
        if (IsAutoWord(args[0])) return "nothing may follow \"" + args[0] + "\" (the folder comes first)";
        if (!BeginsWithAuto(args[1])) return "unexpected argument " + args[1] + " after the folder";
    }
    return {};
}

std::string StoppedBeforeHistoryLine(Context& ctx) {
    return OutsideStopReason(ctx) + " The run was stopped before it started; \"History.txt\" is left as it was.";
}

std::vector<std::string> RunCommandShortfalls(Context& ctx) {
    const RunState& run = ctx.run;
    std::vector<std::string> lines;
    if (run.Outside.BeforeHistory) {
        lines.push_back(StoppedBeforeHistoryLine(ctx));
        return lines;
    }
    for (const std::string& folder : run.TerminatedProjects) lines.push_back("the run of " + folder + " ended \"Terminated\".");
    lines.insert(lines.end(), run.CascadesNotRun.begin(), run.CascadesNotRun.end());
    if (run.RunCommandTerminated && run.TerminatedProjects.empty() && run.CascadesNotRun.empty()) {
        lines.emplace_back("the run was stopped (the lines above say why).");
    }
    for (const std::string& entry : run.FailedConversions) lines.push_back("automatic conversion failed: " + entry + ".");
    // A text found kept at the start first: a run that keeps its own text there
    // again says so after it.
    for (const std::string& entry : run.KeptTexts) lines.push_back(entry + ".");
    for (const std::string& entry : run.TextsNotGiven) lines.push_back(entry + ".");
    for (const std::string& entry : run.MisreadParameterFiles) {
        lines.push_back("\"Param.txt\" read otherwise than written: " + entry + ".");
    }
    for (const std::string& entry : run.SwitchesNotDone) lines.push_back("not done: " + entry + ".");
    for (const std::string& entry : run.ReadOtherwise) lines.push_back("read otherwise than written: " + entry + ".");
    return lines;
}

std::string WindowTitle(const std::string& projectFolder) {
    const std::string title = "Kez II";
    if (projectFolder.size() <= 1) return title;
    const std::string folder = projectFolder.substr(0, projectFolder.size() - 1);
    // The last separator at the second position or later.
    const std::size_t cut = folder.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0) return title;
    return title + ": " + folder.substr(cut + 1);
}

Host& WindowOf(Context& ctx) {
    ctx.host.Flush();  // what workers posted comes first
    return ctx.host.host();
}

void UpdateTitle(Context& ctx) { WindowOf(ctx).SetWindowTitle(WindowTitle(ctx.run.ProjectFolder)); }

void ShowProjectFolderBox(Context& ctx, bool cascading) {
    const std::string& folder = ctx.run.ProjectFolder;
    WindowOf(ctx).ShowProjectFolder(folder.empty() ? folder : folder.substr(0, folder.size() - 1), cascading);
}

void EnableRunMenus(Context& ctx, bool enable) { WindowOf(ctx).EnableRunMenus(enable); }

void SetModeUseFlags(Context& ctx) {
    bool used = false;
    for (int purpose = 0; purpose <= 7 && !used; ++purpose) used = ctx.steps->IsModeInNest(ctx, 1, purpose);
    ctx.run.TransitModelled = used;
}

void RunControl::ShowProjectFields() {
    UpdateTitle(ctx_);
    WindowOf(ctx_).ShowNetworkFiles(ctx_.params.HighwayName, ctx_.params.TransitName);
}

void RunControl::Start(const std::vector<std::string>& args, const std::string& currentFolder) {
    RunState& run = ctx_.run;
    WindowOf(ctx_).SetWindowTitle(LoadMessage(ctx_, 506));  // "Kez II"
    const CommandLine line = ReadCommandLine(args);
    run.AutoRun = line.AutoRun;
    run.ProjectFolder = line.ProjectFolder;
    run.StartFolder = currentFolder;
    if (run.ProjectFolder.empty()) run.ProjectFolder = NormaliseFolder(currentFolder);
    if (!currentFolder.empty() && std::filesystem::path(run.ProjectFolder).is_relative()) {
        const std::filesystem::path full = std::filesystem::path(currentFolder) / run.ProjectFolder;
        run.ProjectFolder = NormaliseFolder(full.lexically_normal().string());
    }
    WindowOf(ctx_).SetRunActive(false);
    ctx_.host.SetWindowIcon(WindowIcon::BowArrow);
    ctx_.host.ProcessPendingMessages();

    run.ParametersMissing = !LoadParametersGuarded(ctx_);
    if (run.ParametersMissing) {
        ShowStatus(ctx_, 528);  // "No parameters loaded!"
        // The status says that nothing was loaded; the box says which file or folder is at fault.
        if (!run.ParametersProblem.empty()) ShowMessageBox(ctx_, run.ParametersProblem, LoadMessage(ctx_, 528));
        return;
    }
    ShowProjectFields();
    ShowProjectFolderBox(ctx_, false);
    ShowStatus(ctx_, 507);  // "Kez II is inactive."
    autoRunPosted_ = true;
}

bool RunControl::AutoRunDue() const { return autoRunPosted_ && ctx_.run.AutoRun; }

void RunControl::RunCommand() {
    if (ctx_.run.ParametersMissing) return;
    ctx_.run.RunStopped.store(false);
    ctx_.run.RunCommandTerminated = false;
    ctx_.run.TerminatedProjects.clear();
    ctx_.run.CascadesNotRun.clear();
    ctx_.run.FailedConversions.clear();
    ctx_.run.MisreadParameterFiles.clear();
    ctx_.run.SwitchesNotDone.clear();
    ctx_.run.TextsNotGiven.clear();
    ctx_.run.KeptTexts.clear();
    // LeftByKilledRun and WrittenPartWay stay: what the load put back of the project folder's
    // record goes into the History of the run that follows it.
    ctx_.run.FilesAtSetAsideNames.clear();
    ctx_.run.ReadOtherwise.clear();
    WindowOf(ctx_).SetRunActive(true);
    RunWithCascades(ctx_);
    if (!ctx_.run.HistoryFile.empty()) EndHistoryForOutsideStop(ctx_);
    if (ctx_.Stopped()) ctx_.run.RunCommandTerminated = true;
    LetGoOfHistoryFile(ctx_);  // the log belongs to the command that ended
    // A hook's True answer after the run clears RunStopped; the command still ended stopped.
    if (ctx_.run.RunCommandTerminated) ctx_.host.SetWindowIcon(WindowIcon::BowArrow);
    WindowOf(ctx_).SetRunActive(false);
}

void RunControl::Stop() { ctx_.StopRun(); }

void RunControl::SaveParameters() {
    std::string why;
    if (WriteParameterFile(ctx_, &why)) return;
    ShowMessageBox(ctx_, "Cannot write parameter file! " + why, LoadMessage(ctx_, 506));  // "Kez II"
}

void RunControl::ChangeProjectFolder(const std::string& folderText) {
    RunState& run = ctx_.run;
    const std::string previous = run.ProjectFolder;
    run.ProjectFolder = NormaliseFolder(folderText);
    if (LoadParametersGuarded(ctx_)) {
        run.ParametersMissing = false;
        ShowProjectFolderBox(ctx_, false);
        ShowStatus(ctx_, 507);
    } else {
        ShowMessageBoxById(ctx_, 561, 562);  // "Cannot read new parameters, reverting to previous set!"
        run.ProjectFolder = previous;
        run.ParametersMissing = !LoadParametersGuarded(ctx_);
        ShowProjectFolderBox(ctx_, false);
    }
    ShowProjectFields();
}

}  // namespace kez
