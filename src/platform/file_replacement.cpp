#include "platform/file_replacement.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace kez {

namespace {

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
    work_ = target_.substr(0, at) + "." + target_.substr(at) + ".part";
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

}  // namespace kez
