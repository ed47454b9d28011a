// Scratch folders and projects for tests that read and write files.
#include "support/scratch_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kez::fixture {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form makes a missing folder, or a failure part way, end the loop with the
    // names gathered so far instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Sorted so that the order does not depend on the file system's directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    // The throwing iterator is used, so a missing folder raises an exception; links to folders are
    // not descended into.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        // By the name under the folder, a symbolic link's too (a link that leads
        // to no file, or round a loop, is no file).
        std::error_code ec;
        // is_regular_file follows a link, so a link to a file counts, with its target's bytes;
        // e.g. "/s/x/" and "/s/x/sub/a.txt" give "sub/a.txt".
        if (e.is_regular_file(ec)) files[e.path().lexically_relative(folder).string()] = ReadFile(e.path().string());
    }
    return files;
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Cuts the folder's own spelling off each path, so `folder` must be written the way the
        // iterator prefixes it, ending with '/': "/s/k/" and "/s/k/a/b" give "a/b".
        const std::string name = entry.path().string().substr(folder.size());
        // Checked before is_directory, which follows links, so a link to a folder is recorded as a
        // link.
        if (entry.is_symlink()) {
            names[name] = "a link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            names[name] = "a folder";
        } else {
            names[name] = ReadFile(entry.path().string());
        }
    }
    return names;
}

void ExpectSameFiles(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual, const char* gone, const char* changed) {
    // The loop below only looks up expected names, so only this size check catches extra files in
    // `actual`.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [name, text] : expected) {
        const auto at = actual.find(name);
        if (at == actual.end()) {
            ADD_FAILURE() << name << " " << gone;
        } else {
            // A plain boolean check, so a mismatch prints names only, not both whole contents.
            EXPECT_TRUE(at->second == text) << name << " " << changed;
        }
    }
}

void RewriteKeepingTimes(const std::string& path, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (int tries = 0; tries < 100000; ++tries) {
        WriteFile(path, text);
        // utimensat takes the access time first, then the modification time.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        // The change time cannot be set back, so a move in seconds or nanoseconds shows that the
        // rewrite registered.
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) return;
    }
    FAIL() << "the change time of " << path << " never moved";
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    // Each line gets its own end: {"a","b"} gives "a\r\nb\r\n", and no lines give "".
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string SampleFolder() { return std::string(KEZ_SOURCE_DIR) + "/examples/sample/"; }

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "kez-test-XXXXXX").string();
    // mkdtemp fills in the X's in place in the writable buffer and creates the folder.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
    folder_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(folder_, ec);
}

std::string ScratchFolder::SubFolder(const std::string& name) const {
    fs::create_directories(folder_ + name);
    return folder_ + name + "/";
}

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    WriteFile(Path(name), text);
    return Path(name);
}

void ScratchFolder::CopySampleFiles(const std::vector<std::string>& names) const {
    // copy_file with default options throws when the file is already in the folder.
    for (const std::string& name : names) fs::copy_file(SampleFolder() + name, Path(name));
}

void ScratchFolder::CopyWholeSample() const {
    // Only the sample's top-level regular files are copied; its sub-folders are skipped.
    for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder())) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), Path(entry.path().filename().string()));
    }
}

ScratchProject::ScratchProject() {
    // The four sub-folders already exist here, since the members that create them are initialised
    // before the body runs.
    ctx.run.ProjectFolder = project();
    ctx.params.Mask = reports();
    ctx.params.IntermediateMask = temp();
    ctx.params.CascadeDirectory = cascade();
}

void ScratchProject::Write(const std::string& folder, const std::string& name, const std::string& text) {
    WriteFile(folder + name, text);
}

std::string ScratchProject::LastError() const {
    if (host.messageBoxes.empty()) return {};
    return host.messageBoxes.back().text;
}

std::string LinkLabelLine(const std::string& label, int link) {
    char buf[64];
    // E.g. label "Main St", link 42 give "Main St", 23 blanks, one blank, then 42 right-aligned in
    // 8; a label longer than 30 is not cut.
    std::snprintf(buf, sizeof buf, "%-30s %8d", label.c_str(), link);
    return buf;
}

}  // namespace kez::fixture
