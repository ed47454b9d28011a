// The program's allocation function for over-aligned blocks (see allocation.cpp):
// aligned blocks of the C library's heap, which its free gives back, as the
// standard library's own; a block the heap cannot give is a MemoryShortage.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/memory_shortage.h"

void* operator new(std::size_t size, std::align_val_t alignment) {
    // aligned_alloc takes a size that is a multiple of the alignment, and an
    // alignment of at least a pointer's.
    std::size_t align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*)) align = sizeof(void*);
    if (size > SIZE_MAX - align) throw kez::MemoryShortage(size);
    const std::size_t bytes = size == 0 ? align : (size + align - 1) / align * align;
    for (;;) {
        if (void* p = std::aligned_alloc(align, bytes)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw kez::MemoryShortage(size);
        handler();
    }
}
