// A library loaded into a program (LD_PRELOAD) that holds it still (SIGSTOP) at
// a chosen call on a name in a chosen folder, for the tests of a second run
// while the first is at any step of its setting aside and putting back:
//   KEZ_STOP_FOLDER  the folder whose names are watched (as the system finds it);
//   KEZ_STOP_AT      which watched call holds the program (1: the first);
//   KEZ_STOP_NOTE    a file that gets a line naming that call, written before
//                    the program is held.
// The calls watched: unlink, symlink, rename, link and linkat of a name in the
// folder, and each write to a record of set-aside links (".kez-set-aside", or
// one written anew beside it) there. The program is held before the call is
// made; let go (SIGCONT), it makes it and goes on.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<long> callsSeen{0};

long RawWrite(int fd, const void* data, std::size_t n) { return syscall(SYS_write, fd, data, n); }

// The folder of `path` as the system finds it ("" when it cannot be found).
std::string FolderFound(const char* path) {
    std::string folder = path;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    char real[PATH_MAX];
    return ::realpath(folder.c_str(), real) == nullptr ? std::string() : std::string(real);
}

bool InTheFolder(const char* path) {
    const char* watched = std::getenv("KEZ_STOP_FOLDER");
    if (watched == nullptr || path == nullptr) return false;
    char real[PATH_MAX];
    if (::realpath(watched, real) == nullptr) return false;
    return FolderFound(path) == real;
}

// The call `what` on `path`: held still when it is the chosen one.
void Watched(const char* what, const char* path) {
    if (!InTheFolder(path)) return;
    const char* at = std::getenv("KEZ_STOP_AT");
    const long wanted = at == nullptr ? 0 : std::strtol(at, nullptr, 10);
    if (callsSeen.fetch_add(1) + 1 != wanted) return;
    if (const char* note = std::getenv("KEZ_STOP_NOTE")) {
        const int out = ::open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            const std::string line = std::string(what) + " " + path + "\n";
            RawWrite(out, line.data(), line.size());
            ::close(out);
        }
    }
    ::raise(SIGSTOP);
}

bool IsRecord(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash == nullptr ? path : slash + 1, ".kez-set-aside", 14) == 0;
}

}  // namespace

extern "C" {

int unlink(const char* path) {
    Watched("unlink", path);
    return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int symlink(const char* text, const char* path) {
    Watched("symlink", path);
    return static_cast<int>(syscall(SYS_symlinkat, text, AT_FDCWD, path));
}

int rename(const char* from, const char* to) {
    Watched("rename", to);
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

int link(const char* from, const char* to) {
    Watched("link", to);
    return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (toFolder == AT_FDCWD) Watched("linkat", to);
    return static_cast<int>(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

ssize_t write(int fd, const void* data, size_t n) {
    char path[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t got = ::readlink(self.c_str(), path, sizeof path - 1);
    if (got > 0) {
        path[got] = '\0';
        if (IsRecord(path)) Watched("write", path);
    }
    return static_cast<ssize_t>(RawWrite(fd, data, n));
}

}  // extern "C"
