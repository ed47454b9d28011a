#include "platform/large_blocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kez {

void SetHeapForRuns() {
#if defined(__GLIBC__)
    // Either setting ends the library's raising of both.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTopKept));
#endif
}

}  // namespace kez
