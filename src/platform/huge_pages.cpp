/*
 * Allocates large blocks aligned to 2 MiB and rounded up to whole 2 MiB units (3 MiB becomes 4
 * MiB), because aligned_alloc wants a multiple of its alignment, then on Linux advises huge pages;
 * FreeLarge gives the block back.
 */
#include "platform/huge_pages.h"

#include <cstdlib>

#include "platform/memory_shortage.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kez::huge_pages {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* AllocateLarge(std::size_t bytes) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p == nullptr) throw MemoryShortage(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: where the kernel declines, the block keeps ordinary pages.
    (void)madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeLarge(void* p) noexcept { std::free(p); }

}  // namespace kez::huge_pages
