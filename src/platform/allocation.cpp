// The program's allocation function: the C library's heap, as the standard
// library's own, with the size asked for in the error when the heap has none
// (MemoryShortage). Alone in its file, so that a program of its own (a test that
// replaces the allocation functions itself) keeps its own without a clash.
#include <cstdlib>
#include <new>

#include "platform/memory_shortage.h"

void* operator new(std::size_t size) {
    const std::size_t bytes = size == 0 ? 1 : size;
    for (;;) {
        if (void* p = std::malloc(bytes)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw kez::MemoryShortage(size);
        handler();
    }
}
