// Where Help > Help Index finds the README: beside the program (the build folder,
// where the build copies it, or a folder the program was copied into with it),
// then in the documentation folder of an install ("share/doc/KezII" of the prefix
// whose "bin" holds the program). Nothing depends on the machine that built it.
#pragma once

#include <string>
#include <vector>

namespace kez::gui {

// The README paths looked at, in order, for the program in `programFolder`.
std::vector<std::string> ReadmeCandidates(const std::string& programFolder);
// The first of them that exists, or "" when none does.
std::string FindReadme(const std::string& programFolder);
// The box shown when none exists: the places looked at.
std::string ReadmeMissingText(const std::string& programFolder);

}  // namespace kez::gui
