// Stand-ins for the steps of traffic assignment and equilibrium not built yet.
#include "assign/assign_services.h"

namespace kez {

// Stand-in until the assignment is built: writes nothing.
void WriteClassVolumeNetwork(Context&, int, int, const ClassVolumeBlocks&, const ClassVolumeBlocks&,
                             const std::string&) {}

}  // namespace kez
