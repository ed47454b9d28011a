// A library loaded into a program (LD_PRELOAD) to stop it at a chosen write, as
// a kill, an out-of-memory kill or a power cut would, without its knowing:
//   KEZ_KILL_FILE    the name of the file (without its folder, any case);
//   KEZ_KILL_AT      which write to that file stops the program (1: the first);
//   KEZ_KILL_RECORD  a file that gets what that write was to put where: the byte
//                    of the file it went to (a decimal line), then all its bytes.
// The chosen write (write, writev, pwrite or pwrite64) puts the first half of its
// bytes in the file, and the program is then killed (SIGKILL): nothing of it runs
// after that, no destructor and no close. Every other write goes on as asked.
//   KEZ_NO_TMPFILE   set: every open of a file without a name (O_TMPFILE) is
//                    refused, as a file system that makes none (NFS, many FUSE
//                    file systems) refuses it (EOPNOTSUPP).
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<long> writesSeen{0};

long RawWrite(int fd, const void* data, std::size_t n) { return syscall(SYS_write, fd, data, n); }
long RawPwrite(int fd, const void* data, std::size_t n, off_t at) { return syscall(SYS_pwrite64, fd, data, n, at); }

bool SameNameNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// The chosen file's descriptor: its name is the last part of the path it was opened by.
bool ChosenFile(int fd) {
    const char* chosen = std::getenv("KEZ_KILL_FILE");
    if (chosen == nullptr || fd < 0) return false;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char path[4096];
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return SameNameNoCase(slash == nullptr ? path : slash + 1, chosen);
}

// True when this write to the chosen file is the one that stops the program.
bool ChosenWrite(int fd) {
    if (!ChosenFile(fd)) return false;
    const char* at = std::getenv("KEZ_KILL_AT");
    const long wanted = at == nullptr ? 0 : std::strtol(at, nullptr, 10);
    return writesSeen.fetch_add(1) + 1 == wanted;
}

// Keeps the write in the record, puts half of it in the file and kills the program.
[[noreturn]] void Stop(int fd, const char* data, std::size_t n, off_t at, bool positioned) {
    if (const char* record = std::getenv("KEZ_KILL_RECORD")) {
        const int out = ::open(record, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            const std::string head = std::to_string(static_cast<long long>(at)) + "\n";
            RawWrite(out, head.data(), head.size());
            for (std::size_t done = 0; done < n;) {
                const long w = RawWrite(out, data + done, n - done);
                if (w <= 0) break;
                done += static_cast<std::size_t>(w);
            }
            ::close(out);
        }
    }
    const std::size_t half = n / 2;
    if (positioned) {
        RawPwrite(fd, data, half, at);
    } else {
        RawWrite(fd, data, half);
    }
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
    if (ChosenWrite(fd)) Stop(fd, static_cast<const char*>(data), n, ::lseek(fd, 0, SEEK_CUR), false);
    return static_cast<ssize_t>(RawWrite(fd, data, n));
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
    if (ChosenWrite(fd)) Stop(fd, static_cast<const char*>(data), n, at, true);
    return static_cast<ssize_t>(RawPwrite(fd, data, n, at));
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t at) { return pwrite(fd, data, n, at); }

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("KEZ_NO_TMPFILE") != nullptr) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open(path, flags, mode);
}

ssize_t writev(int fd, const struct iovec* pieces, int count) {
    if (ChosenWrite(fd)) {
        std::string whole;
        for (int k = 0; k < count; ++k) whole.append(static_cast<const char*>(pieces[k].iov_base), pieces[k].iov_len);
        Stop(fd, whole.data(), whole.size(), ::lseek(fd, 0, SEEK_CUR), false);
    }
    return static_cast<ssize_t>(syscall(SYS_writev, fd, pieces, count));
}

}  // extern "C"
