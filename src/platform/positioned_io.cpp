/*
 * Loops around pread, pwrite, write and ftruncate so that a whole block is moved, or a file cut,
 * despite interrupted calls and short transfers. The positioned reads and writes pass their offset
 * on every call and leave the descriptor's file position alone, so threads can share one
 * descriptor; WriteFully moves that position instead. CutAndClose runs CutFile first and then
 * closes, keeping the earlier error.
 */
#include "platform/positioned_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace kez {

bool ReadFullyAt(int fd, void* data, std::size_t n, std::uint64_t at) {
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, bytes + done, n - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR) continue;
        // A zero return means the file ended before n bytes arrived, and it fails the read just as
        // an error does.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteFullyAt(int fd, const void* data, std::size_t n, std::uint64_t at) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(at + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

int WriteFully(int fd, const void* data, std::size_t n, std::size_t& written) {
    const auto* bytes = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write, or an error with errno left at 0, reports EIO, so a failure never
        // returns 0.
        if (w <= 0) return w < 0 && errno != 0 ? errno : EIO;
        bytes += w;
        n -= static_cast<std::size_t>(w);
        // written is only added to, so it also counts the bytes that went out before a later
        // failure.
        written += static_cast<std::size_t>(w);
    }
    return 0;
}

int CutFile(int fd, bool cut, std::size_t length) {
    if (!cut) return 0;
    int rc = 0;
    while ((rc = ::ftruncate(fd, static_cast<off_t>(length))) != 0 && errno == EINTR) {
    }
    return rc != 0 ? (errno != 0 ? errno : EIO) : 0;
}

int CutAndClose(int fd, bool cut, std::size_t length) {
    int error = CutFile(fd, cut, length);
    // An interrupted close is not reported, and an error from the cut comes before any error from
    // the close.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno != 0 ? errno : EIO;
    return error;
}

}  // namespace kez
