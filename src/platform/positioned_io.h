// Whole blocks read from or written to a place in an open file descriptor, by
// several threads at once if need be (no shared file position); and how files are
// written over from their start, afresh or in place (the outputs of a run are
// opened through OutputFiles, output_files.h).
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

// How a file that is there already is written over from its start.
enum class Overwrite {
    // Empty from the open on (emptied, or made anew where no one can tell, see
    // output_files.h): a writer stopped at any point (a killed run) leaves a prefix
    // of its own text, never the end of the earlier text behind it. The outputs a
    // user opens are written so.
    Afresh,
    // Rewritten in place and cut to what was written at the close: a file rewritten
    // every pass keeps its pages in the cache, where an emptied file gives them back
    // and takes new ones. Until the close it still holds the end of its earlier text
    // behind what is written, so only work files that no user opens are written so:
    // files of the temporary folder that the conversion list does not offer.
    InPlace,
};

// n bytes at the file's position, going on after interruptions and partial writes;
// `written` counts them. The error of a failed write, 0 when all went.
int WriteFully(int fd, const void* data, std::size_t n, std::size_t& written);
// Cut the file to `length` when `cut`; the error, 0 when none.
int CutFile(int fd, bool cut, std::size_t length);
// Cut the file to `length` when `cut`, and close it; the first error, 0 when none.
// An output of a run is closed through its door (OutputFiles::CutAndClose).
int CutAndClose(int fd, bool cut, std::size_t length);

}  // namespace kez
