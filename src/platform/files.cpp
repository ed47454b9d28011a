#include "platform/files.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

fs::path FolderPath(const std::string& folder) { return folder.empty() ? fs::path(".") : fs::path(folder); }

std::filesystem::file_time_type FolderStamp(const std::string& folder, std::error_code& ec) {
    return fs::last_write_time(FolderPath(folder), ec);
}

}  // namespace

const FileSystem::Listing* FileSystem::ListingOf(const std::string& folder, bool fresh) {
    std::error_code ec;
    const auto stamp = FolderStamp(folder, ec);
    if (ec) return nullptr;
    auto it = cache_.find(folder);
    if (!fresh && it != cache_.end() && it->second.stamp == stamp) return &it->second;
    Listing listing;
    listing.stamp = stamp;
    listing.listedAt = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(FolderPath(folder), ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string real = entry->path().filename().string();
        // Of names that differ only in case (possible here, not on a case-blind
        // system) the smallest wins, so the choice does not depend on listing order.
        auto [known, added] = listing.byLowerName.emplace(LowerAscii(real), real);
        if (!added && real < known->second) known->second = real;
    }
    if (ec) return nullptr;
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
    // The usual answer, a name the folder's unchanged listing holds and that is
    // still there, looks at the disk outside the lock: workers opening their files
    // at once wait for each other only for the lookup.
    {
        std::error_code ec;
        const auto stamp = FolderStamp(folder, ec);
        std::string known;
        if (!ec) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto cached = cache_.find(folder);
            if (cached != cache_.end() && cached->second.stamp == stamp) {
                auto it = cached->second.byLowerName.find(lower);
                if (it != cached->second.byLowerName.end()) known = folder + it->second;
            }
        }
        if (!known.empty() && fs::exists(fs::symlink_status(known, ec))) return known;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const Listing* listing = ListingOf(folder, false);
    if (listing == nullptr) return path;
    auto it = listing->byLowerName.find(lower);
    if (it != listing->byLowerName.end()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder + it->second, ec))) return folder + it->second;
    }
    // A miss, or a name that is gone. The folder's time stamp does not move when a
    // writer's own stream creates a file within the same tick of the folder's clock,
    // so a listing taken within a tick of the folder's last change may miss a file:
    // look at the folder itself before answering "no such file", so that a file of
    // another case is reused, never duplicated. An older listing answers on its own,
    // so that many tests for absent files in a quiet folder do not each list it.
    constexpr auto kClockTick = std::chrono::seconds(2);
    if (listing->listedAt - listing->stamp > kClockTick && it == listing->byLowerName.end()) return path;
    listing = ListingOf(folder, true);
    if (listing == nullptr) return path;
    it = listing->byLowerName.find(lower);
    if (it == listing->byLowerName.end()) return path;
    return folder + it->second;
}

std::string FileSystem::Resolve(const std::string& folder, const std::string& name) {
    return Resolve(NormaliseFolder(folder) + name);
}

std::unordered_map<std::string, std::string> FileSystem::NamesIn(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Listing* listing = ListingOf(NormaliseFolder(folder), true);
    if (listing == nullptr) return {};
    return listing->byLowerName;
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

void FileSystem::Invalidate(const std::string& folderOrFile) {
    std::string folder, name;
    SplitPath(NormalisePath(folderOrFile), folder, name);
    // The disk is looked at before the lock is taken. A stamp older than the
    // listing's newest change only makes the next lookup list the folder again.
    std::error_code ec;
    const auto stamp = FolderStamp(folder, ec);
    std::error_code present;
    const bool exists = !name.empty() && !ec && fs::exists(fs::symlink_status(folder + name, present));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cache_.find(folder);
    if (it == cache_.end()) return;
    if (name.empty() || ec) {
        cache_.erase(it);
        return;
    }
    // One named file: the listing takes it in (or lets it go) and the folder's
    // present time stamp, instead of listing the whole folder again. A listing so
    // kept is younger than the stamp, so a name it misses (a file another writer
    // made meanwhile) still has the folder listed again before "no such file".
    Listing& listing = it->second;
    const std::string lower = LowerAscii(name);
    auto known = listing.byLowerName.find(lower);
    if (exists) {
        if (known == listing.byLowerName.end()) {
            listing.byLowerName.emplace(lower, name);
        } else if (name < known->second) {
            known->second = name;
        }
    } else if (known != listing.byLowerName.end() && known->second == name) {
        listing.byLowerName.erase(known);
    }
    listing.stamp = stamp;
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
