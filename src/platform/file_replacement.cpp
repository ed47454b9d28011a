#include "platform/file_replacement.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/output_files.h"

namespace fs = std::filesystem;

namespace kez {

namespace {

constexpr std::string_view kWorkStart = ".";
constexpr std::string_view kWorkEnd = ".part";

}  // namespace

FileReplacement::FileReplacement(OutputFiles& outputs, const std::string& target)
    : outputs_(outputs), target_(LinkTarget(outputs.Files().Resolve(target))) {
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

std::FILE* FileReplacement::OpenWork() { return outputs_.OpenStream(work_, OutputFiles::Stream::Write); }

bool FileReplacement::Commit() {
    if (!open_) return false;
    std::error_code ec;
    // A target the user protected from writing stays protected.
    const bool protectedTarget = fs::exists(fs::symlink_status(target_, ec)) && ::access(target_.c_str(), W_OK) != 0;
    if (protectedTarget || !outputs_.Rename(work_, target_)) {
        const int error = protectedTarget ? EACCES : errno;
        Abandon();
        errno = error;
        return false;
    }
    open_ = false;
    return true;
}

void FileReplacement::Abandon() {
    if (!open_) return;
    open_ = false;
    outputs_.Remove(work_);
}

bool IsReplacementWorkName(std::string_view name) {
    return name.size() > kWorkStart.size() + kWorkEnd.size() && name.starts_with(kWorkStart) &&
           name.ends_with(kWorkEnd);
}

int RemoveWorkFiles(OutputFiles& outputs, const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    const std::string at = NormaliseFolder(folder);
    // Every name as it is on disk: work files whose names differ only in case all go.
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(at.empty() ? fs::path(".") : fs::path(at), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code status;
        if (ours(name) && it->is_regular_file(status) && !it->is_symlink(status)) {
            found.push_back(name);
        }
    }
    int removed = 0;
    for (const std::string& name : found) {
        if (outputs.Remove(at + name)) ++removed;
    }
    return removed;
}

}  // namespace kez
