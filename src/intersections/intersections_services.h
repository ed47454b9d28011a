// What path building needs of the intersection-delay step: the name of the
// left-turn penalty file it writes for an interval. The delay step itself runs
// inside CreateLoadedNetwork.
#pragma once

#include <string>

namespace kez {

// "LeftPenalty" + interval + ".tmp" in the temporary folder (interval 1 in a run
// without time intervals). Each penalised left turn is one record of six lines:
// node; "2"; approach link; link turned onto; "0 " + penalty (default real form); "0 0".
std::string LeftPenaltyFileName(const std::string& TempFolder, int Interval);

}  // namespace kez
