// Large blocks are mapped on their own and given back when freed, also after a
// larger block was freed (under the C library's default the blocks up to the
// largest freed so far come from the heap and stay in the process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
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

TEST(LargeBlocks, ALargeBlockIsGivenBackAfterALargerOneWasFreed) {
    ReturnLargeBlocksToTheSystem();
    Free(Touched(16 * kLargeHeapBlock));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    char* block = Touched(4 * kLargeHeapBlock);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + 4 * kLargeHeapBlock) << "the block came from the heap";
    Free(block);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the freed block stayed in the process";
}
#endif

}  // namespace
}  // namespace kez
