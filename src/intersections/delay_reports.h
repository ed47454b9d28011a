// The per-intersection delay reports of one analysed hour: "AllWay.txt",
// "SomeWay.txt" and "Signal.txt" in the reports folder (with time intervals the
// interval number before ".txt"). One line per lane group, fields separated by
// one blank:
//   AllWay:  node (6), approach (6), delay (10:2), service time in seconds (10:5), AToB
//   SomeWay: node (6), approach (6), delay (10:1), major-left, minor-right,
//            minor-through and minor-left capacities (10:1 each), AToB
//   Signal:  node (6), approach (8), delay (10:1), green (10:3), flow ratio (10:5),
//            saturation flow (10:1), volume to capacity (10:5), AToB, the node's
//            computed cycle length (10:3)
#pragma once

#include <string>

namespace kez {

struct DelayCall;
struct IntersectionRecord;

// The report's file name for the call's interval ("AllWay" -> "AllWay.txt" or "AllWay3.txt").
std::string DelayReportName(const DelayCall& call, const char* stem);
// Create the three files empty; false after "Cannot write file!" naming the one that failed.
bool OpenDelayReports(DelayCall& call);
// The lines of the scratch record's lane groups 1..NumberApproaches.
void AppendAllWayLines(DelayCall& call);
void AppendSomeWayLines(DelayCall& call);
// The lines of a signalized node's lane groups whose work record has green time.
void AppendSignalLines(DelayCall& call, int node, const IntersectionRecord& record);
// Write and close the open files; false when one failed, after "Cannot write file!"
// naming the first (unless the run had already stopped); the others are still closed.
bool CloseDelayReports(DelayCall& call);

}  // namespace kez
