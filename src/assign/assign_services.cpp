// Stand-ins for the steps of traffic assignment and equilibrium not built yet.
#include "assign/assign_services.h"

namespace kez {

// Stand-in until the zone-spread micro trips are built: frees nothing.
void FreeMicroTripsSpread(Context&) {}
// Stand-in until the zone-spread micro trips are built: reads nothing.
void LoadMicroTripsSpread(Context&) {}

}  // namespace kez
