/*
 * Fills the step table with the program's own steps. Most entries bind a kez function of the same
 * name. IsModeInNest is adapted by a lambda that hands the context's parameter store on, and the
 * four run-wide table steps come from helpers local to this file. The create and free entries of
 * the queue length list share one helper, so both leave the list empty with its storage given
 * back. ReleaseRunMemory frees what a stopped pass left before the pass forgets its blocks, so no
 * pointer to freed memory is kept.
 */
#include "run/model_steps.h"

#include <algorithm>
#include <vector>

#include "assign/assign_services.h"
#include "demand/demand_services.h"
#include "intersections/intersections_services.h"
#include "model/context.h"
#include "model/tables/class_split.h"
#include "refine/refine_services.h"
#include "reports/reports_services.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_preparation.h"
#include "run/project/parameter_file.h"
#include "run/project/parameter_nests.h"
#include "run/project/run_notice.h"
#include "tools/tools_services.h"
#include "transit/transit_services.h"

namespace kez {

namespace {

// The run-wide tables the drivers size and empty.
void SizeNodeApproaches(Context& ctx) {
    // A negative NodeCount is taken as 0, so the size is never a wrapped huge value: 500 nodes
    // give 501 entries, -3 gives 1, and index NodeCount is always in range.
    ctx.model.NodeApproaches.resize(static_cast<std::size_t>(std::max(ctx.model.network.NodeCount, 0)) + 1);
}

// Swapping with an empty temporary drops both the items and the storage, which clear() would keep.
void ClearQueueLengthList(Context& ctx) { std::vector<QueueLengthItem>().swap(ctx.model.QueueLengthList); }

// What a stopped pass did not give back (registry blocks or class link volumes)
// goes with ReleaseAll; the pass state then forgets the blocks it named, so that no
// later step or run reaches freed memory, and gives its link volumes back.
void ReleaseRunMemory(Context& ctx) {
    PassState& pass = ctx.run.pass;
    // ReleaseAll runs only when something is left; the forgetting and the release of class volumes
    // follow in every case.
    if (ctx.run.RunDestroyList.Count() > 0 || pass.HoldsClassVolumes()) ctx.run.RunDestroyList.ReleaseAll(ctx.model);
    pass.ForgetRegistryBlocks();
    pass.ReleaseClassVolumes();
}

void ClearNetworkTables(Context& ctx) {
    // The same swap idiom empties each table and gives its storage back.
    std::vector<IntersectionPointer>().swap(ctx.model.Intersections);
    LeftsArray().swap(ctx.model.NodeApproaches);
    std::vector<LinkRecord>().swap(ctx.model.network.NetworkLinks);
}

}  // namespace

ModelSteps::ModelSteps()
    : LoadParameters(kez::LoadParameters),
      IsModeInNest([](Context& ctx, int mode, int purpose) { return kez::IsModeInNest(ctx.params, mode, purpose); }),
      PreparePass(kez::PreparePass),
      PrepareIntervalPass(kez::PrepareIntervalPass),
      RunModelPass(kez::RunModelPass),
      ReleaseAddedTimes(kez::ReleaseAddedTimes),
      ReleaseIntervalAddedTimes(kez::ReleaseIntervalAddedTimes),
      SizeNodeApproaches(kez::SizeNodeApproaches),
      ReleaseClassVolumes(kez::ReleaseClassVolumes),
      CreateQueueLengthList(ClearQueueLengthList),
      FreeQueueLengthList(ClearQueueLengthList),
      ReleaseRunMemory(kez::ReleaseRunMemory),
      ClearNetworkTables(kez::ClearNetworkTables),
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
      DeleteClassTempFiles(kez::DeleteClassTempFiles),
      RunAutoConversions(kez::RunAutoConversions),
      WriteAddSplits(kez::WriteAddSplits),
      SendRunNotice([](Context& ctx) { kez::SendRunNotice(ctx); }),
      LockFolder(FolderLock::SystemLock) {}

}  // namespace kez
