// The labels of the extra modes 3..8: the stem of each mode's trips-by-zone
// report, written by the distribution step, labelled and summed for the period
// by the reports.
#pragma once

#include <string>

namespace kez {

// The label of mode 3..8 from its name: an empty name becomes "M" and the mode
// number, the characters '"*/:<>?\|' become '_', then "Trip", cut to 18 characters.
std::string ModeTripLabel(const std::string& modeName, int mode);

}  // namespace kez
