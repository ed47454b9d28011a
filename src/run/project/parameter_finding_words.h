// What the reader of a "Param.txt" line shares with the loader and the save:
// how a finding of a line is written and counted, the words of the findings
// that are looked for again once written, and the characters the loader trims.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run/project/parameter_file.h"

namespace kez {

// A character the loader trims off either end of a field: a blank or a control character.
inline bool IsParameterTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A finding of the line, "Param.txt line N" followed by `afterNumber`; none
// when the line keeps no findings.
void NoteParameterLine(const ParameterLine& line, const std::string& afterNumber);

// The findings named so far, of the line's list (0 when none is kept).
inline std::size_t ParameterFindingCount(const ParameterLine& line) {
    return line.findings ? line.findings->listed.size() + static_cast<std::size_t>(line.findings->more) : 0;
}

// The finding of a text cut to what its key holds: "Param.txt line 7: PurpName[3]
// cut to 4 characters: ../very/long", the text as written at its end.
inline constexpr const char* kParameterCutTo = " cut to ";
inline constexpr const char* kParameterCharacters = " characters: ";

// The head of the finding of an element that two lines give ("Param.txt lines 7
// and 90 both give ..."): the later line is read as written.
inline constexpr std::string_view kParameterRepeatHead = "Param.txt lines ";

}  // namespace kez
