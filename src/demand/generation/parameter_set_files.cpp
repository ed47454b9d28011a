/*
 * Builds a parameter set's file name: the stem, the set character, then ".TXT".
 */
#include "demand/generation/parameter_set_files.h"

namespace kez {

std::string ParameterSetFileName(std::string_view stem, int set) {
    std::string name(stem);
    name += ParameterSetCharacter(set);
    name += ".TXT";
    return name;
}

}  // namespace kez
