#include "run/model_steps.h"

#include "assign/assign_services.h"
#include "demand/demand_services.h"
#include "intersections/intersections_services.h"
#include "model/context.h"
#include "refine/refine_services.h"
#include "reports/reports_services.h"
#include "run/main_sequence.h"
#include "run/parameter_file.h"
#include "run/parameter_nests.h"
#include "run/pass_preparation.h"
#include "run/run_notice.h"
#include "transit/transit_services.h"
#include "ui/ui_services.h"

namespace kez {

namespace {

// Stand-in for a step whose data is not built yet (the allocation registry, the
// class volume blocks, the turning-movement and intersection tables, the queue
// list, the class temporary files): it does nothing.
void NotYetBuilt(Context&) {}

}  // namespace

ModelSteps::ModelSteps()
    : LoadParameters(kez::LoadParameters),
      IsModeInNest([](Context& ctx, int mode, int purpose) { return kez::IsModeInNest(ctx.params, mode, purpose); }),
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
      RunTransit(kez::RunTransit),
      RunLandUseModel(kez::RunLandUseModel),
      FreeLefts(kez::FreeLefts),
      AverageVolumes(kez::AverageVolumes),
      ComputeQueueLengths(kez::ComputeQueueLengths),
      AddQueuePenalties(kez::AddQueuePenalties),
      LabelVolumeReports(kez::LabelVolumeReports),
      MergeIntervalOutputs(kez::MergeIntervalOutputs),
      WriteQueueLengthReport(kez::WriteQueueLengthReport),
      WriteCycleLengthReport(kez::WriteCycleLengthReport),
      LabelDelayReports(kez::LabelDelayReports),
      WriteDelayTables(kez::WriteDelayTables),
      RefineIntervalTables(kez::RefineIntervalTables),
      RefineTripTable(kez::RefineTripTable),
      LabelODFactors(kez::LabelODFactors),
      SplitRecordsByInterval(kez::SplitRecordsByInterval),
      DeleteClassTempFiles(NotYetBuilt),
      RunAutoConversions(kez::RunAutoConversions),
      WriteAddSplits(kez::WriteAddSplits),
      SendRunNotice([](Context& ctx) { kez::SendRunNotice(ctx); }) {}

}  // namespace kez
