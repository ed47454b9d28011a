// Scratch files for tests: a fresh folder removed with everything in it when the
// test ends, a scratch project (project, reports, temporary and cascade folders
// with a Context pointing at them), and helpers to write and read whole files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez::fixture {

// Write `text` byte for byte (line ends as given) into the file `path`.
void WriteFile(const std::string& path, const std::string& text);
// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names of the entries of `folder`, hidden ones included, in order (none when it is missing).
std::vector<std::string> FileNames(const std::string& folder);
// Every regular file under `folder`, in its sub-folders too, by its path under
// `folder`, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder);
// Every name under `folder` (its path after `folder`'s own), with
// what stands there: "a link to " and the link's text, "a folder", or a file's
// bytes. Links are not followed.
std::map<std::string, std::string> Snapshot(const std::string& folder);
// Test expectations: `actual` holds the files of `expected`, byte for byte, and no
// other; a file gone is named with `gone` ("was deleted"), one with other bytes
// with `changed` ("was changed").
void ExpectSameFiles(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual, const char* gone = "was deleted",
                     const char* changed = "was changed");
// The file rewritten with `text` by something outside the program that gives it
// back its modification and access times, as a sync tool or an archiver does;
// rewritten again until its change time moved (a file system's clock may tick
// coarser than a write). A test failure when it never moves.
void RewriteKeepingTimes(const std::string& path, const std::string& text);
// The lines joined with CR LF, each line ended.
std::string CrLfLines(const std::vector<std::string>& lines);
// The sample project of the source tree, ending with '/'.
std::string SampleFolder();

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder as the run stores it: ending with '/'.
    const std::string& Folder() const { return folder_; }
    // The path of the folder's file `name`.
    std::string Path(const std::string& name) const { return folder_ + name; }
    // A sub-folder (created), ending with '/'.
    std::string SubFolder(const std::string& name) const;
    // Write `text` into the folder's file `name`; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    // Copy the sample project's files `names` into the folder.
    void CopySampleFiles(const std::vector<std::string>& names) const;
    // Copy every file of the sample project into the folder, so that a run of the
    // whole Town finds the inputs the sample gains later too.
    void CopyWholeSample() const;

private:
    std::string folder_;
};

// A scratch folder holding "project/", "reports/", "temp/" and "cascade/", and a
// Context whose project folder, Mask, IntermediateMask and CascadeDirectory name them.
class ScratchProject {
public:
    ScratchProject();

    std::string project() const { return project_; }
    std::string reports() const { return reports_; }
    std::string temp() const { return temp_; }
    std::string cascade() const { return cascade_; }

    // Write `text` as given into folder + name.
    void Write(const std::string& folder, const std::string& name, const std::string& text);
    static std::string Lines(const std::vector<std::string>& lines) { return CrLfLines(lines); }
    std::string Read(const std::string& folder, const std::string& name) const { return ReadFile(folder + name); }
    bool Exists(const std::string& folder, const std::string& name) const { return FileExists(folder + name); }

    // The last fatal error's text as the box shows it, or "" when none was shown.
    std::string LastError() const;

    ScratchFolder folder;
    RecordingHost host;
    Context ctx{host};

private:
    std::string project_ = folder.SubFolder("project");
    std::string reports_ = folder.SubFolder("reports");
    std::string temp_ = folder.SubFolder("temp");
    std::string cascade_ = folder.SubFolder("cascade");
};

// A "LinkLabl.txt" line: the label padded to 30 characters, a blank, the link in 8.
std::string LinkLabelLine(const std::string& label, int link);

}  // namespace kez::fixture
