// Stand-in for the transit step.
#include "transit/transit_services.h"

namespace kez {

// Stand-in until the transit model is built: does nothing.
void RunTransit(Context&, int) {}

}  // namespace kez
