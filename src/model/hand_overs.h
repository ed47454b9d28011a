// What the steps of a run hand over in memory to later steps, in place of the
// files those would read back, held in one place with one lifetime: empty when a
// run starts, released when it ends (ReleaseHandOvers), so that nothing of a run
// is held between runs. Each hand-over carries what it must match to be used, so
// that within a run it is never taken for a file or a network it is not:
//
// - texts: work files kept as written, by resolved path: used while no hook
//   library had a turn since, and a file kept across steps that touch the folder
//   while it has the stamps it was written with (model/tables/held_work_texts.h);
// - skims: the highway times and trip distances of the last path building of
//   class 1: used while no hook had a turn, for the same zones and "HTimes" files
//   (model/tables/skim_tables.h);
// - approaches: the approach records of a pass with the text of "Turns.tmp" they
//   were read from and the network's counts (assign/loading/loading_state.h);
// - intersectionRows: the rows of "Saturate.tmp" and "Cycle.tmp" with their texts
//   and the network's counts (assign/intersection_rows.h);
// - hourFactors: the hour factors the run's loaded networks use, as the text of
//   "VolHour.txt", for the later passes in place of the project's file, which the
//   run leaves as written where it read it (assign/averaging/hour_factors.h).
//
// The pass's network text is the network reader's open file (NetworkState::
// NetworkFile; the index of its lines is made for each copy of it and not
// kept); it goes with the others at the run's end.
#pragma once

#include <cstdint>
#include <string>

#include "model/owned_state.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/skim_tables.h"

namespace kez {

struct Context;
// assign/loading/loading_state.h, assign/intersection_rows.h
struct KeptApproaches;
struct KeptIntersectionRows;

// The hour factors the later passes take: the text of "VolHour.txt" the run last
// made of the factors in use (empty before the first pass sets them), the hook
// turn it was made at, whether the first pass read them from the project's own
// "VolHour.txt", and that file's text as the run last read it (after a hook
// library's turn the kept factors stand only while the file still holds it).
struct HeldHourFactors {
    std::string text;
    std::uint64_t turn = 0;
    bool projectFileRead = false;
    std::string fileRead;
};

struct HandOvers {
    HeldWorkTexts texts;
    HandedSkims skims;
    Owned<KeptApproaches> approaches;
    Owned<KeptIntersectionRows> intersectionRows;
    HeldHourFactors hourFactors;
};

// Every hand-over released, the pass's network text with them
// (a run starts or ends). The subsystems' hand-overs are made anew, empty, on
// their next use.
void ReleaseHandOvers(Context& ctx);

}  // namespace kez
