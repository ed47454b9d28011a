// Stand-ins for the steps of the network preparation and path building.
#include "paths/paths_services.h"

#include <fstream>

#include "model/network_files.h"

namespace kez {

namespace {

// An empty work file of the temporary folder: what the step writes for a network
// where it finds nothing, so that the steps reading it find it.
void WriteEmptyWorkFile(Context& ctx, const char* name) {
    const std::string path = ctx.files.Resolve(TempFolder(ctx) + name);
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    ctx.files.Invalidate(path);
}

}  // namespace

// Stand-in until the network preparation is built: builds no adjacency.
void AnalyzeConnections(Context&) {}
// Stand-in until the network preparation is built: finds no loading nodes.
void FindZoneNodes(Context&) {}
// Stand-in until the network preparation is built: ranks nothing.
void RankLinksByBearing(Context&) {}
// Stand-in until the micro trips are built: counts nothing.
void ReadMicroTripsSpread(Context&) {}
// Stand-in until the micro trips are built: counts nothing.
void ReadMicroTrips(Context&) {}
// Stand-in until the zone split is built: computes nothing.
void ComputeZoneSplit(Context&) {}
// Stand-in until the zone split is built: reads nothing.
void ReadZoneSplit(Context&) {}
// Stand-in until the tag lists are built: writes nothing.
void WriteTagLinks(Context&) {}
// Stand-in until the tag lists are built: writes nothing.
void WriteSplitTagList(Context&) {}
// Stand-in until the tag lists are built: writes nothing.
void WriteDistrictList(Context&) {}
// Stand-in until the complex intersections are built: finds none (empty
// "ComplexIntNodes.tmp" and "ComplexIntLinks.tmp").
void BuildComplexIntersections(Context& ctx) {
    WriteEmptyWorkFile(ctx, "ComplexIntNodes.tmp");
    WriteEmptyWorkFile(ctx, "ComplexIntLinks.tmp");
}
// Stand-in until the turns file is built: writes nothing.
void WriteTurns(Context&) {}
// Stand-in until the added link times are built: reads nothing.
void ReadLinkTimeTable(Context&, int, bool) {}
// Stand-in until the up-nodes are built: finds no pass-through node (empty "UpNodes.tmp").
void WriteUpNodes(Context& ctx) { WriteEmptyWorkFile(ctx, "UpNodes.tmp"); }
// Stand-in until the path building is built: builds no paths.
void BuildAllPaths(Context&) {}

}  // namespace kez
