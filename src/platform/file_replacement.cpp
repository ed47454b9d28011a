#include "platform/file_replacement.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/output_files.h"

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
    if (DIR* dir = ::opendir(at.empty() ? "." : at.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (ours(entry->d_name)) found.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : found) {
        // A regular file, or a link itself whatever it leads to, as the door sees it.
        const OutputName work = outputs.Look(at + name);
        if (!work.link && work.at != Standing::File) continue;
        if (outputs.Remove(at + name, OutputFiles::Link::Delete)) ++removed;
    }
    return removed;
}

}  // namespace kez
