#include "demand/generation/parameter_set_files.h"

#include <cassert>

namespace kez {

char ParameterSetCharacter(int set) {
    assert(set >= 1 && set <= 10);
    return set == 10 ? 'A' : static_cast<char>('0' + set);
}

std::string ParameterSetFileName(std::string_view stem, int set) {
    std::string name(stem);
    name += ParameterSetCharacter(set);
    name += ".TXT";
    return name;
}

}  // namespace kez
