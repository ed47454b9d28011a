#include "platform/locking_attribute.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kez {

std::string LockingAttribute(const std::string& path) {
    const int callersError = errno;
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

}  // namespace kez
