// Left-turn penalties: the left-turn share of the delay of an approach whose left
// turns have a lane of their own leaves the link delay and becomes turn-penalty
// records that path building applies at the next pass.
#pragma once

#include <string>

namespace kez {

struct DelayCall;

// The left-turn targets and U-turn links of the approaches of the nodes with work
// blocks, from "Turns.tmp" of the temporary folder (node, approach link, target
// link, movement code, one more number; code 2 a left turn, 0 a U-turn). False,
// with the run stopped, when the file is missing or a line is not five whole
// numbers with the node and links in range.
bool ReadLeftTurnTargets(DelayCall& call);

// For every lane group of a node with a work block whose DelayL is above its
// DelayTR: WholeDelay := Delay and Delay := DelayTR. With `writeRecords`, each of
// its left targets (a positive OrigLeft in place of the first) and then its U-turn
// link, when it has left targets, gets a record of (DelayL - DelayTR) / 60 minutes
// in "LeftPenalty<interval>.tmp". False, with the run stopped, when the file
// cannot be written.
bool MoveLeftDelaysToPenalties(DelayCall& call, bool writeRecords);

// One six-line turn-penalty record: node; "2"; approach link; target link;
// "0 " + the penalty in minutes in the 23-character real form; "0 0".
void AppendLeftPenaltyRecord(std::string& out, int node, int approach, int target, double penalty);

}  // namespace kez
