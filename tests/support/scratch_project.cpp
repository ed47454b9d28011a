/*
 * Builds a project tree of four sub-folders (project, reports, temp, cascade) under the system
 * temporary folder, points the Context's project folder, Mask, IntermediateMask and
 * CascadeDirectory at them, and removes the whole tree when the object is destroyed. Write goes
 * through the Context's file list so that the program sees the new file.
 */
#include "support/scratch_project.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kez::test {

namespace fs = std::filesystem;

ScratchProject::ScratchProject() {
    // The process id and this counter keep names apart across processes and across several
    // projects in one process, e.g. "kez-scratch-4120-0", then "kez-scratch-4120-1".
    static std::atomic<int> serial{0};
    root_ = fs::temp_directory_path() /
            ("kez-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)));
    // Clears whatever an earlier process with the same id left under this name.
    fs::remove_all(root_);
    for (const char* sub : {"project", "reports", "temp", "cascade"}) fs::create_directories(root_ / sub);
    ctx.run.ProjectFolder = project();
    ctx.params.Mask = reports();
    ctx.params.IntermediateMask = temp();
    ctx.params.CascadeDirectory = cascade();
}

ScratchProject::~ScratchProject() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string ScratchProject::Folder(const char* sub) const { return (root_ / sub).string() + "/"; }

void ScratchProject::Write(const std::string& folder, const std::string& name, const std::string& text) {
    std::ofstream out(folder + name, std::ios::binary);
    out << text;
    // Without this, reads through ctx.files would not see the file just written.
    ctx.files.Invalidate(folder);
}

std::string ScratchProject::Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string ScratchProject::Read(const std::string& folder, const std::string& name) const {
    std::ifstream in(folder + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ScratchProject::Exists(const std::string& folder, const std::string& name) const {
    return fs::exists(folder + name);
}

std::string ScratchProject::LastError() const {
    if (host.messageBoxes.empty()) return {};
    return host.messageBoxes.back().text;
}

std::string LinkLabelLine(const std::string& label, int link) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-30s %8d", label.c_str(), link);
    return buf;
}

}  // namespace kez::test
