#include "platform/file_replacement.h"

#include <cerrno>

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

}  // namespace kez
