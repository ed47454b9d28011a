#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace kez {

std::string NormalisePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', kPathSeparator);
    return path;
}

std::string NormaliseFolder(std::string folder) {
    folder = NormalisePath(std::move(folder));
    if (!folder.empty() && folder.back() != kPathSeparator) folder.push_back(kPathSeparator);
    return folder;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

namespace {

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.find_last_of(kPathSeparator);
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

}  // namespace

namespace {

const char* FolderName(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What a folder's path leads to now, links followed: which folder, and its time stamp.
struct FolderLook {
    FileIdentity folder;
    std::int64_t stamp = 0;
};

FolderLook LookFrom(const struct stat& st) {
    return {{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, Nanoseconds(st.st_mtim)};
}

// False when the path leads to no folder.
bool LookAtFolder(const std::string& folder, FolderLook& look) {
    struct stat st {};
    if (::stat(FolderName(folder), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    look = LookFrom(st);
    return true;
}

std::int64_t Now() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

}  // namespace

bool TellsNotEveryChange(std::uint32_t type) {
    switch (type) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE (sshfs, GlusterFS, virtiofs ...)
        case 0x01021997:  // 9p
        case 0x00C36400:  // Ceph
        case 0x6B414653:  // AFS
        case 0x5346414F:  // OpenAFS
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
        case 0x7461636F:  // OCFS2
        case 0x01161970:  // GFS2
        case 0x0BD00BD0:  // Lustre
        case 0x47504653:  // GPFS
        case 0x786F4256:  // VirtualBox shared folders
            return true;
        default:
            return false;
    }
}

namespace {

// What a folder's watch reports: names made, renamed and deleted in it, and the
// folder itself going.
constexpr std::uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// `name` among the real names of one lower-case name, kept in order.
void AddName(std::vector<std::string>& names, const std::string& name) {
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, name);
}

}  // namespace

FileSystem::~FileSystem() {
    if (notices_ >= 0) ::close(notices_);
}

void FileSystem::Forget(const std::string& folder) {
    auto it = cache_.find(folder);
    if (it == cache_.end()) return;
    const int watch = it->second.watch;
    cache_.erase(it);
    Unwatch(folder, watch);
}

void FileSystem::Unwatch(const std::string& folder, int watch) {
    auto served = watched_.find(watch);
    if (served == watched_.end()) return;
    std::erase(served->second, folder);
    if (served->second.empty()) {
        const int callersError = errno;
        (void)::inotify_rm_watch(notices_, watch);
        errno = callersError;
        watched_.erase(served);
    }
}

void FileSystem::TakeNotices() {
    if (notices_ < 0 || watched_.empty()) return;
    // A caller's errno (a failed open about to be reported) outlives the look.
    const int callersError = errno;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(notices_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // none waiting
        for (const char* at = buffer; at < buffer + got;) {
            const auto* notice = reinterpret_cast<const struct inotify_event*>(at);
            at += sizeof(struct inotify_event) + notice->len;
            if ((notice->mask & IN_Q_OVERFLOW) != 0) {
                // Notices were lost: every watched folder is listed again when next asked.
                for (auto entry = cache_.begin(); entry != cache_.end();) {
                    entry = entry->second.watch >= 0 ? cache_.erase(entry) : std::next(entry);
                }
                continue;
            }
            auto served = watched_.find(notice->wd);
            if (served == watched_.end()) continue;
            if ((notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
                // The folder went (or moved): its name may now lead elsewhere.
                const std::vector<std::string> folders = served->second;
                for (const std::string& folder : folders) Forget(folder);
                continue;
            }
            if (notice->len == 0) continue;
            const std::string name(notice->name);
            const bool made = (notice->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            const bool gone = (notice->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
            if (!made && !gone) continue;
            const std::string lower = LowerAscii(name);
            for (const std::string& folder : served->second) {
                auto cached = cache_.find(folder);
                if (cached == cache_.end() || cached->second.watch != notice->wd) continue;
                auto& byLower = cached->second.byLowerName;
                cached->second.inodes.erase(name);
                if (made) {
                    AddName(byLower[lower], name);
                } else if (auto known = byLower.find(lower); known != byLower.end()) {
                    std::erase(known->second, name);
                    if (known->second.empty()) byLower.erase(known);
                }
            }
        }
    }
    errno = callersError;
}

const FileSystem::Listing* FileSystem::ListingOf(const std::string& folder, bool fresh) {
    TakeNotices();
    FolderLook now;
    if (!LookAtFolder(folder, now)) {
        Forget(folder);
        return nullptr;
    }
    auto it = cache_.find(folder);
    if (!fresh && it != cache_.end() && it->second.folder == now.folder &&
        (it->second.watch >= 0 || it->second.stamp == now.stamp)) {
        return &it->second;
    }
    return List(folder);
}

int FileSystem::Watch(const std::string& folder, int fd, std::uint64_t device) {
    // Only folders named from the root are watched: a relative name may lead
    // elsewhere once the current folder changes.
    if (folder.empty() || folder.front() != kPathSeparator) return -1;
    if (!noticesTried_) {
        noticesTried_ = true;
        notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    if (notices_ < 0) return -1;
    if (probe_.remote) {
        if (probe_.remote(folder)) return -1;
    } else {
        // A file system's type is asked once (on a network file system the
        // question goes to the server).
        auto known = remoteDevices_.find(device);
        if (known == remoteDevices_.end()) {
            struct statfs system {};
            const bool remote =
                ::fstatfs(fd, &system) != 0 || TellsNotEveryChange(static_cast<std::uint32_t>(system.f_type));
            known = remoteDevices_.emplace(device, remote).first;
        }
        if (known->second) return -1;
    }
    // The watch is set on the folder open at `fd`, the one listed, even if its
    // path is made to lead elsewhere meanwhile.
    const std::string at = "/proc/self/fd/" + std::to_string(fd);
    return probe_.watch ? probe_.watch(notices_, at.c_str(), kWatched)
                        : ::inotify_add_watch(notices_, at.c_str(), kWatched);
}

const FileSystem::Listing* FileSystem::List(const std::string& folder) {
    const int fd = ::open(FolderName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        Forget(folder);
        return nullptr;
    }
    const FolderLook look = LookFrom(st);
    // The watch is set before the folder is listed: a change made while it is
    // listed comes as a notice too, and a notice of a change the listing already
    // shows leaves it as it is.
    const int watch = Watch(folder, fd, look.folder.device);
    auto it = cache_.find(folder);
    if (it != cache_.end() && it->second.watch >= 0 && it->second.watch != watch) Forget(folder);
    if (watch >= 0) {
        std::vector<std::string>& served = watched_[watch];
        if (std::find(served.begin(), served.end(), folder) == served.end()) served.push_back(folder);
    }
    Listing listing;
    listing.folder = look.folder;
    listing.stamp = look.stamp;
    listing.listedAt = Now();
    listing.watch = watch;
    DIR* entries = ::fdopendir(fd);
    bool listed = entries != nullptr;
    if (entries == nullptr) ::close(fd);
    while (listed) {
        errno = 0;
        const struct dirent* entry = ::readdir(entries);
        if (entry == nullptr) {
            listed = errno == 0;
            break;
        }
        const std::string real = entry->d_name;
        if (real == "." || real == "..") continue;
        // Of names that differ only in case (possible here, not on a case-blind
        // system) the smallest is used, so the choice does not depend on listing order.
        AddName(listing.byLowerName[LowerAscii(real)], real);
        if (entry->d_ino != 0) listing.inodes[real] = static_cast<std::uint64_t>(entry->d_ino);
    }
    if (entries != nullptr) ::closedir(entries);
    if (!listed) {
        Forget(folder);
        if (watch >= 0) Unwatch(folder, watch);
        return nullptr;
    }
    auto [pos, inserted] = cache_.insert_or_assign(folder, std::move(listing));
    (void)inserted;
    return &pos->second;
}

std::string FileSystem::Resolve(const std::string& rawPath) {
    const std::string path = NormalisePath(rawPath);
    std::string folder, name;
    SplitPath(path, folder, name);
    if (name.empty()) return path;
    const std::string lower = LowerAscii(name);
    // A watched folder's listing is whole for the folder it was taken of, and
    // answers only while the folder's path leads to that folder still: a folder
    // deleted or replaced while something holds it open sends no notice, nor
    // does a link on its path pointed elsewhere. A name it holds is then still
    // looked for on the disk (outside the lock), as the name may be gone; a name
    // it lacks is not there. Otherwise the folder is listed again.
    //
    // A held name found on the disk as the very file the listing saw there (same
    // device and inode) is in the folder listed: the folder's own identity is
    // looked at only where the name's file is not known or is another, so that
    // the usual answer costs one look at the disk. (A folder put in the listed
    // one's place whose entries are hard links of the listed files answers for
    // those names as the listed one would: they are the same files.)
    {
        std::string known, real;
        std::uint64_t inode = 0;
        bool watched = false;
        FileIdentity listed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            TakeNotices();
            auto cached = cache_.find(folder);
            if (cached != cache_.end() && cached->second.watch >= 0) {
                watched = true;
                listed = cached->second.folder;
                auto it = cached->second.byLowerName.find(lower);
                if (it != cached->second.byLowerName.end()) {
                    real = it->second.front();
                    known = folder + real;
                    const auto seen = cached->second.inodes.find(real);
                    if (seen != cached->second.inodes.end()) inode = seen->second;
                }
            }
        }
        if (watched && !known.empty()) {
            struct stat st {};
            if (::lstat(known.c_str(), &st) == 0) {
                const auto device = static_cast<std::uint64_t>(st.st_dev);
                const auto file = static_cast<std::uint64_t>(st.st_ino);
                if (inode != 0 && file == inode && device == listed.device) return known;
                FolderLook now;
                if (LookAtFolder(folder, now) && now.folder == listed) {
                    // The file is the folder's: the next answer for it needs no second look.
                    if (device == listed.device) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        auto cached = cache_.find(folder);
                        if (cached != cache_.end() && cached->second.folder == listed) {
                            cached->second.inodes[real] = file;
                        }
                    }
                    return known;
                }
            }
        } else if (watched) {
            FolderLook now;
            if (LookAtFolder(folder, now) && now.folder == listed) return path;
        }
    }
    // An unwatched folder: the usual answer, a name the folder's unchanged listing
    // holds and that is still there, looks at the disk outside the lock, so that
    // workers opening their files at once wait for each other only for the lookup.
    {
        FolderLook now;
        std::string known;
        if (LookAtFolder(folder, now)) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto cached = cache_.find(folder);
            if (cached != cache_.end() && cached->second.watch < 0 && cached->second.stamp == now.stamp &&
                cached->second.folder == now.folder) {
                auto it = cached->second.byLowerName.find(lower);
                if (it != cached->second.byLowerName.end()) known = folder + it->second.front();
            }
        }
        std::error_code ec;
        if (!known.empty() && fs::exists(fs::symlink_status(known, ec))) return known;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const Listing* listing = ListingOf(folder, false);
    if (listing == nullptr) return path;
    auto it = listing->byLowerName.find(lower);
    if (it != listing->byLowerName.end()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder + it->second.front(), ec))) return folder + it->second.front();
    } else if (listing->watch >= 0) {
        return path;
    }
    // A miss, or a name that is gone. The folder's time stamp does not move when a
    // writer's own stream creates a file within the same tick of the folder's clock,
    // so a listing taken within a tick of the folder's last change may miss a file:
    // look at the folder itself before answering "no such file", so that a file of
    // another case is reused, never duplicated. An older listing answers on its own,
    // so that many tests for absent files in a quiet folder do not each list it.
    constexpr std::int64_t kClockTick = 2'000'000'000;  // two seconds
    if (listing->listedAt - listing->stamp > kClockTick && it == listing->byLowerName.end()) return path;
    listing = ListingOf(folder, true);
    if (listing == nullptr) return path;
    it = listing->byLowerName.find(lower);
    if (it == listing->byLowerName.end()) return path;
    return folder + it->second.front();
}

std::string FileSystem::Resolve(const std::string& folder, const std::string& name) {
    return Resolve(NormaliseFolder(folder) + name);
}

std::unordered_map<std::string, std::string> FileSystem::NamesIn(const std::string& folder) {
    const std::string key = NormaliseFolder(folder);
    std::lock_guard<std::mutex> lock(mutex_);
    const Listing* listing = ListingOf(key, false);
    if (listing != nullptr && listing->watch < 0) listing = ListingOf(key, true);
    if (listing == nullptr) return {};
    std::unordered_map<std::string, std::string> names;
    for (const auto& [lower, real] : listing->byLowerName) names.emplace(lower, real.front());
    return names;
}

bool FileSystem::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(Resolve(path), ec);
}

bool FileSystem::FolderExists(const std::string& folder) {
    std::error_code ec;
    const std::string f = NormalisePath(folder);
    return fs::is_directory(f.empty() ? std::string(".") : f, ec);
}

void FileSystem::RecheckFolders() {
    std::lock_guard<std::mutex> lock(mutex_);
    TakeNotices();
    std::vector<std::string> elsewhere;
    for (const auto& [folder, listing] : cache_) {
        FolderLook now;
        if (!LookAtFolder(folder, now) || listing.folder != now.folder) elsewhere.push_back(folder);
    }
    for (const std::string& folder : elsewhere) Forget(folder);
}

int ProcessorCount() {
    // The processors this thread may run on (a taskset or a container's cpuset
    // leaves fewer than the machine has); the set is grown for machines with
    // more processors than the fixed set holds.
    for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = !read && errno == EINVAL;
        CPU_FREE(set);
        if (read && count > 0) return count;
        if (!tooSmall) break;
    }
    // Where the mask cannot be read: what the system reports.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

std::string ProgramVersion() {
#ifdef KEZ_VERSION
    return KEZ_VERSION;
#else
    return "0.0.0";
#endif
}

std::string ProgramFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return NormaliseFolder(fs::current_path(ec).string());
    return NormaliseFolder(self.parent_path().string());
}

}  // namespace kez
