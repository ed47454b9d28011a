#include "platform/positioned_io.h"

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

}  // namespace kez
