// The user's ground counts and direction splits ("AddCount.txt", "AddSplits.txt"
// of the project folder) as the per-interval work files of the temporary folder:
// "GrdCount" + N + ".tmp" (link, direction, count) and "GrdSplits" + N + ".tmp"
// (link, direction, A->B share), one record a line, CR LF ends.
#pragma once

#include <string>
#include <vector>

namespace kez {

struct Context;

// True: "AddCount.txt" into the "GrdCount" files; False: "AddSplits.txt" into the
// "GrdSplits" files. Every converted file is rebuilt: "GrdCount1.tmp" keeps the
// network's own counts and gets the user's once, however often this runs in a
// pass. Format errors are fatal (messages 609-616).
void ConvertCountFile(Context& ctx, bool counts);
// Rewrite "GrdCount" + N + ".tmp" with the splits of "GrdSplits" + N + ".tmp" for
// every interval of the run (1 in a single-period run) that has both files.
void ApplyCountSplits(Context& ctx);
// Flags[link] := "GrdSplits" + N + ".tmp" lists the link (1..LinkCount cleared first).
void ReadSplitLinks(Context& ctx, std::vector<bool>& Flags, int Interval);
// What the loading does with the user's count and split files before it loads a
// class: convert them when AddCounts / AddSplits is 'Y' (splits applied on the
// last interval of a time-interval run), and otherwise remove what an earlier
// conversion left, so that the switch 'N' is honoured.
void ConvertUserCountFiles(Context& ctx);

}  // namespace kez
