// Path-building driver: the pass's path building, one class's trees on the workers.
#include "paths/path_driver.h"

#include <algorithm>
#include <optional>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/network_written.h"
#include "model/pass_count.h"
#include "model/progress.h"
#include "model/run_workers.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"
#include "paths/path_state.h"
#include "paths/paths_services.h"
#include "paths/preparation/prepared_network.h"
#include "paths/preparation/turn_penalties.h"
#include "paths/search/path_files.h"
#include "paths/search/path_network.h"
#include "paths/search/path_worker.h"
#include "paths/zones/zone_geometry.h"
#include "reports/reports_services.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// "NotReachable.tmp": the loading nodes that more than half of their pairs left
// or reached beyond 7200.
void WriteNotReachable(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const PathState& s = *ctx.paths;
    PathOutput file;
    const std::string folder = TempFolder(ctx);
    file.Open(ctx.outputs, ctx.files.Resolve(folder, "NotReachable.tmp"), Overwrite::InPlace);
    std::string& out = file.Buffer();
    auto list = [&](const std::vector<int>& unreachable, const std::vector<int>& pairs) {
        for (int n = 1; n <= net.NodeCount; ++n) {
            if (unreachable[At(n)] > pairs[At(n)] / 2 && net.NetworkNodes[At(n)].AreaWeight > 0) {
                AppendDecimal(out, n);
                out += "\r\n";
            }
        }
    };
    out += "Nodes Unreachable Out\r\n";
    list(s.UnreachableOutCount, s.SpreadOutCount);
    out += "Nodes Unreachable In\r\n";
    list(s.UnreachableInCount, s.SpreadInCount);
    file.Close();
}

// The seed zone: the first zone whose polygon holds the seed node, else the
// first zone whose centroid is the other end of the seed node's first link.
bool FindSeedZone(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const NodeRecord& seed = net.NetworkNodes[At(net.SeedNode)];
    for (int k = 1; k <= net.CentroidCount; ++k) {
        const NodeRecord& zone = net.NetworkNodes[At(net.ZoneNodeIndex[At(k - 1)])];
        if (zone.VertexCount > 0 && PointInPolygon(seed.X, seed.Y, zone.Vertices, zone.VertexCount) != 0) {
            ctx.paths->SeedZone = k;
            return true;
        }
    }
    // The stops name the network file and the seed tag's node.
    const std::string nodeIs = LoadMessage(ctx, 10);  // "Node is"
    if (seed.Nl < 0 || ctx.run.pass.AdjacentNodes == nullptr) {
        // "Seed tag not connected!"
        ShowFatalError(ctx, LoadMessage(ctx, 250), NetworkDetail(ctx, "in no zone polygon and without a link; " + nodeIs),
                       net.SeedNode);
        return false;
    }
    const int neighbour = ctx.run.pass.AdjacentNodes[AdjacencyIndex(seed.Ll)];
    for (int k = 1; k <= net.CentroidCount; ++k) {
        if (net.ZoneNodeIndex[At(k - 1)] == neighbour) {
            ctx.paths->SeedZone = k;
            return true;
        }
    }
    // "Seed tag not connected to a centroid!"
    ShowFatalError(ctx, LoadMessage(ctx, 251),
                   NetworkDetail(ctx, "in no zone polygon, its first link leads to node " + std::to_string(neighbour) +
                                          ", not a centroid; " + nodeIs),
                   net.SeedNode);
    return false;
}

// The centroid whose tree "Result.dta" shows: the other end of the seed node's
// first link. A seed node without links names none.
int SeedNeighbour(const Context& ctx) {
    const NetworkState& net = ctx.model.network;
    if (!net.SeedTagFound || ctx.params.Resultt != 'Y' || net.SeedNode < 1 || net.SeedNode > net.NodesRead) return 0;
    const NodeRecord& seed = net.NetworkNodes[At(net.SeedNode)];
    if (seed.Nl < 0 || ctx.run.pass.AdjacentNodes == nullptr) return 0;
    return ctx.run.pass.AdjacentNodes[AdjacencyIndex(seed.Ll)];
}

