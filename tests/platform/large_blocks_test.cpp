// The heap as the programs set it: a large block is mapped on its own and given
// back when freed, also after a larger block was freed (under the C library's
// default the blocks up to the largest freed so far come from the heap and stay
// in the process); a smaller block freed stays in the process, and the next
// block of its size takes its pages again without taking them from the system
// (each page taken a fault).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace kez {
namespace {

#if defined(__GLIBC__)
// A block the compiler must allocate and may not leave out.
char* Touched(std::size_t bytes) {
    auto* p = static_cast<char*>(std::malloc(bytes));
    std::memset(p, 1, bytes);
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

void Free(char* p) {
    asm volatile("" : : "r"(p) : "memory");
    std::free(p);
}

long PagesTakenByThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(LargeBlocks, ALargeBlockIsGivenBackAfterALargerOneWasFreed) {
    SetHeapForRuns();
    malloc_trim(0);  // freed memory at the top, where a block fits, is used first
    Free(Touched(4 * kLargeHeapBlock));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    char* block = Touched(kLargeHeapBlock);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kLargeHeapBlock) << "the block came from the heap";
    Free(block);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the freed block stayed in the process";
}

// Blocks a step makes again and again (a worker's arrays and buffers, rows of a
// table), from a quarter of the large size down, each as large as everything
// the heap keeps freed at its top.
TEST(LargeBlocks, ASmallerBlockFreedIsUsedAgainWithoutTakingItsPagesAgain) {
    SetHeapForRuns();
    for (const std::size_t bytes : {kLargeHeapBlock / 4, kLargeHeapBlock / 2, kLargeHeapBlock - 4096}) {
        SCOPED_TRACE(bytes);
        malloc_trim(0);  // whatever earlier tests left at the top goes first
        Free(Touched(bytes));
        const long before = PagesTakenByThisThread();
        char* again = Touched(bytes);
        const long taken = PagesTakenByThisThread() - before;
        Free(again);
        EXPECT_LT(taken, static_cast<long>(bytes / 4096 / 16)) << "pages of " << bytes / 4096 << " taken again";
    }
}
#endif

}  // namespace
}  // namespace kez
