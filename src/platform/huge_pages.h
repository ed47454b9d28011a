// An allocator for large arrays read at random, such as the arrays of a path
// search: a block of 1 MiB or more is aligned to 2 MiB and the kernel is asked
// to back it with huge pages where it allows that on request, so that a search
// spread over a few megabytes does not miss the address translation cache at
// nearly every step. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace kez {

namespace huge_pages {
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
// A block of `bytes` (>= kLargeBlock) aligned to 2 MiB, advised for huge pages; throws
// MemoryShortage (a std::bad_alloc).
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p) noexcept;
}  // namespace huge_pages

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= huge_pages::kLargeBlock) return static_cast<T*>(huge_pages::AllocateLarge(bytes));
        return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) >= huge_pages::kLargeBlock) {
            huge_pages::FreeLarge(p);
        } else {
            ::operator delete(p, std::align_val_t{alignof(T)});
        }
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kez
