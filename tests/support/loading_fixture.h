// Work files of a loading written by hand: the trees, slices and smears of a
// worker's origins, built from the paths they hold, and a project whose class
// volume tables are allocated as the main sequence allocates them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "support/path_fixture.h"

namespace kez::fixture {

// One link used in a direction: 1 A to B, 0 B to A.
struct Use {
    int link = 0;
    int direction = 1;
    int slice = 1;
    int smear = 0;
};

// The tree of one origin: for every label its predecessor link, slice and smear,
// and the last link reaching each node.
struct LoadTree {
    int origin = 0;
    std::map<std::pair<int, int>, std::array<std::uint32_t, 3>> labels;  // (link, direction) -> pred, slice, smear
    std::map<int, int> reach;                                             // node -> last link
    // Adds a path from the origin's node outwards; each link's end node is reached by it.
    LoadTree& Path(const Context& ctx, const std::vector<Use>& uses);
};

// Writes worker k's origin list, tree, slice and smear files (class part as the
// path workers name them: "" and "-" for class 1's trees).
void WriteLoadWorker(Context& ctx, int k, const std::vector<LoadTree>& trees, const std::string& part = "",
                     const std::string& dashed = "-");
// The same with the origin list given apart: with zone spreading an origin has one
// tree per loading node.
void WriteLoadWorker(Context& ctx, int k, const std::vector<int>& origins, const std::vector<LoadTree>& trees,
                     const std::string& part = "", const std::string& dashed = "-");

// A path project with class volume tables for classes 1..10 and intervals
// 1..IntervalCount (select tables too), a trip table, and the labels file.
class LoadProject : public PathProject {
public:
    LoadProject();
    // Tables sized for the network in the context (call after building it).
    void AllocateTables();
    double Volume(int vehicleClass, int slice, int link, int direction) const;
    double SelectZoneVolume(int vehicleClass, int slice, int link, int direction) const;
    double SelectLinkVolume(int vehicleClass, int slice, int link, int direction) const;
    // "LinkLabl.txt" with the given labels (every other link without a label).
    void Labels(const std::map<int, std::string>& labels);
};

}  // namespace kez::fixture
