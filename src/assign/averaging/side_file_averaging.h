// Averaging of the loading's text side files between passes, with the weight w of
// the pass: each result takes the new file's name and the work copy is gone.
#pragma once

#include <string>

namespace kez {

struct Context;

// The reports-folder name of a text list: stem + interval + ".txt" with time
// intervals, stem + ".txt" without.
std::string SideListName(const Context& ctx, const std::string& stem, int interval);
// A volume list (item, two volumes a line) of the earlier passes ("WorkVols",
// "WorkSelZones", "WorkClass" + letter) against the pass's ("SelVols", "SelZones",
// "ClassVols" + letter): lines paired by position until the work file ends, written
// item (6 characters) and the two blends (12 characters, 1 decimal). A missing file or
// a new file shorter than the work file stops the run naming it.
void AverageValueFile(Context& ctx, const std::string& work, const std::string& fresh, int interval, double w);
// "WorkMove" + letter against "TurnMove" + letter: movements matched by their
// 14-character key (the first unmatched one of the work file), a movement only in the
// new file gets w v, one only in the work file (1 - w) old, written after the new
// file's in work-file order. Messages 12 to 15 stop the run and leave the new file.
void AverageTurnMovements(Context& ctx, const std::string& letter, int interval, double w);
// "WorkSprd.txt" against "SprdVols.txt" (the interval after the stem with time
// intervals, as the loading names them): node and three values a line, paired by
// position, written with TABs in the long real form.
void AverageSpreadVolumes(Context& ctx, int interval, double w);
// The averaged vehicle trip table "Table.bin" (reports folder): at the first averaging
// (n 1) made from the first pass's "WorkTrip.tmp" and this pass's "AutoTrip.tmp",
// later updated in place from "AutoTrip.tmp" (temporary folder; the interval before
// the extension with time intervals). A stop raised while the rows are averaged
// takes effect once every row is: the table is never left with rows of two
// averagings. With Intermediate 'N' the two trip files are deleted at the run's end.
void AverageTableBin(Context& ctx, int interval, int n, double w);

}  // namespace kez
