// The line of the link-volume files ("LinkVols", class and select volumes).
#pragma once

#include <string>

namespace kez {

// One line of a link-volume file (without its line end): the link in 6
// characters, then both directions' volumes in 12 characters with 1 decimal.
std::string LinkVolumeLine(int link, double volumeAB, double volumeBA);

}  // namespace kez
