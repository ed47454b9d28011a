// Movements at intersections for the later steps of the run: complex
// intersections (a central node tied to up to four partner nodes, with the
// interior links joining two partners) in "ComplexIntNodes.tmp" and
// "ComplexIntLinks.tmp", and every allowed movement of every intersection of
// three or more links with its movement code in "Turns.tmp" (temporary folder).
#pragma once

#include "model/context.h"

namespace kez {

// Movement codes of "Turns.tmp".
enum TurnCode : int {
    kTurnUTurn = 0,        // back onto the two-way approach link itself
    kTurnOther = 1,        // any other exit
    kTurnBeyond = 2,       // an exit beyond the opposing approach in bearing order
    kTurnThrough = 3,      // onto the opposing two-way link of the same street
    kTurnFirst = 4,        // the first exit after the approach in bearing order
    kTurnOneWayIn = 5,     // the opposing approach is a one-way link into the node
    kTurnFirstOneWay = 8,  // the first link after the approach is a one-way link into the node
};

// Reads "IntTag.tmp" and writes "ComplexIntNodes.tmp" and "ComplexIntLinks.tmp".
void BuildComplexIntersections(Context& ctx);
// Writes "Turns.tmp"; two further approaches of one street at a node with a sign or
// a signal stop the run with message 246.
void WriteTurns(Context& ctx);

}  // namespace kez
