/*
 * Builds two README paths, normalised lexically, from the program's folder; FindReadme returns the
 * first that is a regular file, and the missing text lists both.
 */
#include "readme_path.h"

#include <filesystem>

namespace kez::gui {

namespace fs = std::filesystem;

std::vector<std::string> ReadmeCandidates(const std::string& programFolder) {
    const fs::path program(programFolder);
    // KEZ_README_FROM_PROGRAM: the install's documentation folder relative to its
    // program folder (as "../share/doc/KezII"), from the install layout.
    return {(program / "README.md").lexically_normal().string(),
            (program / KEZ_README_FROM_PROGRAM / "README.md").lexically_normal().string()};
}

std::string FindReadme(const std::string& programFolder) {
    for (const std::string& path : ReadmeCandidates(programFolder)) {
        std::error_code ec;
        // The error_code form makes an unreadable path count as absent instead of throwing.
        if (fs::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::string ReadmeMissingText(const std::string& programFolder) {
    std::string text = "The README (README.md) was not found. Looked at:";
    for (const std::string& path : ReadmeCandidates(programFolder)) text += "\n" + path;
    return text;
}

}  // namespace kez::gui
