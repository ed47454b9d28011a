// An allocation the heap could not give, with the size asked for: the program's
// allocation functions (allocation.cpp, aligned_allocation.cpp) and the large
// blocks of huge_pages.h throw it, so that the stop for want of memory can say
// how much was asked. It is a std::bad_alloc, and is caught as one.
#pragma once

#include <cstddef>
#include <new>

namespace kez {

class MemoryShortage : public std::bad_alloc {
public:
    explicit MemoryShortage(std::size_t bytes) noexcept : bytes_(bytes) {}
    std::size_t Bytes() const noexcept { return bytes_; }
    const char* what() const noexcept override { return "memory shortage"; }

private:
    std::size_t bytes_;
};

// The size a failed allocation asked for: the bytes of a MemoryShortage, 0 for
// any other std::bad_alloc (the size is not known).
inline std::size_t BytesAskedFor(const std::bad_alloc& e) noexcept {
    const auto* shortage = dynamic_cast<const MemoryShortage*>(&e);
    return shortage != nullptr ? shortage->Bytes() : 0;
}

}  // namespace kez
