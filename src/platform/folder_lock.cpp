#include "platform/folder_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace kez {

namespace {

// The descriptors of the folder locks this process holds. Descriptors are the
// process's, and so is fork: a child made by fork gets a copy of each, and a
// copy holds the lock as long as the child lives (a hook library's child that
// sleeps on after the run). The fork handlers close the child's copies as the
// child is made; the parent's stay, and with them its locks. The list is kept
// whole across a fork: a descriptor is opened and listed, or closed and taken
// off, with the list's mutex held, and fork takes that mutex first.
class LockDescriptors {
public:
    static LockDescriptors& OfProcess() {
        // Never destroyed: a fork after the process's static objects went still
        // finds it.
        static LockDescriptors* const list = new LockDescriptors;
        return *list;
    }

    // open(2) of `folder` for a lock, listed when it opens.
    int Open(const char* folder) {
        const std::lock_guard<std::mutex> guard(mutex_);
        const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }

    void Close(int fd) {
        const std::lock_guard<std::mutex> guard(mutex_);
        for (std::size_t i = 0; i < fds_.size(); ++i) {
            if (fds_[i] != fd) continue;
            fds_[i] = fds_.back();
            fds_.pop_back();
            break;
        }
        ::close(fd);
    }

private:
    LockDescriptors() { ::pthread_atfork(&BeforeFork, &InParent, &InChild); }

    static void BeforeFork() { OfProcess().mutex_.lock(); }
    static void InParent() { OfProcess().mutex_.unlock(); }
    // In the child, its one thread: close(2) alone, and no allocation.
    static void InChild() {
        LockDescriptors& list = OfProcess();
        for (const int fd : list.fds_) ::close(fd);
        list.fds_.clear();
        list.mutex_.unlock();
    }

    std::mutex mutex_;
    std::vector<int> fds_;
};

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t\r", at);
        if (begin == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", begin);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return words;
}

template <class Number>
bool ReadNumber(std::string_view text, Number& value, int base) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return ec == std::errc() && ptr == end;
}

// "fe:01:1234": the device's major and minor numbers (hex) and the inode.
bool ReadLockedFile(std::string_view word, std::uint64_t& major, std::uint64_t& minor, std::uint64_t& inode) {
    const std::size_t first = word.find(':');
    if (first == std::string_view::npos) return false;
    const std::size_t second = word.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    return ReadNumber(word.substr(0, first), major, 16) &&
           ReadNumber(word.substr(first + 1, second - first - 1), minor, 16) &&
           ReadNumber(word.substr(second + 1), inode, 10);
}

// The whole text of the open note `fd` of a descriptor ("" when it cannot be read).
std::string DescriptorNote(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), folder_(other.folder_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        folder_ = other.folder_;
    }
    return *this;
}

int FolderLock::SystemLock(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : (errno != 0 ? errno : EIO);
}

FolderLock::Outcome FolderLock::Take(const std::string& folder, const LockCall& lock) {
    Release();
    error_ = 0;
    // Not inherited by a program the run starts, nor kept by a child made by
    // fork: the lock ends with this process.
    LockDescriptors& descriptors = LockDescriptors::OfProcess();
    const int fd = descriptors.Open(folder.empty() ? "." : folder.c_str());
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return Outcome::Unavailable;
        error_ = error;  // there, but not to be opened (no read access, say)
        return Outcome::NotLocked;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        descriptors.Close(fd);
        return Outcome::NotLocked;
    }
    folder_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    const int error = lock(fd);
    if (error != 0) {
        descriptors.Close(fd);
        if (error == EWOULDBLOCK) return Outcome::Busy;
        error_ = error;  // no lock support, or a network file system's refusal
        return Outcome::NotLocked;
    }
    fd_ = fd;
    return Outcome::Held;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    // The lock goes with the last descriptor of its open description.
    LockDescriptors::OfProcess().Close(fd_);
    fd_ = -1;
}

