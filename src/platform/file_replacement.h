// A file that takes its name only once it is whole. The writer writes to a work
// file beside the target; Commit gives the work file the target's name in one
// step. A replacement given up, or never committed, removes its work file, so
// that the target keeps what it held before (or stays missing): a write that
// fails half-way never leaves a cut file under the target's name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kez {

class OutputFiles;

class FileReplacement {
public:
    // `target`: the file to replace, resolved without regard to case (an existing
    // file of another case keeps its name). A symbolic link there stays, and the
    // file it leads to gets the text (OutputFiles).
    FileReplacement(OutputFiles& outputs, const std::string& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file the writer writes, beside the target.
    const std::string& WorkPath() const { return work_; }
    // The work file opened as a C stream ("wb"); null (errno kept) when it cannot be.
    std::FILE* OpenWork();
    // The target as resolved.
    const std::string& TargetPath() const { return target_; }

    // The work file becomes the target. False when it cannot (the target exists
    // and may not be written, or the rename fails): the work file is removed and
    // the target left as it was.
    bool Commit();
    // Remove the work file; the target is left as it was.
    void Abandon();

private:
    OutputFiles& outputs_;
    std::string target_;
    std::string work_;
    bool open_ = true;
};

// Remove the work files that `folder` holds of the names `ours` accepts: a run
// killed before it could commit or give up its work leaves them behind. Regular
// files go, and links of such a name themselves (never what they lead to), never
// a folder; the number removed.
int RemoveWorkFiles(OutputFiles& outputs, const std::string& folder, const std::function<bool(std::string_view)>& ours);

}  // namespace kez
