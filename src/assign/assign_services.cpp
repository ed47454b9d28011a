// Stand-ins for the steps of traffic assignment and equilibrium.
#include "assign/assign_services.h"

#include <filesystem>
#include <system_error>

#include "model/messages.h"
#include "run/project_paths.h"

namespace kez {

// Stand-in until the assignment is built: loads nothing.
void AssignClass(Context&, int) {}
// Stand-in until the assignment is built: averages nothing.
void AverageVolumes(Context&, int) {}
// Stand-in until the assignment is built: the loaded network of the pass is the
// network the pass read, unchanged (no volumes are loaded), so that the next pass
// finds its "Output.dta"; the free-flow and perturbed networks are not written.
void CreateLoadedNetwork(Context& ctx, int Interval, bool FreeFlow, int Perturbation) {
    if (FreeFlow || Perturbation != 0) return;
    const std::string source = ctx.files.Resolve(ctx.model.network.NetworkFileName);
    const std::string number = ctx.run.DynamicRun ? std::to_string(Interval) : std::string();
    const std::string target = ctx.files.Resolve(ReportsPath(ctx, "Output" + number + ".dta"));
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    ctx.files.Invalidate(target);
    if (ec) ShowFatalError(ctx, ec.message(), target, 0);
}
// Stand-in until the assignment is built: releases nothing.
void FreeLefts(Context&) {}
// Stand-in until the assignment is built: frees nothing.
void FreeMicroTripsSpread(Context&) {}
// Stand-in until the assignment is built: frees nothing.
void FreeMicroTrips(Context&) {}
// Stand-in until the assignment is built: reads nothing.
void LoadMicroTripsSpread(Context&) {}
// Stand-in until the assignment is built: reads nothing.
void LoadMicroTrips(Context&) {}
// Stand-in until the assignment is built: selects no zone.
void ReadSelectZones(Context&) {}
// Stand-in until the assignment is built: writes nothing.
void WriteClassVolumeNetwork(Context&, int, int, const ClassVolumeBlocks&, const ClassVolumeBlocks&,
                             const std::string&) {}
// Stand-in until the assignment is built: writes nothing.
void WriteSelectLinkMatrix(Context&) {}

}  // namespace kez
