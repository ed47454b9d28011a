// Stand-ins for the intersection-delay steps, and the file names shared between the
// intersection-delay step and path building.
#include "intersections/intersections_services.h"

namespace kez {

// Stand-in until the intersection delays are built: adds no delay.
void ComputeIntersectionDelays(Context&, int, bool, int) {}
// Stand-in until the ramp delays are built: no delay.
double AverageRampDelay(Context&, double, double, double, double, double, double, bool, double, double) { return 0; }

std::string LeftPenaltyFileName(const std::string& TempFolder, int Interval) {
    return TempFolder + "LeftPenalty" + std::to_string(Interval) + ".tmp";
}

}  // namespace kez
