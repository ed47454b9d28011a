// Fuzz target of the transit network readers: the input is the network file, and
// after a NUL byte the "AddRoute.txt" file. Reading, zone matching, the rebuild
// and the ridership copy of the file must end in a complete network or a fatal
// error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "scratch_project.h"
#include "transit/transit_network.h"
#include "transit/transit_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string network = input.substr(0, cut);
    const std::string routes = cut == std::string::npos ? "END OF LINKS\r\n" : input.substr(cut + 1);
    kez::fuzz::ScratchProject::Write(scratch.project(), "Transit.dta", network);
    kez::fuzz::ScratchProject::Write(scratch.project(), "AddRoute.txt", routes);
    kez::fuzz::ScratchProject::Write(scratch.reports(), "NodeLabl.txt", "C Z1\r\nC Z2\r\nC Z3\r\n");

    kez::RecordingHost host;
    kez::Context ctx(host);
    kez::SetParameterDefaults(ctx.params);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.TransitName = "Transit.dta";
    ctx.params.Seats = 40;
    for (auto& row : ctx.params.ValTime) row.fill(1);
    ctx.params.LabelFiles = 'Y';
    ctx.params.AddTransitRoutes = 'Y';
    ctx.params.TransitResult = 'Y';
    ctx.model.network.NetworkZoneCount = 3;

    kez::TransitNetwork net;
    kez::ReadTransitNetwork(ctx, net, 1);
    if (!ctx.Stopped()) kez::MatchTransitCentroids(ctx, net);
    if (!ctx.Stopped()) kez::RebuildTransitNetwork(ctx, net);
    if (ctx.Stopped()) return 0;
    kez::ComputeNodeHeadways(net);
    kez::TransitLoads loads;
    loads.VolumeAB.assign(static_cast<std::size_t>(net.LinkCount()) + 1, 1.0);
    loads.VolumeBA.assign(static_cast<std::size_t>(net.LinkCount()) + 1, 1.0);
    kez::WriteTransitResults(ctx, net, loads);
    return 0;
}
