// Averaging of the select-link and ground-count records and of the select-link
// pair matrix between passes, with the weight w of the pass.
#pragma once

#include <string>

namespace kez {

struct Context;

// The record file of the interval: "Select.txt" (reports folder) or "Ground.tmp"
// (temporary folder), the interval number before the extension with time intervals.
std::string RecordFilePath(const Context& ctx, bool select, int interval);

// "SelMatrix.txt" against the pass's records in "Select.txt": the records after the
// averaged ones (from the first with a positive later-pass field on) are grouped as
// the first pass's matrix groups them, each group adding its trips to every pair of
// its select-link directions; every cell becomes (1 - w) old + w new. Nothing is done
// with ZoneSpread 'Y' or a head without links. An unreadable matrix or record stops
// the run naming the file.
void AverageSelectLinkMatrix(Context& ctx, int interval, double w);

// The select-link (`select`) or ground-count record file rewritten as its head and
// the merged records: records of equal link, direction, origin, destination, class,
// slice and interval become one, the averaged state's (later pass 0) weighted 1 - w
// and the pass's weighted w, a record missing on one side counting as 0. Records go
// out by origin, then link in head order, direction 0 then 1, then in the order they
// were first met, all with later pass 0. An unreadable record, or one whose link the
// head does not list, stops the run naming the file and leaves it as it was.
void AverageSelectRecords(Context& ctx, bool select, int interval, double w);

}  // namespace kez
