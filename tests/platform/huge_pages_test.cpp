// The allocator of the search arrays: blocks of 1 MiB or more start on a 2 MiB
// boundary, smaller ones keep their type's alignment.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/huge_pages.h"

namespace kez {
namespace {

struct alignas(64) Line {
    double value = 0;
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(HugePages, LargeBlocksStartOnAHugePageAndSmallOnesKeepTheirAlignment) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t perMiB = huge_pages::kLargeBlock / sizeof(Line);
    struct Case {
        std::size_t count;
        std::size_t alignment;
    } cases[] = {{1, alignof(Line)}, {perMiB - 1, alignof(Line)}, {perMiB, kHugePage}, {3 * perMiB + 7, kHugePage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        HugePageAllocator<Line> allocator;
        Line* block = allocator.allocate(c.count);
        EXPECT_EQ(Address(block) % c.alignment, 0u);
        block[c.count - 1].value = 1;  // the whole block is usable
        allocator.deallocate(block, c.count);
    }
}

}  // namespace
}  // namespace kez
