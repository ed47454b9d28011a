// Stand-ins for the steps of traffic assignment and equilibrium not built yet.
#include "assign/assign_services.h"

#include <fstream>

#include "model/history.h"
#include "model/network_files.h"

namespace kez {

// Stand-in until zone-spread loading is built: loads nothing, says so on the
// status line, and leaves the pass's movement files empty ("Move1" at the first
// pass, "Move2" later; the interval number before ".tmp" with time intervals).
void LoadZoneSpreadStandIn(Context& ctx) {
    ShowStatusText(ctx, "Zone-spread loading is not available: no volumes loaded.");
    const char* stem = ctx.params.EquilibriumIter == ctx.run.RemainingPasses ? "Move1" : "Move2";
    for (int n = 1; n <= ctx.run.IntervalCount; ++n) {
        const std::string number = ctx.run.DynamicRun ? std::to_string(n) : std::string();
        const std::string path = ctx.files.Resolve(TempFolder(ctx) + stem + number + ".tmp");
        std::ofstream(path, std::ios::binary | std::ios::trunc);
        ctx.files.Invalidate(path);
    }
}
// Stand-in until zone-spread loading is built: frees nothing.
void FreeMicroTripsSpread(Context&) {}
// Stand-in until zone-spread loading is built: reads nothing.
void LoadMicroTripsSpread(Context&) {}
// Stand-in until the assignment is built: writes nothing.
void WriteClassVolumeNetwork(Context&, int, int, const ClassVolumeBlocks&, const ClassVolumeBlocks&,
                             const std::string&) {}

}  // namespace kez
