// Intersection records of an interval, built from the work files: lane groups and
// their hourly turning volumes from the movement file "Move1", approach geometry,
// saturation flows, greens and codes from "Saturate.tmp", signal timing from
// "Cycle.tmp", the interval's added capacities and green changes, and the merging of
// complex intersections into one record at their center. Records live in
// Intersections (by node; slot 0 the scratch record of the delay methods) from the
// build to DisposeIntersections.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kez {

struct Context;

// Added capacities and green changes of the interval (time-interval runs with
// AddCapacity or AddTiming 'Y'); empty vectors when not read.
struct IntervalLinkChanges {
    std::array<std::vector<double>, 2> AddedCapacity;  // [direction 0 A to B, 1 B to A][link]
    std::array<std::vector<double>, 4> GreenChange;    // [kind 0..3][link]; -1 = no change
};

// The movement file of the interval in the temporary folder: "Move1" + interval +
// ".tmp" with time intervals, "Move1.tmp" without.
std::string MovementFileName(const Context& ctx, int interval);

// Builds the records of the interval from "IntTag.tmp", the movement file and
// "Saturate.tmp", then follows the upstream chains. `movementData` tells whether the
// movement file held a line. False, with the run stopped, on a missing or bad file,
// more than 12 lane groups at a node (206) or an invalid code (207, 209).
bool BuildIntersectionRecords(Context& ctx, int interval, const IntervalLinkChanges& changes, bool& movementData);
// Merges the records of the members of every two- and four-member complex
// intersection into one record at its center ("ComplexIntNodes.tmp",
// "ComplexIntLinks.tmp").
bool ReadComplexIntersections(Context& ctx);
// Signal timing of every node with a record from "Cycle.tmp".
bool ReadCycleFile(Context& ctx);
// Releases every record; Intersections is empty afterwards.
void DisposeIntersections(Context& ctx);

}  // namespace kez
