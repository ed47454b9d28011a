// Whole blocks read from or written to a place in an open file descriptor, by
// several threads at once if need be (no shared file position); and files written
// over in place from their start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kez {

// n bytes from byte `at` of `fd` into data, going on after interruptions and
// partial reads; false when the file ends before them or a read fails.
bool ReadFullyAt(int fd, void* data, std::size_t n, std::uint64_t at);
// n bytes of data to byte `at` of `fd`, the same way; false when a write fails.
bool WriteFullyAt(int fd, const void* data, std::size_t n, std::uint64_t at);

// A file written over from its start (created when missing, with the permissions
// "wb" gives). A file rewritten every pass keeps its pages in the cache and
// rewrites them in place, where an emptied file gives them back and takes new
// ones; the close cuts it to what was written. -1 (errno kept) when it cannot be
// opened; `cut` tells whether it has a length to cut (a regular file).
int OpenToWriteOver(const std::string& path, bool& cut);
// n bytes at the file's position, going on after interruptions and partial writes;
// `written` counts them. The error of a failed write, 0 when all went.
int WriteFully(int fd, const void* data, std::size_t n, std::size_t& written);
// Cut the file to `length` when `cut`, and close it; the first error, 0 when none.
int CutAndClose(int fd, bool cut, std::size_t length);

}  // namespace kez
