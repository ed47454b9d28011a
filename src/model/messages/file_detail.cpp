#include "model/messages/file_detail.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kez {

std::string FileDetail(std::string_view file, std::int64_t line, std::string_view what) {
    std::string detail(file);
    if (line > 0) detail += " line " + std::to_string(line);
    if (!what.empty()) {
        detail += ": ";
        detail += what;
    }
    return detail;
}

std::string SwitchFileDetail(std::string_view file, std::string_view key) {
    return FileDetail(file, 0, "not found; " + std::string(key) + " = Y reads it");
}

std::string ShortenFolder(std::string_view detail, std::size_t room) {
    if (detail.size() <= room) return std::string(detail);
    // The folder of the file the detail begins with: before its first ": ", as
    // FileDetail writes it (what follows may name another file); else the last.
    std::size_t sep = detail.find_last_of("/\\", detail.find(": "));
    if (sep == std::string_view::npos) sep = detail.find_last_of("/\\");
    if (sep == std::string_view::npos || sep == 0) return std::string(detail);
    constexpr std::string_view kGap = "...";
    const std::string_view tail = detail.substr(sep);
    if (tail.size() + kGap.size() >= room) return std::string(detail);
    const std::size_t head = std::min(sep, room - tail.size() - kGap.size());
    return std::string(detail.substr(0, head)) + std::string(kGap) + std::string(tail);
}

std::string FolderProblem(const std::string& folder, const std::string& file, int error) {
    std::error_code ec;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    if (!std::filesystem::is_directory(dir, ec)) {
        // "Reports/" names a folder; a file "Reports" may stand in its place.
        std::string named = dir;
        while (named.size() > 1 && (named.back() == '/' || named.back() == '\\')) named.pop_back();
        if (std::filesystem::exists(named, ec)) return "not a folder: a file stands where the folder should be";
        return "folder does not exist";
    }
    const std::string reason = " (" + std::string(std::strerror(error)) + ")";
    if (::access(dir.c_str(), W_OK) != 0) return "folder exists but cannot be written" + reason;
    // The folder takes files: what stands at the file's name (a folder, a file
    // protected from writing) is in the way.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return "cannot be replaced" + reason;
    return "cannot be created" + reason;
}

std::string WriteProblem(const std::string& path, int error) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    const std::filesystem::file_status status = std::filesystem::status(dir, ec);
    if (!std::filesystem::exists(status)) return "not written: its folder does not exist";
    if (!std::filesystem::is_directory(status)) return "not written: its folder is a file";
    return "not written: " + std::string(std::strerror(error != 0 ? error : EIO));
}

std::string NotWritten(const std::string& path, int error) { return FileDetail(path, 0, WriteProblem(path, error)); }

}  // namespace kez