void ReportWorkerFailure(Context& ctx, PathClassJob& job) {
    if (job.failed) ShowFatalError(ctx, job.failureText, job.failureFile, 0);
}

void BuildAll(Context& ctx) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    NetworkState& net = ctx.model.network;
    PathState& s = *ctx.paths;
    s.PathErrorTotal = 0;

    if (p.ReliabilityImpedance == 'Y' || run.FreeFlowPathClass) {
        for (int l = 1; l <= net.LinkCount; ++l) {
            net.NetworkLinks[At(l)].FreeTimeAB = 0;
            net.NetworkLinks[At(l)].FreeTimeBA = 0;
        }
        if (LaterPass(ctx)) ReadFreeFlowNetwork(ctx, run.DynamicRun ? run.CurrentInterval : 0);
        if (ctx.Stopped()) return;
    }

    if (p.ZoneSpread == 'Y') {
        for (int k = 1; k <= net.CentroidCount; ++k) {
            if (net.NetworkNodes[At(net.ZoneNodeIndex[At(k - 1)])].NumberIntersections < 1) {
                ShowNetworkFatalErrorById(ctx, 586, 92, k);  // "No intersections found!", "Zone is"
            }
            if (ctx.Stopped()) return;
        }
    }

    const auto nodes = At(net.NodeCount + 1);
    s.UnreachableOutCount.assign(nodes, 0);
    s.UnreachableInCount.assign(nodes, 0);
    s.SpreadOutCount.assign(nodes, 0);
    s.SpreadInCount.assign(nodes, 0);
    s.OriginToDo.assign(At(net.CentroidCount + 1), 0);

    run.ThreadCount = PathWorkerCount(run.ProcessorCount, p.MaxThreads, net.CentroidCount);
    run.PathThreadCount = run.ThreadCount;

    if (!net.NetworkNodes.empty()) {
        NodeRecord& root = net.NetworkNodes[0];
        root.Nl = -1;
        root.Ll = 1;
        root.NodeType = 4;
    }
    WritePolygons(ctx);
    MarkTurnPenaltyNodes(ctx);
    if (!net.SingleSeedTree) WriteTreeHeader(ctx);

    if (!ctx.Stopped()) BuildClassPaths(ctx, 1);
    if (!ctx.Stopped() && !net.SingleSeedTree) {
        for (int j = 2; j <= 10 && !ctx.Stopped(); ++j) {
            if (!ClassInUse(p, j)) continue;
            if (SharesClassOneTrees(p, run, j)) {
                // Its trees are class 1's, already built: its share of the bar is done.
                AdvanceProgress(ctx, net.CentroidCount, true);
                continue;
            }
            BuildClassPaths(ctx, j);
        }
    }
    if (p.SpreadNodeTimes == 'Y' && (!run.DynamicRun || run.CurrentInterval == p.TransitInterval) &&
        !ctx.Stopped()) {
        WriteNotReachable(ctx);
    }
    for (std::vector<int>* counts :
         {&s.UnreachableOutCount, &s.UnreachableInCount, &s.SpreadOutCount, &s.SpreadInCount}) {
        std::vector<int>().swap(*counts);
    }
    std::vector<std::uint8_t>().swap(s.OriginToDo);
    // The worker slots serve the pass's later intervals' path buildings; after
    // its last, the steps (loading, the networks' copies, the averaging) run
    // without their searches' arrays and files' buffers, several megabytes a worker.
    if (!run.DynamicRun || run.CurrentInterval >= run.IntervalCount) ReleasePathWorkerSlots(ctx);
}

}  // namespace

void MarkTurnPenaltyNodes(Context& ctx) {
    const ParameterStore& p = ctx.params;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    std::vector<std::uint8_t>& priced = ctx.paths->TurnPenaltyNodes;
    priced.assign(At(net.NodesRead + 1), 0);
    for (int n = 1; n <= net.NodesRead; ++n) {
        const NodeRecord& node = net.NetworkNodes[At(n)];
        bool on = false;
        if (node.NodeType == 1) {
            const PenaltyRecord& pen = node.Penalties;
            on = pen.ThroughPenalty != 0 || pen.LeftPenalty != 0 || pen.RightOKRedPenalty != 0 ||
                 pen.RightNoRedPenalty != 0;
            if (p.ReliabilityImpedance == 'Y') on = true;
        }
        if (pass.AdjacentLinks != nullptr) {
            for (int k = 0; k <= node.Nl && !on; ++k) {
                const int link = pass.AdjacentLinks[AdjacencyIndex(node.Ll + k)];
                on = net.NetworkLinks[At(link)].LinkType == 4;
            }
        }
        priced[At(n)] = on ? 1 : 0;
    }
}