long FolderLockHolderIn(std::string_view table, const FileIdentity& folder) {
    const std::uint64_t major = ::major(static_cast<dev_t>(folder.device));
    const std::uint64_t minor = ::minor(static_cast<dev_t>(folder.device));
    long exact = 0;
    long byInode = 0;
    int inodeMatches = 0;
    std::size_t at = 0;
    while (at < table.size() && exact == 0) {
        std::size_t end = table.find('\n', at);
        if (end == std::string_view::npos) end = table.size();
        const std::vector<std::string_view> words = Words(table.substr(at, end - at));
        at = end + 1;
        // "1:" FLOCK ADVISORY WRITE pid file start end
        if (words.size() < 6 || words[1] != "FLOCK" || words[3] != "WRITE") continue;
        long pid = 0;
        std::uint64_t lockMajor = 0, lockMinor = 0, inode = 0;
        if (!ReadNumber(words[4], pid, 10) || !ReadLockedFile(words[5], lockMajor, lockMinor, inode)) continue;
        if (inode != folder.inode) continue;
        if (lockMajor == major && lockMinor == minor) {
            exact = pid;
        } else {
            // Some file systems number their devices one way for files and another
            // in the lock table: the inode alone tells when one lock has it.
            byInode = pid;
            ++inodeMatches;
        }
    }
    const long pid = exact != 0 ? exact : (inodeMatches == 1 ? byInode : 0);
    return pid > 0 ? pid : 0;
}

long FolderLockHolder(const FileIdentity& folder) {
    std::ifstream in("/proc/locks", std::ios::binary);
    if (!in) return 0;
    std::ostringstream text;
    text << in.rdbuf();
    return FolderLockHolderIn(text.str(), folder);
}

DescriptorLock DescriptorLockIn(std::string_view note, const FileIdentity& folder) {
    const std::uint64_t major = ::major(static_cast<dev_t>(folder.device));
    const std::uint64_t minor = ::minor(static_cast<dev_t>(folder.device));
    DescriptorLock found = DescriptorLock::None;
    std::size_t at = 0;
    while (at < note.size()) {
        std::size_t end = note.find('\n', at);
        if (end == std::string_view::npos) end = note.size();
        const std::vector<std::string_view> words = Words(note.substr(at, end - at));
        at = end + 1;
        // "lock:" "1:" FLOCK ADVISORY WRITE pid file start end
        if (words.size() < 7 || words[0] != "lock:" || words[2] != "FLOCK" || words[4] != "WRITE") continue;
        std::uint64_t lockMajor = 0, lockMinor = 0, inode = 0;
        if (!ReadLockedFile(words[6], lockMajor, lockMinor, inode) || inode != folder.inode) continue;
        if (lockMajor == major && lockMinor == minor) return DescriptorLock::Folder;
        found = DescriptorLock::SameInode;
    }
    return found;
}

std::optional<bool> ProcessHoldsFolderLock(long pid, const FileIdentity& folder) {
    if (pid <= 0) return false;
    const std::string process = "/proc/" + std::to_string(pid) + "/";
    DIR* const descriptors = ::opendir((process + "fd").c_str());
    if (descriptors == nullptr) {
        if (errno == ENOENT) return false;  // no process of that number
        return std::nullopt;
    }
    std::optional<bool> holds = false;
    while (holds == false) {
        const dirent* entry = ::readdir(descriptors);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;
        const int fd = ::open((process + "fdinfo/" + entry->d_name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) holds = std::nullopt;
            continue;  // closed since it was listed
        }
        const DescriptorLock lock = DescriptorLockIn(DescriptorNote(fd), folder);
        ::close(fd);
        if (lock == DescriptorLock::SameInode) {
            // The descriptor's file as the process reaches it, told by its identity.
            struct stat st {};
            holds = ::fstatat(::dirfd(descriptors), entry->d_name, &st, 0) == 0 &&
                    FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} ==
                        folder;
        } else {
            holds = lock == DescriptorLock::Folder;
        }
    }
    ::closedir(descriptors);
    return holds;
}

std::vector<long> FolderLockHolders(const FileIdentity& folder) {
    std::vector<long> holders;
    DIR* const processes = ::opendir("/proc");
    if (processes == nullptr) return holders;
    while (const dirent* entry = ::readdir(processes)) {
        long pid = 0;
        if (!ReadNumber(std::string_view(entry->d_name), pid, 10) || pid <= 0) continue;
        if (ProcessHoldsFolderLock(pid, folder).value_or(false)) holders.push_back(pid);
    }
    ::closedir(processes);
    std::sort(holders.begin(), holders.end());
    return holders;
}

bool ProcessEnded(long pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    // One that ended and is not yet waited for: "Z" (or "X") after its name in
    // the system's table of it.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    std::string line;
    if (!std::getline(in, line)) return false;
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos || name + 2 >= line.size()) return false;
    return line[name + 2] == 'Z' || line[name + 2] == 'X';
}

}  // namespace kez
