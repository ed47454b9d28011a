// What several steps share of the work files they write and read: the parts of
// their names (the interval number of a time-interval run, the class letter of
// per-class files, whether a class has trees of its own or uses class 1's) and
// the mark in the path builders' tree records that the loading reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

struct Context;
struct ParameterStore;
struct RunState;

// The interval number when `on` (a file numbered by interval), else nothing.
std::string IntervalSuffix(bool on, int interval);
// The interval number in a time-interval run, else nothing.
std::string IntervalSuffix(const Context& ctx, int interval);

// Name parts: the class part c of most per-worker files (none for class 1, else
// the class letter) and c' of "PathThread" and "HighDis" ('-' for class 1).
std::string ClassPart(const Context& ctx, int vehicleClass);
std::string ClassPartDashed(const Context& ctx, int vehicleClass);

// The planner's trip file of `stem` ("AddVTrips", "AddKTrips") that the run
// reads for class `vehicleClass` (1..10): stem + the class letter (none for
// class 1) + the interval number when `interval` is above 0 + ".txt"
// ("AddVTripsB3.txt"). The passes and the refinement's seed read this one name.
std::string UserTripFileName(const ParameterStore& p, std::string_view stem, int vehicleClass, int interval);

// The work file of the temporary folder that holds the times of the class
// carrying mode `mode` (2..7, the third to the eighth mode; ClassModes) for the
// mode split: "Add3rdMd.tmp" .. "Add8thMd.tmp", beside the planner's tables
// "Add3rdMd.txt" .. "Add8thMd.txt" that it stands in for. Empty for another mode.
std::string ClassModeTimesName(int mode);

// The value of a 3-byte tree record when a label has no predecessor.
inline constexpr std::uint32_t kNoPredecessor = 16000000;

// Class `vehicleClass` (2..10) builds no trees: class 1's serve it.
bool SharesClassOneTrees(const ParameterStore& p, const RunState& run, int vehicleClass);

}  // namespace kez
