#include "platform/input_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kez {

std::string NotAFileWord(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "a special file";
}

std::string NotAFileDetail(const std::string& what) {
    return "is " + what + ", not a file; an input is read from a regular file only: put the file itself at this name";
}

namespace {

// -1 with `error`, the refused kind told.
int Refuse(int fd, mode_t mode, std::string* what) {
    if (fd >= 0) ::close(fd);
    if (what != nullptr) *what = NotAFileWord(mode);
    errno = S_ISDIR(mode) ? EISDIR : EINVAL;
    return -1;
}

}  // namespace

int OpenInput(const std::string& path, std::string* what) {
    if (what != nullptr) what->clear();
    // Looked at first: a device or a pipe is never opened (an open may act on a
    // device, and waits at a pipe without a writer).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refuse(-1, st.st_mode, what);
    // Something else may take the name meanwhile: opened without waiting, and
    // looked at again through the descriptor.
    int fd = -1;
    while ((fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) return Refuse(fd, st.st_mode, what);
    // A regular file's reads never wait; the flag goes all the same, so that the
    // descriptor reads as one opened plainly.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace kez
