// The two pass drivers: what runs on which pass and interval, in which order,
// the convergence test, the History time stamps and the end of a run.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/run_end_lines.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/pass_count.h"
#include "model/progress.h"
#include "model/run_workers.h"
#include "paths/path_state.h"
#include "paths/paths_services.h"
#include "platform/files.h"
#include "refine/refine_services.h"
#include "run/model_steps.h"
#include "run/passes/convergence.h"
#include "run/project/user_hooks.h"
#include "run/run_drivers.h"

namespace kez {

namespace {

// Call a step at the step boundary: a file error or lack of memory that escapes
// it becomes the fatal error that stops the run, not the end of the program.
template <class Step, class... Args>
void Call(Context& ctx, const Step& step, Args... args) {
    GuardStep(ctx, [&] { step(ctx, args...); });
}

bool Clear(const Context& ctx) { return !ctx.Stopped(); }

// The run-wide flags every run starts from; ClassesDefined is computed afresh so
// that a run without classes does not inherit the classes of an earlier run, and
// no class times of an earlier run stand in for the planner's tables of the modes.
void ResetClassFlags(Context& ctx) {
    RunState& run = ctx.run;
    run.ClassesDefined = false;
    for (int i = 1; i <= 10; ++i) {
        if (ctx.params.ClassList[static_cast<std::size_t>(i)] != '-') run.ClassesDefined = true;
        run.ClassOwnTimes[static_cast<std::size_t>(i)] = false;
    }
    run.ClassModeTimesWritten.fill(false);
}

void WriteStartLines(Context& ctx) {
    AddHistoryLine(ctx, "Kez II Version: " + GetProgramVersion());
    AddHistoryLine(ctx, TimeLine());
}

// The per-class volumes of the pass go back, then FreeLefts in any case.
void ReleasePassVolumes(Context& ctx) {
    if (ctx.run.ClassVolumesAllocated) {
        Call(ctx, ctx.steps->ReleaseClassVolumes);
        ctx.run.ClassVolumesAllocated = false;
    }
    Call(ctx, ctx.steps->FreeLefts);
}

void ShowPassIcons(Context& ctx) {
    if (!Clear(ctx)) return;
    const int third = (ctx.params.EquilibriumIter + 1) / 3;
    if (ctx.run.RemainingPasses == third) ctx.host.SetWindowIcon(WindowIcon::LandingArrow);
    if (ctx.run.RemainingPasses == 2 * third) ctx.host.SetWindowIcon(WindowIcon::FlatArrow);
}

bool RefineThisPass(const Context& ctx) {
    const int n = ctx.params.EquilibriumIter;
    return ctx.params.TableRefine != 'N' && ((ctx.run.RemainingPasses > 0 && n > 0) || n == 0);
}

// Another pass follows while passes remain and the run goes on. The pass count
// also bounds the loop: a run has at most EquilibriumIter + 1 passes, whatever
// the pass preparation left in RemainingPasses.
bool AnotherPass(const Context& ctx, int passNumber) {
    return !PassesDone(ctx) && Clear(ctx) && passNumber < std::max(ctx.params.EquilibriumIter, 0) + 1;
}

// The hook after the averaging of a pass is asked also when the averaging failed,
// but its True answer does not clear that stop: a fatal error of the averaging
// ends the run "Terminated", never "Done". A False answer stops the run.
void AskPostIteration(Context& ctx) {
    const bool stopped = ctx.Stopped();
    const bool answer = AskHook(ctx, ctx.hooks->PostIteration);
    ApplyHookAnswer(ctx, answer && !stopped);
    // The hook's own stop is named before the run's end line, as the hooks of the pass are.
    if (!answer && !stopped) AddHistoryLine(ctx, "PostIteration termination.");
}

// A run that loaded no vehicle on any link names the trip sources its switches
// turned on, each of which gave none (or says that none was turned on).
std::string NoTripsLine(const ParameterStore& p) {
    std::vector<std::string> sources;
    bool purposes = false;
    for (std::size_t i = 1; i <= 8; ++i) purposes = purposes || p.DoPurpose[i] == 'Y';
    if (purposes) sources.emplace_back("the model's trips (DoPurpose)");
    const std::pair<char, const char*> tables[] = {
        {p.GetVehicleTrips, "AddVTrips (GetVehicleTrips)"}, {p.GetPersonTrips, "AddPTrips (GetPersonTrips)"},
        {p.AddODKFactors, "AddKTrips (AddODKFactors)"},     {p.AddDTrips, "AddDTrips (AddDTrips)"},
        {p.AddFTrips, "AddFTrips (AddFTrips)"},             {p.AddMTrips, "AddMTrips (AddMTrips)"},
    };
    for (const auto& [flag, source] : tables) {
        if (flag == 'Y') sources.emplace_back(source);
    }
    std::string line = "No trips were loaded: ";
    if (sources.empty()) return line + "no trip source is turned on (DoPurpose, GetVehicleTrips, GetPersonTrips).";
    for (std::size_t i = 0; i < sources.size(); ++i) line += (i == 0 ? "" : "; ") + sources[i] + " gave none";
    return line + ".";
}

// LoadTraffic 'N': a land-use-only run ends after the land-use step, "Terminated";
// the History says why, once, before the end line.
void EndLandUseOnlyRun(Context& ctx) {
    if (!ctx.Stopped()) {
        AddHistoryLine(ctx, "No trips were loaded: LoadTraffic = N, a land-use-only run, ends after the land-use step.");
    }
    ctx.StopRun();
}

// The loaded network carries the loaded times, the intersection and ramp delays and
// the measures of effectiveness: a run that loads trips with Output other than 'Y'
// ends "Done" without any of them, and says so.
std::string NoLoadedNetworkLine(char output) {
    const bool printable = output > ' ' && output <= '~';
    return std::string("No loaded network was written: Output = \"") + (printable ? std::string(1, output) : "") +
           "\" (not Y), so there are no loaded times or delays, no \"Output.dta\", no \"MOE.txt\" and no "
           "\"Total VHT\".";
}

// The run's first fatal error, if any, says why it stopped, right before its end line.
// A run that loads traffic (LoadTraffic anything but 'N', a blank of a file that
// lacks the key included) and loaded none says so; one that loaded trips but wrote
// no loaded network says that.
void WriteEndLine(Context& ctx, int doneBlanks) {
    if (!ctx.Stopped() && ctx.params.LoadTraffic != 'N' && !ctx.run.TripsLoaded) {
        AddHistoryLine(ctx, NoTripsLine(ctx.params));
    }
    if (!ctx.Stopped() && ctx.run.TripsLoaded && ctx.params.Output != 'Y') {
        AddHistoryLine(ctx, NoLoadedNetworkLine(ctx.params.Output));
    }
    // One look at the flag: a stop asked now from another thread is not half taken.
    const bool stopped = ctx.Stopped();
    // A run that converged before its last pass is done all the same: the bar goes full.
    if (!stopped) CompleteProgress(ctx);
    WriteFatalRecord(ctx);
    if (stopped) {
        WriteTerminatedLine(ctx);
    } else {
        AddHistoryLine(ctx, DoneLine(doneBlanks));
    }
}

}  // namespace

void RunIntervals(Context& ctx) {
    RunState& run = ctx.run;
    const ModelSteps& steps = *ctx.steps;
    const ParameterStore& p = ctx.params;

    WriteStartLines(ctx);
    // The run start refused counts outside 1..255; the clamp keeps the tables safe all the same.
    run.IntervalCount = std::clamp(p.NumberOfIntervals, 1, 255);
    Call(ctx, steps.CreateQueueLengthList);
    ResetClassFlags(ctx);
    run.TripsLoaded = false;
    SetHeapForRun(ctx);
    ctx.workers->GiveBacks() = {};
    ctx.paths->WorkerSlotsMade = 0;
    ctx.model.network.LineIndexesMade = 0;
    run.AddATripsExists.fill(false);

    for (int pass = 1;; ++pass) {
        run.ClassVolumesAllocated = false;
        for (int k = 1; k <= run.IntervalCount; ++k) {
            run.CurrentInterval = k;
            // Called also when the run is stopped: it then returns after its first steps.
            Call(ctx, steps.PrepareIntervalPass);
            if (k == 1) Call(ctx, steps.SizeNodeApproaches);
            // A stopped run passes its remaining intervals without a clock line:
            // the reason for the stop stays the last line before "Terminated".
            if (Clear(ctx)) AddHistoryLine(ctx, TimeLine());
            if (p.HaltAtTimes == 'Y' && Clear(ctx)) {
                // The run ends here, not stopped: no model step and no end-of-run line.
                // A stopped run goes on to its end as any stopped run does: "Terminated".
                Call(ctx, steps.FreeQueueLengthList);
                return;
            }
            if (k == 1 && Clear(ctx) && run.TransitRequired && FirstPass(ctx)) Call(ctx, steps.RunTransit, 1);
            if (Clear(ctx) && ctx.model.network.LandUseData) Call(ctx, steps.RunLandUseModel);
            if (p.LoadTraffic == 'N') EndLandUseOnlyRun(ctx);
            if (Clear(ctx)) Call(ctx, steps.RunModelPass);
        }
        ReleasePathWorkerSlots(ctx);
        ReleasePassVolumes(ctx);
        // The value of this pass, before its own averaging overwrites the RMS changes.
        // It is tested before the averaging, so that an early last pass averages as
        // the last (n = EquilibriumIter, cascade exports).
        const bool first = FirstPass(ctx);
        TestConvergence(ctx, IntervalConvergenceValue(ctx, pass));
        if (Clear(ctx) && !first) {
            // The averaging's arrays stand on what the loaded networks' writers
            // freed at the top of this thread's heap unless it goes back first.
            GiveBackOwnFreedMemory(ctx);
            // The first interval whose averaging fails ends the averaging of the pass.
            for (int k = 1; k <= run.IntervalCount && Clear(ctx); ++k) Call(ctx, steps.AverageVolumes, k);
            if (Clear(ctx)) Call(ctx, steps.ComputeQueueLengths);
            if (Clear(ctx) && p.LeftTurnPenalties == 'Y' && p.UseQueueDelays == 'Y') Call(ctx, steps.AddQueuePenalties);
            AskPostIteration(ctx);
        }
        if (Clear(ctx) && p.LabelFiles == 'Y' && PassesDone(ctx)) {
            for (int k = 1; k <= run.IntervalCount; ++k) Call(ctx, steps.LabelVolumeReports, k);
            Call(ctx, steps.MergeIntervalOutputs);
            Call(ctx, steps.WriteQueueLengthReport);
        }
        if (Clear(ctx) && ctx.model.DelayDetailsWritten && p.LabelFiles == 'Y') {
            for (int k = 1; k <= run.IntervalCount; ++k) {
                Call(ctx, steps.WriteCycleLengthReport, k);
                Call(ctx, steps.LabelDelayReports, k);
            }
        }
        if (Clear(ctx) && ctx.model.DelayDetailsWritten) Call(ctx, steps.WriteDelayTables);
        if (Clear(ctx) && RefineThisPass(ctx)) {
            Call(ctx, steps.RefineIntervalTables);
            // Only the factor files the refinement wrote are labelled: none for a
            // method without a per-interval form, none after the report range.
            if (Clear(ctx) && p.LabelFiles == 'Y' && RefinesPerInterval(p.TableRefine)) {
                const int refined = std::min(run.IntervalCount, p.ReportIntervalEnd);
                for (int k = 1; k <= refined; ++k) Call(ctx, steps.LabelODFactors, k);
            }
        }
        ShowPassIcons(ctx);
        if (Clear(ctx) && run.TransitRequired && PassesDone(ctx)) Call(ctx, steps.RunTransit, 2);
        if (!AnotherPass(ctx, pass)) break;
    }

    if (Clear(ctx) && p.TableRefine != 'N') Call(ctx, steps.SplitRecordsByInterval, false);
    if (Clear(ctx) && ctx.model.network.SelectLinksPresent) Call(ctx, steps.SplitRecordsByInterval, true);
    if (Clear(ctx) && p.Intermediate == 'N') Call(ctx, steps.DeleteClassTempFiles);
    Call(ctx, steps.FreeQueueLengthList);
    Call(ctx, steps.ReleaseIntervalAddedTimes);
    WriteEndLine(ctx, 3);
    Call(ctx, steps.SendRunNotice);
}

void RunSinglePeriod(Context& ctx) {
    RunState& run = ctx.run;
    const ModelSteps& steps = *ctx.steps;
    const ParameterStore& p = ctx.params;

    WriteStartLines(ctx);
    ResetClassFlags(ctx);
    run.TripsLoaded = false;
    SetHeapForRun(ctx);
    ctx.workers->GiveBacks() = {};
    ctx.paths->WorkerSlotsMade = 0;
    ctx.model.network.LineIndexesMade = 0;
    run.AddATripsExists[1] = false;

    // The value the next pass tests: the RMS change of this pass's averaging.
    double value = kUnconvergedValue;
    for (int pass = 1;; ++pass) {
        run.IntervalCount = 1;
        run.CurrentInterval = 1;
        Call(ctx, steps.PreparePass);
        Call(ctx, steps.SizeNodeApproaches);
        if (Clear(ctx)) AddHistoryLine(ctx, TimeLine());
        // Not stopped: no model step, no end-of-run line. A stopped run goes on to
        // its end as any stopped run does: "Terminated".
        if (p.HaltAtTimes == 'Y' && Clear(ctx)) return;
        const bool first = FirstPass(ctx);
        if (Clear(ctx) && run.TransitRequired && first) Call(ctx, steps.RunTransit, 1);
        if (Clear(ctx) && ctx.model.network.LandUseData) Call(ctx, steps.RunLandUseModel);
        if (p.LoadTraffic == 'N') EndLandUseOnlyRun(ctx);
        run.ClassVolumesAllocated = false;
        if (Clear(ctx)) Call(ctx, steps.RunModelPass);
        ReleasePathWorkerSlots(ctx);
        ReleasePassVolumes(ctx);
        // The test comes before the averaging, so that an early last pass averages as
        // the last (n = EquilibriumIter, cascade exports).
        TestConvergence(ctx, value);
        if (Clear(ctx) && !first) {
            GiveBackOwnFreedMemory(ctx);  // as in the intervals' averaging above
            Call(ctx, steps.AverageVolumes, 0);
            AskPostIteration(ctx);
        }
        if (Clear(ctx) && run.TransitRequired && PassesDone(ctx)) Call(ctx, steps.RunTransit, 2);
        value = first ? kUnconvergedValue : ctx.model.IntervalRMSChange[0];
        if (Clear(ctx) && p.LabelFiles == 'Y' && PassesDone(ctx)) Call(ctx, steps.LabelVolumeReports, 1);
        if (Clear(ctx) && ctx.model.DelayDetailsWritten && p.LabelFiles == 'Y') {
            Call(ctx, steps.WriteCycleLengthReport, 0);
            Call(ctx, steps.LabelDelayReports, 0);
        }
        if (Clear(ctx) && RefineThisPass(ctx)) {
            Call(ctx, steps.RefineTripTable);
            if (Clear(ctx) && p.LabelFiles == 'Y') Call(ctx, steps.LabelODFactors, 0);
        }
        ShowPassIcons(ctx);
        if (!AnotherPass(ctx, pass)) break;
    }

    Call(ctx, steps.ReleaseAddedTimes);
    if (Clear(ctx) && p.Intermediate == 'N') Call(ctx, steps.DeleteClassTempFiles);
    WriteEndLine(ctx, 2);
    Call(ctx, steps.SendRunNotice);
}

}  // namespace kez
