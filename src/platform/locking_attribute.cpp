#include "platform/locking_attribute.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kez {

std::string LockingAttribute(const std::string& path) {
    const int callersError = errno;
    // Most file systems tell both attributes with the file's status, which costs
    // no open.
    struct statx status {};
    constexpr auto kBoth = static_cast<std::uint64_t>(STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    if (::statx(AT_FDCWD, path.c_str(), 0, 0, &status) == 0 && (status.stx_attributes_mask & kBoth) == kBoth) {
        errno = callersError;
        if ((status.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) return "immutable";
        if ((status.stx_attributes & STATX_ATTR_APPEND) != 0) return "append-only";
        return {};
    }
    // Opened to ask only: no read of it, and a pipe or device never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        errno = callersError;
        return {};
    }
    int flags = 0;
    const bool asked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    errno = callersError;
    if (!asked) return {};
    if ((flags & FS_IMMUTABLE_FL) != 0) return "immutable";
    if ((flags & FS_APPEND_FL) != 0) return "append-only";
    return {};
}

std::string AttributeAdvice(const std::string& attribute) {
    return attribute == "immutable" ? "clear it (chattr -i)" : "clear it (chattr -a)";
}

}  // namespace kez
