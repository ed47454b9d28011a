// The Run command's driver: the folders it holds against a second run, the run
// log, the hooks PreRun and PostRun, the project's run and the cascade folders
// that PostRun or "Param.txt" point to; and RunProject, one complete run of the
// project in ProjectFolder.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/context.h"
#include "model/hand_overs.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "model/messages/run_end_lines.h"
#include "model/messages/step_guard.h"
#include "model/parameter_checks.h"
#include "model/progress.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/run_workers.h"
#include "platform/files.h"
#include "platform/locking_attribute.h"
#include "run/context_assembly.h"
#include "run/model_steps.h"
#include "run/passes/convergence.h"
#include "run/project/input_clashes.h"
#include "run/project/name_parameters.h"
#include "run/project/output_name_checks.h"
#include "run/project/parameter_file.h"
#include "run/project/run_folder_locks.h"
#include "run/project/run_start.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "run/run_drivers.h"

namespace kez {

namespace {

template <class Step>
void Call(Context& ctx, const Step& step) {
    GuardStep(ctx, [&] { step(ctx); });
}

bool LoadProjectParameters(Context& ctx) {
    bool loaded = false;
    GuardStep(ctx, [&] { loaded = ctx.steps->LoadParameters(ctx); });
    return loaded;
}

void RefuseLongCascadeFolder(Context& ctx, const std::string& folder) {
    ShowFatalError(ctx, "The cascade folder is longer than 255 characters!", folder, 0);
}

// "History.txt" of the reports folder, created empty; false when it cannot be,
// with `why` naming the file and saying whether its folder is missing or cannot be written.
bool CreateHistoryFile(Context& ctx, std::string& why) {
    const std::string folder = ReportsFolder(ctx);
    const std::string path = ctx.files.Resolve(folder, "History.txt");
    // A History the planner protected from writing stays as it is; the
    // attribute first: it holds whatever the mode says.
    if (const OutputName file = ctx.outputs.Look(path); file.at == Standing::File) {
        if (const std::string attribute = LockingAttribute(file.file); !attribute.empty()) {
            why = FileDetail(path, 0, "marked " + attribute + ": " + AttributeAdvice(attribute));
            return false;
        }
        if (file.isProtected) {
            why = FileDetail(path, 0, ProtectedText(file) + ": make it writable");
            return false;
        }
    }
    const int error = MakeHistoryFile(ctx, path);
    if (error != 0) {
        std::string folderName = folder.empty() ? std::string(".") : folder;
        while (folderName.size() > 1 && folderName.back() == kPathSeparator) folderName.pop_back();
        const OutputName atFolder = ctx.outputs.Look(folderName);
        // A folder whose name differs by letter case alone is another folder:
        // the folder Mask names does not exist; the one that stands there is named.
        const OutputName exactly = ctx.outputs.Look(folderName, false, true);
        const bool otherCase = atFolder.at == Standing::Folder && exactly.at == Standing::Nothing && !exactly.link;
        why = FileDetail(path, 0, FolderProblem(otherCase ? exactly : atFolder, ctx.outputs.Look(path), error));
        if (otherCase) {
            std::string other = atFolder.path;
            while (other.size() > 1 && other.back() == kPathSeparator) other.pop_back();
            why += " (Mask = \"" + ctx.params.Mask + "\"); \"" + other.substr(other.find_last_of(kPathSeparator) + 1) +
                   "\" stands there, a folder of another letter case";
        }
        return false;
    }
    return true;
}

// Hand CascadeDirectory to the hook PostRun in the 256-character buffer and take
// back what the hook left there, read within the buffer's bounds.
void CallPostRun(Context& ctx, int cascadeIndex) {
    std::string& cascade = ctx.params.CascadeDirectory;
    if (cascade.size() > kMaxCascadeFolder) {
        RefuseLongCascadeFolder(ctx, cascade);
        return;
    }
    char buffer[kCascadeBufferSize] = {};
    std::memcpy(buffer, cascade.data(), cascade.size());
    // A False answer leaves the run's end line in place and names the hook after it.
    if (!ApplyHookAnswer(ctx, ctx.hooks->PostRun(static_cast<std::int32_t>(cascadeIndex), buffer))) {
        AddHistoryLine(ctx, "PostRun termination.");
    }
    const std::size_t length = strnlen(buffer, kCascadeBufferSize);
    if (length == kCascadeBufferSize) {
        // No NUL in the buffer: the answer does not fit the hook's contract.
        RefuseLongCascadeFolder(ctx, std::string(buffer, kMaxCascadeFolder) + "...");
        cascade.clear();
        return;
    }
    cascade.assign(buffer, length);
}

}  // namespace

void RunWithCascades(Context& ctx) {
    RunState& run = ctx.run;
    ParameterStore& p = ctx.params;

    // A stop from outside before this point leaves the previous History as it was.
    if (!BeginHistoryUnlessStopped(ctx)) {
        run.RunCommandTerminated = true;
        return;
    }
    ClearHistoryMemo(ctx);
    // An empty reports folder is the project folder: ReportsFolder resolves it.
    ForgetHistoryFile(ctx);
    // Refused before the History is created: another run's record, or a network
    // saved as the History's file, is left as it was.
    RunFolderLocks locks(ctx.steps->LockFolder);
    if (!locks.Hold(ctx)) return;
    PutBackWhatAKilledRunLeft(ctx);
    if (!CheckHistoryClash(ctx) || !CheckHistoryLink(ctx)) return;
    const std::size_t homeLocks = locks.Count();
    std::string why;
    if (!CreateHistoryFile(ctx, why)) {
        ShowFatalError(ctx, LoadMessage(ctx, 663), why, 0);  // "Reports folder not found!"
        return;
    }
    locks.TellUnlocked(ctx);
    if (p.CascadeDirectory.size() > kMaxCascadeFolder) {
        RefuseLongCascadeFolder(ctx, p.CascadeDirectory);
        return;
    }

    int cascadeIndex = 0;
    const int cascadeLimit = p.MaximumCascades;  // the cascade folders' parameters do not change it

    // A run whose start found its cascade folder missing ("Cannot find cascade
    // folder!") names it once: the cascade does not go on to that folder.
    std::size_t notRunBefore = run.CascadesNotRun.size();
    std::string cascadeOfTheRun = p.CascadeDirectory;
    const auto refusedItsCascade = [&] {
        return run.CascadesNotRun.size() > notRunBefore && p.CascadeDirectory == cascadeOfTheRun;
    };

    // A False answer: the project does not run, and the History says which hook stopped it.
    if (!ApplyHookAnswer(ctx, AskHook(ctx, ctx.hooks->PreRun))) AddHistoryLine(ctx, "PreRun termination.");
    if (!ctx.Stopped()) RunProject(ctx);
    // Also after a stopped run: a True answer clears the stop.
    CallPostRun(ctx, 0);

    const std::string home = run.ProjectFolder;
    while (!ctx.Stopped() && !p.CascadeDirectory.empty() && cascadeIndex < cascadeLimit && !refusedItsCascade()) {
        ++cascadeIndex;
        // Folders end with the separator, as a changed project folder does; a
        // relative cascade folder is taken from the folder whose run named it.
        const std::string namedBy = run.ProjectFolder;
        run.ProjectFolder = ProjectFolderPath(ctx, p.CascadeDirectory);
        ShowProjectFolderBox(ctx, true);
        // The cascade folder's project is held before its "Param.txt" is read, and
        // its record acted on first; refused, it ends as every stopped run ends.
        const ProjectLoad load = HoldAndLoadProject(ctx, locks, true);
        if (load == ProjectLoad::Refused) {
            WriteTerminatedLine(ctx);
            break;
        }
        if (load == ProjectLoad::NotLoaded) {
            // The cascade ends here as a run ends: its reason, then "Terminated".
            // No run was made in that folder: what is said of it names the
            // project whose CascadeDirectory led there.
            OpenFatalRecord(ctx);
            ShowFatalError(ctx, LoadMessage(ctx, 588), ctx.run.ParametersProblem, 0);  // "Unable to find cascade folder!"
            WriteFatalRecord(ctx);
            WriteTerminatedLine(ctx, false);
            run.CascadesNotRun.push_back("the cascade folder that CascadeDirectory of " + namedBy +
                                         " names was not run: " + ctx.run.ParametersProblem + ".");
            break;
        }
        // The cascade folder's project holds its folders while it runs; refused, it
        // ends as the failed load above does, as every stopped run ends.
        OpenFatalRecord(ctx);
        const bool held = locks.Hold(ctx);
        WriteFatalRecord(ctx);
        if (!held) {
            WriteTerminatedLine(ctx);
            break;
        }
        PutBackWhatAKilledRunLeft(ctx);
        locks.TellUnlocked(ctx);
        notRunBefore = run.CascadesNotRun.size();
        cascadeOfTheRun = p.CascadeDirectory;
        RunProject(ctx);
        CallPostRun(ctx, cascadeIndex);
        locks.ReleaseAfter(homeLocks);
    }

    if (cascadeIndex > 0) {
        run.ProjectFolder = home;
        ShowProjectFolderBox(ctx, false);
        if (!LoadProjectParameters(ctx)) ShowStatus(ctx, 528);  // "No parameters loaded!"
    }
}

void RunProject(Context& ctx) {
    // The folders' listings answer for the folders at their paths now: a hook or
    // the planner may have put others there since they were listed.
    ctx.files.RecheckFolders();
    // What an earlier run handed over is never taken for this one's.
    ReleaseHandOvers(ctx);
    AssembleContext(ctx);
    RunState& run = ctx.run;
    ParameterStore& p = ctx.params;
    const ModelSteps& steps = *ctx.steps;

    run.ProgressTotal = 1;
    run.ProgressDone = 0;
    ctx.host.SetProgress(0);
    WindowOf(ctx).SetProgressTextBold(true);
    ShowStatusText(ctx, "Kez II is active.");
    run.ProcessorCount = run.ProcessorCountOverride > 0 ? run.ProcessorCountOverride : ProcessorCount();
    run.RunEndDeletions.clear();
    // Links at the outputs' names are set aside until the run ends, each recorded
    // first in the record of the folder of the run its name lies in.
    ctx.outputs.BeginRun(RunHeldFolders(ctx));
    run.MovementsWritten = false;
    run.FreeFlowPathClass = false;
    for (std::size_t i = 2; i <= 10; ++i) {
        if (p.ClassList[i] != '-' && p.ClassDynamicPaths[i] == 'F') run.FreeFlowPathClass = true;
    }
    EnableRunMenus(ctx, false);
    ctx.host.SetWindowIcon(WindowIcon::FlyingArrow);
    run.HistoryLinesOnce.clear();
    // Open before the History's first line: a stop asked from outside once that
    // line is out keeps its reason.
    OpenFatalRecord(ctx);
    AddHistoryLine(ctx, LoadMessage(ctx, 590) + run.ProjectFolder);  // "Parameters from: "
    for (const std::string& line : run.LeftByKilledRun) AddHistoryLine(ctx, line);
    run.LeftByKilledRun.clear();
    run.TextsNotGiven.insert(run.TextsNotGiven.end(), run.WrittenPartWay.begin(), run.WrittenPartWay.end());
    run.WrittenPartWay.clear();
    // What the load of "Param.txt" passed over (the run start leaves such a file as written).
    // What was misread, and a value left out that a save writes as a blank, is a
    // warning as well (the command line's error output); only the first sets its status.
    for (const std::string& finding : run.ParameterFileFindings) {
        if (ParameterFindingMisread(finding) || ParameterFindingLeftOut(finding)) {
            AddReadingWarning(ctx, finding);
        } else {
            AddHistoryLine(ctx, finding);
        }
    }
    // What the load of the intersection and emission tables read otherwise than written.
    for (const std::string& finding : run.TableFileFindings) AddReadOtherwiseFinding(ctx, finding);
    // Said again at the command's end: the run may end "Done" on what it read.
    if (!run.ParameterFileMisread.empty()) {
        run.MisreadParameterFiles.push_back(run.ParameterFileMisread + " (" + run.ProjectFolder + ")");
    }
    // Empty and relative folder names stay as the user wrote them: every path is
    // resolved from the project folder when it is used (ReportsFolder, TempFolder),
    // so the parameters this run saves name no absolute folder the user did not
    // write, and a copy of the project folder is a scenario of its own.
    ctx.host.ProcessPendingMessages();

    run.RemainingPasses = -1;  // a fresh run
    run.DynamicRun = p.DoDynamics == 'Y';
    // A file left at a name whose link is aside would be written over: no run,
    // and nothing written but the History.
    const bool notMade = StopsAtFilesAtSetAsideNames(ctx);
    if (notMade) {
        // Nothing of a run to end: no end line, and no stop (a cascade goes on).
    } else if (!CheckRunParameters(ctx) || !CheckNameParameters(ctx)) {
        // Values no run can use (thread or interval counts, names that lead out of
        // the project): the fatal error was shown.
        WriteFatalRecord(ctx);
        WriteTerminatedLine(ctx);
    } else if (run.DynamicRun) {
        RunIntervals(ctx);
    } else {
        RunSinglePeriod(ctx);
    }
    // Closed also when the run ended without an end line (HaltAtTimes): later
    // errors are written as they come.
    WriteFatalRecord(ctx);

    Call(ctx, steps.ReleaseRunMemory);
    if (!ctx.Stopped() && !notMade) {
        Call(ctx, steps.RunAutoConversions);
        Call(ctx, steps.WriteAddSplits);
    }
    DeleteRunEndFiles(ctx);
    // The links at the outputs' names go back, their files given what the run wrote.
    for (const std::string& problem : ctx.outputs.EndRun()) {
        AddReadingWarning(ctx, problem);
        run.TextsNotGiven.push_back(problem);
    }
    // A stopped run (a signal, a fatal error, a hook) did not end without
    // writing them: every link it set aside is back.
    if (!ctx.Stopped() && !notMade) DropStaleLinksNotWritten(ctx);
    // What the steps handed over goes with the run, and so do the worker threads:
    // a window that runs again in the same process holds nothing of this run
    // meanwhile (a run that stopped between passes held the next pass's network).
    ReleaseHandOvers(ctx);
    Call(ctx, steps.ClearNetworkTables);
    EndWorkerThreads(ctx);
    EnableRunMenus(ctx, true);
    if (!ctx.Stopped()) ctx.host.SetWindowIcon(WindowIcon::LandedArrow);
    ctx.host.SetProgress(0);
    WindowOf(ctx).SetProgressTextBold(false);
    ShowStatus(ctx, 507);  // "Kez II is inactive."
}

}  // namespace kez
