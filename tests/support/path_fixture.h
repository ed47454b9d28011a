// The project of the path-building tests; their networks are built in memory
// (support/memory_network.h: BuildNetwork, BuildGrid).
#pragma once

#include "support/memory_network.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// A scratch project with the parameters' defaults whose reports and temporary
// folders are scratch folders; single period, first pass, one processor; vines
// forced, no trip distances, zone spreading, "Result.dta" or disutilities.
class PathProject : public ScratchProject {
public:
    PathProject();
};

}  // namespace kez::fixture
