// Whole blocks read from or written to a place in an open file descriptor, by
// several threads at once if need be (no shared file position).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kez {

// n bytes from byte `at` of `fd` into data, going on after interruptions and
// partial reads; false when the file ends before them or a read fails.
bool ReadFullyAt(int fd, void* data, std::size_t n, std::uint64_t at);
// n bytes of data to byte `at` of `fd`, the same way; false when a write fails.
bool WriteFullyAt(int fd, const void* data, std::size_t n, std::uint64_t at);

}  // namespace kez
