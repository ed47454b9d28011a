// Stand-in for path building.
#include "paths/paths_services.h"

namespace kez {

// Stand-in until the path building is built: builds no paths.
void BuildAllPaths(Context&) {}

}  // namespace kez
