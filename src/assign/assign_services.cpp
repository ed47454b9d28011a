// Stand-ins for the steps of traffic assignment and equilibrium.
#include "assign/assign_services.h"

namespace kez {

// Stand-in until the assignment is built: loads nothing.
void AssignClass(Context&, int) {}
// Stand-in until the assignment is built: averages nothing.
void AverageVolumes(Context&, int) {}
// Stand-in until the assignment is built: writes nothing.
void CreateLoadedNetwork(Context&, int, bool, int) {}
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
