#include "run/model_steps.h"

#include "model/context.h"
#include "run/main_sequence.h"
#include "run/pass_preparation.h"
#include "run/run_notice.h"

namespace kez {

namespace {

// Stand-in for a step whose subsystem is not built yet: it does nothing.
void NotYetBuilt(Context&) {}
void NotYetBuiltIndexed(Context&, int) {}

// Stand-in for the parameter loader: a project folder has parameters when it
// holds "Param.txt" (any case); nothing is read from it yet.
bool ParameterFilePresent(Context& ctx) {
    return !ctx.run.ProjectFolder.empty() && ctx.files.Exists(ctx.files.Resolve(ctx.run.ProjectFolder, "Param.txt"));
}

// Stand-in for the logit-nest lookup: no purpose uses any mode but the automobile.
bool NoModeInNest(Context&, int mode, int) { return mode == 0; }

}  // namespace

ModelSteps::ModelSteps()
    : LoadParameters(ParameterFilePresent),
      IsModeInNest(NoModeInNest),
      PreparePass(kez::PreparePass),
      PrepareIntervalPass(kez::PrepareIntervalPass),
      RunModelPass(kez::RunModelPass),
      ReleaseAddedTimes(kez::ReleaseAddedTimes),
      ReleaseIntervalAddedTimes(kez::ReleaseIntervalAddedTimes),
      SizeNodeApproaches(NotYetBuilt),
      ReleaseClassVolumes(NotYetBuilt),
      CreateQueueLengthList(NotYetBuilt),
      FreeQueueLengthList(NotYetBuilt),
      ReleaseRunMemory(NotYetBuilt),
      ClearNetworkTables(NotYetBuilt),
      RunTransit(NotYetBuiltIndexed),
      RunLandUseModel(NotYetBuilt),
      FreeLefts(NotYetBuilt),
      AverageVolumes(NotYetBuiltIndexed),
      ComputeQueueLengths(NotYetBuilt),
      AddQueuePenalties(NotYetBuilt),
      LabelVolumeReports(NotYetBuiltIndexed),
      MergeIntervalOutputs(NotYetBuilt),
      WriteQueueLengthReport(NotYetBuilt),
      WriteCycleLengthReport(NotYetBuiltIndexed),
      LabelDelayReports(NotYetBuiltIndexed),
      WriteDelayTables(NotYetBuilt),
      RefineIntervalTables(NotYetBuilt),
      RefineTripTable(NotYetBuilt),
      LabelODFactors(NotYetBuiltIndexed),
      SplitRecordsByInterval([](Context&, bool) {}),
      DeleteClassTempFiles(NotYetBuilt),
      RunAutoConversions(NotYetBuilt),
      WriteAddSplits(NotYetBuilt),
      SendRunNotice([](Context& ctx) { kez::SendRunNotice(ctx); }) {}

}  // namespace kez
