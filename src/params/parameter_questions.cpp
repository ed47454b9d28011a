#include "params/parameter_questions.h"

#include <cassert>

namespace kez {

bool ClassInUse(const ParameterStore& params, int vehicleClass) {
    if (vehicleClass == 1) return true;
    if (vehicleClass < 2 || vehicleClass > 10) return false;
    const char entry = params.ClassList[static_cast<std::size_t>(vehicleClass)];
    return entry >= 'A' && entry <= 'Z';
}

std::string ClassLetterOf(const ParameterStore& params, int vehicleClass) {
    if (vehicleClass <= 1 || vehicleClass > 10) return {};
    return std::string(1, params.ClassList[static_cast<std::size_t>(vehicleClass)]);
}

bool IsModeInNest(const ParameterStore& params, int mode, int purpose) {
    if (mode < 0 || mode > 7 || purpose < 0 || purpose > 7) return false;
    const char code = mode == 0 ? 'A' : mode == 1 ? 'T' : static_cast<char>('1' + mode);
    const auto& nests = params.NestLevel1[static_cast<std::size_t>(purpose + 1)];
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 4; ++i)
            if (nests[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] == code) return true;
    return false;
}

char ParameterSetCharacter(int set) {
    assert(set >= 1 && set <= 10);
    return set == 10 ? 'A' : static_cast<char>('0' + set);
}

}  // namespace kez
