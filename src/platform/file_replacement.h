// A file that takes its name only once it is whole. The writer writes to a work
// file beside the target; Commit gives the work file the target's name in one
// step. A replacement given up, or never committed, removes its work file, so
// that the target keeps what it held before (or stays missing): a write that
// fails half-way never leaves a cut file under the target's name. In a run the
// work file is the run's own: in the record of its folder before it is made,
// and made only where nothing stands, so that a killed run's is removed by the
// next start and nothing else at the work name ever is (output_files.h).
#pragma once

#include <cstdio>
#include <string>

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

}  // namespace kez
