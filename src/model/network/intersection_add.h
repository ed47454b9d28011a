// Intersection Add files: "AddBase.txt" (base turning volumes) and
// "AddPenalty.txt" (turn penalties) name the links of each intersection by
// label; the reader finds each record's node from the turns of the network and
// writes the records by link number to the work files "AddBase.tmp" and
// "AddPenalty.tmp". The cascade writers produce an "AddBase.txt" for the next
// project of a cascade from the results of the last pass.
#pragma once

namespace kez {

struct Context;

// Most links of one intersection record.
inline constexpr int kMostIntersectionLinks = 12;

// IsBase selects "AddBase" (true) or "AddPenalty" (false); Interval names the
// files of a time-interval run.
void ProcessIntersectionAddFile(Context& ctx, int interval, bool isBase);

// "AddBase.txt" of the cascade folder from the labelled turning-movement reports.
void WriteAddBaseFromTurnMove(Context& ctx);
// "AddBase.txt" of the cascade folder from the movement work files of class 1.
void WriteAddBaseFromMovements(Context& ctx);

}  // namespace kez