int PathWorkerCount(int processorCount, int maxThreads, int centroidCount) {
    return std::max(0, std::min(WorkerThreadCount(processorCount, maxThreads), centroidCount));
}

void BuildClassPaths(Context& ctx, int vehicleClass) {
    if (ctx.Stopped()) return;
    const ParameterStore& p = ctx.params;
    const NetworkState& net = ctx.model.network;
    if (net.SeedTagFound && !FindSeedZone(ctx)) return;
    const bool firstPass = FirstPass(ctx);
    const bool penalties = p.AddPenalty == 'Y' || (p.LeftTurnPenalties == 'Y' && !firstPass);
    ClearTurnPenalties(ctx);
    if (penalties) LoadTurnPenalties(ctx);
    if (!ctx.Stopped()) RunPathThreads(ctx, vehicleClass);
    // Penalties are loaded afresh for every class built.
    ClearTurnPenalties(ctx);
}

namespace {

char ClassLetter(const Context& ctx, int vehicleClass) {
    return vehicleClass == 1 ? '-' : ctx.params.ClassList[At(vehicleClass)];
}

bool DistanceTableWritten(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    return p.TripDistance == 'Y' && (!ctx.run.DynamicRun || ctx.run.CurrentInterval <= p.TransitInterval);
}

// What the workers keep besides their files: the "Distance" rows of the class
// for its table, and for class 1 the times and distances that the skim tables
// and trip distances take in place of reading "HTimes" and "Distance.txt" back.
// They are used only while no hook library has had a turn since: a hook between
// the steps may rewrite the files.
void KeepLinesForTables(Context& ctx, PathClassJob& job) {
    const NetworkState& net = ctx.model.network;
    HandedSkims& handed = ctx.run.handOvers.skims;
    const bool classOne = job.vehicleClass == 1;
    const bool distances = DistanceTableWritten(ctx);
    // The files these stood for are written again now.
    if (classOne) {
        handed.times.Release();
        handed.timesHeld = false;
    }
    if (classOne && distances) {
        handed.distances.Release();
        handed.distancesHeld = false;
    }
    if (distances) job.distanceRows.assign(At(net.CentroidCount + 1), std::string());
    if (!classOne) return;
    handed.times.Resize(net.CentroidCount, kUnreachableTime);
    job.times = &handed.times;
    if (distances && net.NetworkZoneCount == net.CentroidCount) {
        handed.distances.Resize(net.CentroidCount, 0.0f);
        job.distances = &handed.distances;
    }
}

// The times are held once every origin's row is in (a stopped building leaves
// some out) and every time fits the table.
void HandTimesOver(Context& ctx, PathClassJob& job) {
    if (job.times == nullptr) return;
    HandedSkims& handed = ctx.run.handOvers.skims;
    if (!ctx.Stopped() && job.timesFit.load()) {
        handed.timesHeld = true;
        handed.timesFiles = ctx.run.ThreadCount;
        handed.turn = ctx.run.LibraryHookTurns;
    } else {
        handed.times.Release();
    }
}

void HandDistancesOver(Context& ctx, PathClassJob& job) {
    job.distanceRows.clear();
    job.distanceRows.shrink_to_fit();
    if (job.distances == nullptr) return;
    HandedSkims& handed = ctx.run.handOvers.skims;
    if (!ctx.Stopped() && job.distancesParsed.load()) {
        handed.distancesHeld = true;
        handed.turn = ctx.run.LibraryHookTurns;
    } else {
        handed.distances.Release();
    }
}

}  // namespace

