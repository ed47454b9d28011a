// How the heap serves blocks, set once by a program at its start. A block of
// 4 MiB or more (a network or table text, a table of zone pairs, a path worker's
// label array) is mapped on its own, unless the heap's freed memory holds it,
// and given back to the system when it is freed, so that the next step's peak
// does not stand on it. A smaller block comes from the heap, which keeps freed
// memory at its top for the next blocks until there is more than 32 MiB of it,
// instead of giving it back at once: the rows, buffers and worker arrays that
// every step, path building and pass makes and frees again are taken from the
// system once, not page by page each time (each page a fault, and each give-back
// a pause of the other workers).
//
// The C library's default raises the mapping threshold to the largest block
// freed so far (up to 32 MiB), after which the texts and tables a run makes and
// frees pass after pass come from the heap and stay in the process, in pieces:
// the next pass's peak then stands on the last one's leftovers. A threshold of
// 1 MiB with the library's give-back at 128 KiB kept the peak low but took
// every worker's arrays from the system again each time.
#pragma once

#include <cstddef>

namespace kez {

inline constexpr std::size_t kLargeHeapBlock = std::size_t{4} << 20;
// Freed memory at the top of the heap beyond this goes back to the system. Kept
// at 8 MiB, the give-backs and the page faults that took the memory again cost a
// nine-worker run 3-4 % of its time (Berlin-Center, 3 passes); at 32 MiB the run
// is as fast as the release before and its peak within 2 % of the one at 8 MiB.
inline constexpr std::size_t kHeapTopKept = 8 * kLargeHeapBlock;

// Large blocks mapped on their own, and freed memory kept up to kHeapTopKept at
// the heap's top, from now on (a no-op where the C library has no such settings).
void SetHeapForRuns();

}  // namespace kez
