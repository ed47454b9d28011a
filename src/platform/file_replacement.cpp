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

FileReplacement::FileReplacement(OutputFiles& outputs, const std::string& target)
    // A hidden name of its own beside the target: same folder, same file system,
    // so that the rename replaces the target in one step.
    : outputs_(outputs), target_(outputs.Files().Resolve(target)), work_(WorkNameBeside(target_)) {}

FileReplacement::~FileReplacement() { Abandon(); }

std::FILE* FileReplacement::OpenWork() { return outputs_.OpenStream(work_, OutputFiles::Stream::Write); }

bool FileReplacement::Commit() {
    if (!open_) return false;
    // A target the planner protected from writing stays as it is (the move refuses it).
    if (!outputs_.Rename(work_, target_)) {
        const int error = errno;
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

int RemoveWorkFiles(OutputFiles& outputs, const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    const std::string at = NormaliseFolder(folder);
    // Every name as it is on disk: work files whose names differ only in case all go.
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(at.empty() ? fs::path(".") : fs::path(at), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code status;
        // A regular file, or a link itself whatever it leads to.
        if (ours(name) && (it->is_symlink(status) || it->is_regular_file(status))) found.push_back(name);
    }
    int removed = 0;
    for (const std::string& name : found) {
        if (outputs.Remove(at + name, OutputFiles::Link::Delete)) ++removed;
    }
    return removed;
}

}  // namespace kez
