// How the heap serves blocks, set once by a program at its start. A block of
// 4 MiB or more (a large network's text) is mapped on its own, unless the heap's
// freed memory holds it, and given back to the system when it is freed, so that
// the next step's peak does not stand on it. A smaller block comes from the heap,
// which keeps freed memory at its top for the next blocks until there is more
// than 32 MiB of it, instead of giving it back at once: the rows, buffers, texts
// and tables of zone pairs (a skim table of a thousand zones is 4 MB) that every
// step, path building and pass makes and frees again are taken from the system
// once, not page by page each time (each page a fault on the step's way, and each
// give-back a pause of the other workers). What the heaps keep goes back at
// chosen moments of a pass (HeapTopsGivenBack, GiveBackOwnHeapTop), so that one
// step's leftovers do not stand under a later step's peak. A lower threshold,
// with less kept, lowers a large network's peak by a few per cent (its path
// workers' arrays of a few megabytes no longer stay in their heaps under the
// later steps) but has every pass take the pages of those blocks from the system
// again, which costs a later pass on many workers more than the memory is worth.
//
// The C library's default raises the mapping threshold to the largest block
// freed so far (up to 32 MiB), after which the texts and tables a run makes and
// frees pass after pass come from the heap and stay in the process, in pieces.
#pragma once

#include <cstddef>

namespace kez {

inline constexpr std::size_t kLargeHeapBlock = std::size_t{4} << 20;
// Freed memory at the top of a heap beyond this goes back to the system when a
// block is freed.
inline constexpr std::size_t kHeapTopKept = 8 * kLargeHeapBlock;

// Large blocks mapped on their own, and freed memory kept up to kHeapTopKept at
// the heap's top, from now on (a no-op where the C library has no such settings).
void SetHeapForRuns();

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
