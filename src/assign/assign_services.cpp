// Stand-ins for the steps of traffic assignment and equilibrium.
#include "assign/assign_services.h"

#include <fstream>

#include "model/network_files.h"

namespace kez {

// Stand-in until the assignment is built: loads nothing, and leaves the pass's
// movement files empty ("Move1" at the first pass, "Move2" later; the interval
// number before ".tmp" with time intervals), as a loading without turning movements.
void AssignClass(Context& ctx, int) {
    const char* stem = ctx.params.EquilibriumIter == ctx.run.RemainingPasses ? "Move1" : "Move2";
    for (int n = 1; n <= ctx.run.IntervalCount; ++n) {
        const std::string number = ctx.run.DynamicRun ? std::to_string(n) : std::string();
        const std::string path = ctx.files.Resolve(TempFolder(ctx) + stem + number + ".tmp");
        std::ofstream(path, std::ios::binary | std::ios::trunc);
        ctx.files.Invalidate(path);
    }
}
// Stand-in until the assignment is built: averages nothing.
void AverageVolumes(Context&, int) {}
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
