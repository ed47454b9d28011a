// A scratch project for tests of the steps that read and write files: a fresh
// folder with project, reports, temporary and cascade subfolders, a Context
// pointing at them, and small helpers to write and read files there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez::test {

class ScratchProject {
public:
    ScratchProject();
    ~ScratchProject();
    ScratchProject(const ScratchProject&) = delete;
    ScratchProject& operator=(const ScratchProject&) = delete;

    std::string project() const { return Folder("project"); }
    std::string reports() const { return Folder("reports"); }
    std::string temp() const { return Folder("temp"); }
    std::string cascade() const { return Folder("cascade"); }

    // Write `text` as given (line ends included) into folder + name.
    void Write(const std::string& folder, const std::string& name, const std::string& text);
    // Join lines with CR LF, each line ended.
    static std::string Lines(const std::vector<std::string>& lines);
    std::string Read(const std::string& folder, const std::string& name) const;
    bool Exists(const std::string& folder, const std::string& name) const;

    // The last fatal error's text as the box shows it, or "" when none was shown.
    std::string LastError() const;

    RecordingHost host;
    Context ctx{host};

private:
    std::string Folder(const char* sub) const;
    std::filesystem::path root_;
};

// A "LinkLabl.txt" line: the label padded to 30 characters, a blank, the link in 8.
std::string LinkLabelLine(const std::string& label, int link);

}  // namespace kez::test
