#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kez {

void ReturnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold also ends the library's raising of it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeHeapBlock));
#endif
}

}  // namespace kez
