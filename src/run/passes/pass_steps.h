// The steps one pass calls, as an overridable table: the pass preparation and the
// main sequence call every step of another subsystem through it, so a test can
// put recorders in its place and see which steps ran, in which order, with which
// arguments. A fresh table holds the program's own steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/model_state.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;
struct UserTripTableOptions;

struct PassSteps {
    using Step = std::function<void(Context&)>;
    using IndexedStep = std::function<void(Context&, int)>;
    using Hook = std::function<bool(Context&)>;
    using TableStep = std::function<void(Context&, int TableClass, int Interval, TripTableArray& Table)>;

    // The program's own steps.
    PassSteps();

    // ---- Pass preparation ----
    std::function<bool(Context&, int mode, int purpose)> IsModeInNest;
    Step StartRun;
    Step ReadNetworkFile;
    // The values of "Param.txt" that the zones' sets, known once the network is
    // read, leave no run able to use: at the first pass, before its paths.
    Step CheckZoneOccupancySets;
    IndexedStep ReadWorkingTimes;  // look-ahead offset 1 .. IntervalCount - CurrentInterval
    std::function<std::int64_t(Context&)> ComputeProgressTotal;
    Step AnalyzeConnections, FindZoneNodes, RankLinksByBearing;
    Step ReadMicroTripsSpread, ReadMicroTrips, ComputeZoneSplit, ReadZoneSplit;
    Step WriteTagLinks, WriteSplitTagList, WriteDistrictList;
    Step BuildComplexIntersections, WriteTurns;
    std::function<void(Context&, int slot, bool extra)> ReadLinkTimeTable;
    std::function<void(Context&, int interval, bool isBase)> ProcessIntersectionAddFile;
    Step BuildAllPaths, WriteUpNodes;

    // ---- Main sequence ----
    // The user hooks; each answers True to go on.
    Hook PostPaths, PostGeneration, PostDistribution, PostAssignment;
    Step SetModeUseFlags;
    Step ReadAddCapacity, ReadAddTiming;
    std::function<void(Context&, const std::string& source, const std::string& target, int destination,
                       bool perWorker, int interval)>
        ConvertBinaryTable;
    Step GenerateTrips, DistributeTrips, WriteClassSplitTrips;
    IndexedStep FreeSkimTables;  // zones
    Step ReadSelectZones;
    Step LoadMicroTripsSpread, LoadMicroTrips, FreeMicroTripsSpread, FreeMicroTrips;
    IndexedStep AssignClass;
    std::function<void(Context&, TextReader& file, const UserTripTableOptions& options)> AddUserTripTable;
    IndexedStep WriteDistrictTrips;  // kind 0: highway
    TableStep DisaggregateDistrictTrips, AddFratarTrips;
    std::function<void(Context&, int interval, bool freeFlow, int perturbation)> CreateLoadedNetwork;
    std::function<void(Context&, int interval, int vehicleClass, const ClassVolumeBlocks& volumesAB,
                       const ClassVolumeBlocks& volumesBA, const std::string& stem)>
        WriteClassVolumeNetwork;
    Step WriteSelectLinkMatrix;
    Step WriteAddBaseFromMovements, WriteAddBaseFromTurnMove;
    Step ComputeQueueLengths;
    IndexedStep LabelTripEndReports;
    Step LabelDistrictReports;
    IndexedStep WriteMovementReport;
};

}  // namespace kez
