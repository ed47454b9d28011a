// Fuzz target of the micro-trip reader: the input is "AddMTrips.txt"; its first byte
// chooses the layout (plain or spread) and whether the run has time intervals. The
// network is a small fixed one of two zones with longitude/latitude polygons and
// loading nodes. The reader must end with its table written or its own message
// box, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "params/parameter_keys.h"
#include "paths/preparation/adjacency.h"
#include "paths/preparation/micro_trips.h"
#include "paths/zones/zone_geometry.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

namespace {

using kez::fuzz::ScratchProject;

// Zones 1 (longitude 0..1) and 2 (1..2), latitude 0..1 (degrees x 10^7), centroid
// nodes 5 and 6; loading nodes 1, 2 in zone 1 and 3 in zone 2; node 4 outside.
void BuildNetwork(kez::Context& ctx) {
    kez::NetworkState& net = ctx.model.network;
    net.NetworkNodes.assign(7, kez::NodeRecord{});
    const int xs[] = {0, 2000000, 8000000, 15000000, 30000000, 5000000, 15000000};
    for (int n = 1; n <= 6; ++n) {
        kez::NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(n)];
        node.X = node.longitude = xs[n];
        node.Y = node.latitude = 5000000;
        node.NodeType = n >= 5 ? 2 : 1;
        node.AreaWeight = 1;
    }
    net.NetworkLinks.assign(5, kez::LinkRecord{});
    const int ends[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {5, 1}};
    for (int l = 1; l <= 4; ++l) {
        net.NetworkLinks[static_cast<std::size_t>(l)].ANode = ends[l][0];
        net.NetworkLinks[static_cast<std::size_t>(l)].BNode = ends[l][1];
        net.NetworkLinks[static_cast<std::size_t>(l)].LinkType = l == 4 ? 3 : 2;
    }
    net.NodeCount = net.NodesRead = 6;
    net.LinkCount = net.LinksRead = 4;
    net.CentroidCount = net.ZoneCount = 2;
    net.ZoneNodeIndex.assign(kez::kZoneNodeIndexCells, 0);
    for (int k = 1; k <= 2; ++k) {
        net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)] = 4 + k;
        kez::NodeRecord& zone = net.NetworkNodes[static_cast<std::size_t>(4 + k)];
        zone.CentroidNumber = k;
        const int west = (k - 1) * 10000000;
        zone.Vertices = {{west, 0}, {west + 10000000, 0}, {west + 10000000, 10000000}, {west, 10000000}};
        zone.VerticesLongLat = zone.Vertices;
        zone.VertexCount = 4;
    }
    kez::PassState& pass = ctx.run.pass;
    pass.AdjacentLinks = ctx.run.RunDestroyList.AllocZeroed<int>(9);
    pass.AdjacentNodes = ctx.run.RunDestroyList.AllocZeroed<int>(9);
    pass.AdjacentRanks = ctx.run.RunDestroyList.AllocZeroed<int>(9);
    kez::AnalyzeConnections(ctx);
    kez::FindZoneNodes(ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchProject& scratch = ScratchProject::Get();
    ScratchProject::Write(scratch.project(), "AddMTrips.txt",
                          std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    kez::RecordingHost host;
    kez::Context ctx(host);
    kez::SetParameterDefaults(ctx.params);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[2] = 'T';
    const bool spread = (data[0] & 1) != 0;
    ctx.params.ZoneSpread = spread ? 'Y' : 'N';
    if ((data[0] & 2) != 0) {
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = 4;
        ctx.params.IntervalMinutes = 15;
        ctx.params.ReportIntervalBegin = 2;
        ctx.model.network.ClockStartHour = 7;
    }
    BuildNetwork(ctx);
    kez::GuardStep(ctx, [&] { spread ? kez::ReadMicroTripsSpread(ctx) : kez::ReadMicroTrips(ctx); });
    return 0;
}
