// How the heap serves blocks, set by a program at its start and by each run for
// its workers. A block of 2 MiB or more (a network or table text, a table of zone
// pairs, a path worker's label array), of 4 MiB or more in a run with workers,
// is mapped on its own, unless the heap's freed memory holds it, and given back
// to the system when it is freed, so that the next step's peak does not stand on
// it. A smaller block comes from the heap, which keeps freed memory at its top
// for the next blocks until there is more than 16 MiB of it, instead of giving it
// back at once: the rows, buffers and small arrays that every step, path
// building and pass makes and frees again are taken from the system once, not
// page by page each time (each page a fault, and each give-back a pause of the
// other workers). What the heaps keep goes back at chosen moments of a pass
// (HeapTopsGivenBack, GiveBackOwnHeapTop), so that one step's leftovers do not
// stand under a later step's peak.
//
// A higher threshold saves faults but lets blocks of a few megabytes that live
// across steps (a large network's texts, node records and zone-pair tables) hold
// freed memory below them in the heap; a lower one takes the pages of such blocks
// from the system again at every pass. On one thread the memory wins. With
// workers the texts and tables of 2-4 MiB that every pass makes again (most on
// the pass's own thread, while the workers wait for it) come from the heap: their
// faults would stand in the pass's way, and the workers' own peaks dwarf the
// holes.
//
// The C library's default raises the mapping threshold to the largest block
// freed so far (up to 32 MiB), after which the texts and tables a run makes and
// frees pass after pass come from the heap and stay in the process, in pieces.
#pragma once

#include <cstddef>

namespace kez {

inline constexpr std::size_t kLargeHeapBlock = std::size_t{2} << 20;
// The same in a run with workers.
inline constexpr std::size_t kLargeWorkersHeapBlock = std::size_t{4} << 20;
// Freed memory at the top of a heap beyond this goes back to the system when a
// block is freed.
inline constexpr std::size_t kHeapTopKept = 8 * kLargeHeapBlock;

// Large blocks (kLargeHeapBlock or more, kLargeWorkersHeapBlock or more for a run
// with `workers`) mapped on their own, and freed memory kept up to kHeapTopKept at
// the heap's top, from now on (a no-op where the C library has no such settings).
void SetHeapForRuns(bool workers = false);

// Every thread that makes blocks has a heap of its own, and each keeps up to
// kHeapTopKept freed at its top: what one step's workers left there stands
// under a later step's peak wherever that step's blocks do not fit in it. While
// an object of this type lives, a heap keeps only a little freed memory at its
// top, and GiveBack gives back what the calling thread's heap keeps above that:
// a run gives the workers' kept memory back at a moment of its choosing (between
// passes), instead of at every freed block. Made while no other thread makes or
// frees blocks, with GiveBack called on every thread that has a heap; when it
// goes, the heaps keep kHeapTopKept again, as SetHeapForRuns sets them.
class HeapTopsGivenBack {
public:
    HeapTopsGivenBack();
    ~HeapTopsGivenBack();
    HeapTopsGivenBack(const HeapTopsGivenBack&) = delete;
    HeapTopsGivenBack& operator=(const HeapTopsGivenBack&) = delete;

    void GiveBack() const;
};

// What the calling thread's heap keeps freed at its top goes back to the system
// (a HeapTopsGivenBack for that thread alone): called while no other thread
// makes or frees blocks.
void GiveBackOwnHeapTop();

}  // namespace kez
