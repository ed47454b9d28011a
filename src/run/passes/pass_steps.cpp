// The program's own steps of a pass.
#include "run/passes/pass_steps.h"

#include "assign/assign_services.h"
#include "demand/demand_services.h"
#include "model/context.h"
#include "model/network/intersection_add.h"
#include "model/network/network_reader.h"
#include "model/network/network_written.h"
#include "model/progress.h"
#include "model/tables/add_files.h"
#include "model/tables/class_split.h"
#include "model/tables/skim_tables.h"
#include "model/tables/table_conversion.h"
#include "paths/paths_services.h"
#include "refine/refine_services.h"
#include "reports/reports_services.h"
#include "run/model_steps.h"
#include "run/project/run_start.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"

namespace kez {

// Each member of the default table is bound to the program's own step of the same name, and
// PreparePass builds such a table on each call. IsModeInNest is not bound directly: it forwards at
// call time through ctx.steps, so the nest test follows the run's ModelSteps table. The four Post
// entries return AskHook's answer for the hook of the same name in ctx.hooks. To replace a step,
// pass a table with that member changed to PreparePassWith or PrepareIntervalPassWith; every other
// member keeps the binding made here.
PassSteps::PassSteps()
    : IsModeInNest([](Context& ctx, int mode, int purpose) { return ctx.steps->IsModeInNest(ctx, mode, purpose); }),
      StartRun(kez::StartRun),
      ReadNetworkFile([](Context& ctx) { kez::ReadNetworkFile(ctx); }),
      CheckZoneOccupancySets([](Context& ctx) { kez::CheckZoneOccupancySets(ctx); }),
      ReadWorkingTimes(kez::ReadWorkingTimes),
      ComputeProgressTotal([](Context& ctx) { return kez::ComputeProgressTotal(ctx); }),
      AnalyzeConnections(kez::AnalyzeConnections),
      FindZoneNodes(kez::FindZoneNodes),
      RankLinksByBearing(kez::RankLinksByBearing),
      ReadMicroTripsSpread(kez::ReadMicroTripsSpread),
      ReadMicroTrips(kez::ReadMicroTrips),
      ComputeZoneSplit(kez::ComputeZoneSplit),
      ReadZoneSplit(kez::ReadZoneSplit),
      WriteTagLinks(kez::WriteTagLinks),
      WriteSplitTagList(kez::WriteSplitTagList),
      WriteDistrictList(kez::WriteDistrictList),
      BuildComplexIntersections(kez::BuildComplexIntersections),
      WriteTurns(kez::WriteTurns),
      ReadLinkTimeTable(kez::ReadLinkTimeTable),
      ProcessIntersectionAddFile(kez::ProcessIntersectionAddFile),
      BuildAllPaths(kez::BuildAllPaths),
      WriteUpNodes(kez::WriteUpNodes),
      PostPaths([](Context& ctx) { return AskHook(ctx, ctx.hooks->PostPaths); }),
      PostGeneration([](Context& ctx) { return AskHook(ctx, ctx.hooks->PostGeneration); }),
      PostDistribution([](Context& ctx) { return AskHook(ctx, ctx.hooks->PostDistribution); }),
      PostAssignment([](Context& ctx) { return AskHook(ctx, ctx.hooks->PostAssignment); }),
      SetModeUseFlags(kez::SetModeUseFlags),
      ReadAddCapacity(kez::ReadAddCapacity),
      ReadAddTiming(kez::ReadAddTiming),
      ConvertBinaryTable(kez::ConvertBinaryTable),
      GenerateTrips(kez::GenerateTrips),
      DistributeTrips(kez::DistributeTrips),
      WriteClassSplitTrips(kez::WriteClassSplitTrips),
      FreeSkimTables(kez::FreeSkimTables),
      ReadSelectZones(kez::ReadSelectZones),
      LoadMicroTripsSpread(kez::LoadMicroTripsSpread),
      LoadMicroTrips(kez::LoadMicroTrips),
      FreeMicroTripsSpread(kez::FreeMicroTripsSpread),
      FreeMicroTrips(kez::FreeMicroTrips),
      AssignClass(kez::AssignClass),
      AddUserTripTable(kez::AddUserTripTable),
      WriteDistrictTrips(kez::WriteDistrictTrips),
      DisaggregateDistrictTrips(kez::DisaggregateDistrictTrips),
      AddFratarTrips(kez::AddFratarTrips),
      CreateLoadedNetwork(kez::CreateLoadedNetwork),
      WriteClassVolumeNetwork(kez::WriteClassVolumeNetwork),
      WriteSelectLinkMatrix(kez::WriteSelectLinkMatrix),
      WriteAddBaseFromMovements(kez::WriteAddBaseFromMovements),
      WriteAddBaseFromTurnMove(kez::WriteAddBaseFromTurnMove),
      ComputeQueueLengths(kez::ComputeQueueLengths),
      LabelTripEndReports(kez::LabelTripEndReports),
      LabelDistrictReports(kez::LabelDistrictReports),
      WriteMovementReport(kez::WriteMovementReport) {}

}  // namespace kez
