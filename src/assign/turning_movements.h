// Turning movements of the loading: the intersection approaches read from
// "Turns.tmp", the added base volumes, the movement files "Move1"/"Move2" that the
// intersection steps read, and the class files "TurnMove.txt".
#pragma once

#include <cstdint>

namespace kez {

struct Context;

// Which of an approach's volumes a crossing code feeds: 0 Left, 1 RightTurn,
// 2 Through, -1 none.
int CrossingVolume(int code);
// The crossing code of a movement kind of "Turns.tmp"; 0 for a kind without one.
int KindCrossingCode(int kind);

// Builds NodeApproaches (and the approach slots of the loading) from "Turns.tmp".
// More than 12 approaches at a node stops the run with message 32; a missing file
// or a number out of range stops it naming the file.
void ReadTurns(Context& ctx);
// At the end of a pass: the approach records and slots read by ReadTurns are kept
// for the next reading of the same file, and NodeApproaches is left empty.
void KeepApproaches(Context& ctx);
// The approach 1..ApproachCount of `node` whose link equals |link|; 0 when none.
int FindApproach(const Context& ctx, int link, int node);
// Class 1 with AddBase 'Y': the base volumes of "AddBase.tmp" added to the approaches.
void AddBaseVolumes(Context& ctx);
// "Move1" (first pass) or "Move2" of every interval, from NodeApproaches.
void WriteMovementFiles(Context& ctx);
// "TurnMove" + letter (+ interval) + ".txt" of the class for every interval.
void WriteTurnMoveFiles(Context& ctx, int vehicleClass);

}  // namespace kez
