#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

namespace kez {

#if defined(__GLIBC__)
namespace {
// What a heap keeps freed at its top while the tops are given back: the C
// library's own default.
constexpr int kHeapTopLeft = 128 << 10;
// A block whose freeing makes the library look at the heap's top (64 KiB or more).
constexpr std::size_t kTopLookingBlock = std::size_t{128} << 10;
}  // namespace
#endif

void SetHeapForRuns([[maybe_unused]] bool workers) {
#if defined(__GLIBC__)
    // Either setting ends the library's raising of both.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(workers ? kLargeWorkersHeapBlock : kLargeHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTopKept));
#endif
}

HeapTopsGivenBack::HeapTopsGivenBack() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, kHeapTopLeft);
#endif
}

HeapTopsGivenBack::~HeapTopsGivenBack() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTopKept));
#endif
}

void HeapTopsGivenBack::GiveBack() const {
#if defined(__GLIBC__)
    // The compiler must make and free the block: nothing else reads it.
    void* block = std::malloc(kTopLookingBlock);
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
#endif
}

void GiveBackOwnHeapTop() {
    const HeapTopsGivenBack tops;
    tops.GiveBack();
}

}  // namespace kez
