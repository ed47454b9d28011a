#include "platform/file_replacement.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace kez {

namespace {

constexpr std::string_view kWorkStart = ".";
constexpr std::string_view kWorkEnd = ".part";

// The target's own file: a symbolic link is followed, so that the link stays.
std::string OwnFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path : real.string();
}

}  // namespace

FileReplacement::FileReplacement(FileSystem& files, const std::string& target)
    : files_(files), target_(OwnFile(files.Resolve(target))) {
    // A hidden name of its own beside the target: same folder, same file system,
    // so that the rename replaces the target in one step.
    const std::size_t slash = target_.find_last_of(kPathSeparator);
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    work_ = target_.substr(0, at);
    work_ += kWorkStart;
    work_ += target_.substr(at);
    work_ += kWorkEnd;
}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Commit() {
    if (!open_) return false;
    std::error_code ec;
    // A target the user protected from writing stays protected.
    const bool protectedTarget = fs::exists(fs::symlink_status(target_, ec)) && ::access(target_.c_str(), W_OK) != 0;
    if (protectedTarget || !files_.Rename(work_, target_)) {
        Abandon();
        return false;
    }
    open_ = false;
    return true;
}

void FileReplacement::Abandon() {
    if (!open_) return;
    open_ = false;
    std::error_code ec;
    fs::remove(work_, ec);
    files_.Invalidate(work_);
}

bool IsReplacementWorkName(std::string_view name) {
    return name.size() > kWorkStart.size() + kWorkEnd.size() && name.starts_with(kWorkStart) &&
           name.ends_with(kWorkEnd);
}

int RemoveReplacementWorkFiles(FileSystem& files, const std::string& folder) {
    const std::string at = NormaliseFolder(folder);
    // Every name as it is on disk: work files whose names differ only in case all go.
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(at.empty() ? fs::path(".") : fs::path(at), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code status;
        if (IsReplacementWorkName(name) && it->is_regular_file(status) && !it->is_symlink(status)) {
            found.push_back(name);
        }
    }
    int removed = 0;
    for (const std::string& name : found) {
        std::error_code gone;
        if (fs::remove(at + name, gone)) ++removed;
    }
    if (!found.empty()) files.Invalidate(at);
    return removed;
}

}  // namespace kez
