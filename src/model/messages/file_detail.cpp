#include "model/messages/file_detail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/text/text_format.h"

namespace kez {

std::string FileDetail(std::string_view file, std::int64_t line, std::string_view what) {
    std::string detail = ShownName(file);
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

std::string FolderProblem(const OutputName& folder, const OutputName& file, int error) {
    // "Reports/" names a folder; a file "Reports" may stand in its place.
    if (folder.at == Standing::Nothing) return "folder does not exist";
    if (folder.at != Standing::Folder) return "not a folder: a file stands where the folder should be";
    const std::string reason = " (" + std::string(std::strerror(error != 0 ? error : EIO)) + ")";
    const bool stands = file.link || file.at != Standing::Nothing;
    // A folder that takes no file: read-only, or its mode forbids the run's user.
    if (error == EROFS || ((error == EACCES || error == EPERM) && !stands)) {
        return "folder exists but cannot be written" + reason;
    }
    // The folder takes files: what stands at the file's name (a folder, a file
    // protected from writing) is in the way.
    if (stands) return "cannot be replaced" + reason;
    return "cannot be created" + reason;
}

std::string WriteProblem(int error) {
    // The error of making a file: its folder (or one above it) missing, or a file
    // standing where a folder of its path should be.
    if (error == ENOENT) return "not written: its folder does not exist";
    if (error == ENOTDIR) return "not written: its folder is a file";
    return "not written: " + std::string(std::strerror(error != 0 ? error : EIO));
}

std::string NotWritten(const std::string& path, int error) { return FileDetail(path, 0, WriteProblem(error)); }

}  // namespace kez
