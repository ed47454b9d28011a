// The file names shared between the intersection-delay step and path building.
#include "intersections/intersections_services.h"

namespace kez {

std::string LeftPenaltyFileName(const std::string& TempFolder, int Interval) {
    return TempFolder + "LeftPenalty" + std::to_string(Interval) + ".tmp";
}

}  // namespace kez