void RunPathThreads(Context& ctx, int vehicleClass) {
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    NetworkState& net = ctx.model.network;
    PathState& s = *ctx.paths;
    const PathNetwork network = BuildPathNetwork(ctx, vehicleClass, &s.NodeOrder);
    std::optional<DistanceTableRows> distanceTable;
    PathClassJob job(ctx, network);
    job.vehicleClass = vehicleClass;
    job.centroidMode = p.ZoneSpread != 'Y';
    job.seedNeighbour = SeedNeighbour(ctx);
    job.originErrors.assign(At(net.CentroidCount + 1), 0.0);
    const int workers = net.SingleSeedTree ? 0 : run.ThreadCount;
    job.settled.assign(At(workers + 1), 0);
    job.relaxations.assign(At(workers + 1), 0);
    s.WorkerSlots.resize(At(workers + 1));
    for (auto& slot : s.WorkerSlots) {
        if (slot == nullptr) {
            slot = std::make_unique<PathWorkerKept>();
            ++s.WorkerSlotsMade;
        }
    }
    job.kept = &s.WorkerSlots;
    const bool spreadCounts = p.SpreadNodeTimes == 'Y' && (!run.DynamicRun || run.CurrentInterval == p.TransitInterval);
    job.spreadCounts.resize(At(workers + 1));
    if (spreadCounts) {
        for (auto& counts : job.spreadCounts) {
            for (auto& c : counts) c.assign(At(net.NodeCount + 1), 0);
        }
    }

    if (net.SingleSeedTree) {
        if (job.vehicleClass == 1) ctx.run.handOvers.skims.Drop();
        if (p.Resultt == 'Y') {
            ShowStatus(ctx, 252);  // "Building one skim tree from seed."
            if (!ctx.Stopped()) {
                std::fill(s.OriginToDo.begin(), s.OriginToDo.end(), 0);
                if (s.SeedZone >= 1 && At(s.SeedZone) < s.OriginToDo.size()) s.OriginToDo[At(s.SeedZone)] = 1;
                PathWorker(job, 0);
            }
        }
        ReportWorkerFailure(ctx, job);
        StopRun(ctx);  // one tree from the seed ends the run
    } else {
        KeepLinesForTables(ctx, job);
        // The table's rows go to it as the origins are done, when every row can
        // be one of the table's (see MergeDistanceFiles).
        if (!job.distanceRows.empty() && net.NetworkZoneCount == net.CentroidCount) {
            distanceTable.emplace(ctx, ClassLetter(ctx, vehicleClass), net.CentroidCount);
            job.distanceTable = &*distanceTable;
        }
        std::fill(s.OriginToDo.begin() + 1, s.OriginToDo.end(), 1);
        RunWorkers(ctx, workers, [&job](int i) { PathWorker(job, i); });
        ReportWorkerFailure(ctx, job);
        HandTimesOver(ctx, job);
    }

    // Per-worker sums, added in a fixed order.
    if (spreadCounts) {
        for (const auto& counts : job.spreadCounts) {
            for (int n = 0; n <= net.NodeCount; ++n) {
                s.SpreadOutCount[At(n)] += counts[0][At(n)];
                s.SpreadInCount[At(n)] += counts[1][At(n)];
                s.UnreachableOutCount[At(n)] += counts[2][At(n)];
                s.UnreachableInCount[At(n)] += counts[3][At(n)];
            }
        }
    }
    if (p.ReliabilityImpedance == 'Y') {
        for (int o = 1; o <= net.CentroidCount; ++o) s.PathErrorTotal += job.originErrors[At(o)];
        AddHistoryLine(ctx, "Path Error:  " + FormatFixed(s.PathErrorTotal, 0, 4));
    }
    if (DistanceTableWritten(ctx)) {
        MergeDistanceFiles(ctx, ClassLetter(ctx, vehicleClass), job.distanceRows.empty() ? nullptr : &job.distanceRows,
                           job.distanceTable);
        HandDistancesOver(ctx, job);
    }
}

void BuildAllPaths(Context& ctx) {
    GuardStep(ctx, [&] { BuildAll(ctx); });
}

void ReleasePathWorkerSlots(Context& ctx) {
    std::vector<std::unique_ptr<PathWorkerKept>>().swap(ctx.paths->WorkerSlots);
}

}  // namespace kez
