// The parameter store: every setting of "Param.txt", typed, with its true
// dimensions. (Placeholder until the key table lands.)
#pragma once

#include <array>
#include <string>

namespace kez {

struct ParameterStore {
    // User names of the eight trip purposes, [1..8].
    std::array<std::string, 9> PurpName{};
    std::string Mask;
    std::string IntermediateMask;
};

}  // namespace kez
