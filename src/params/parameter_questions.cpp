/*
 * Answers questions about the parameter store by reading its flag characters and 1-based arrays
 * directly. ClassList entries decide class use and file letters, CascadeClass, CascadeTimes and
 * ThirdModeTimesClass decide cascade file names, and NestLevel1 is scanned for a mode code. Each
 * function takes the store by const reference and keeps no state.
 */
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

std::string CascadeTripTableName(const ParameterStore& params) {
    std::string name = "AddVTrips";
    if (params.ClassAddVTripsName == 'Y' && params.CascadeClass >= 'A' && params.CascadeClass <= 'Z') {
        name += params.CascadeClass;
    }
    return name + ".txt";
}

CascadeModeTimes CascadeModeTimesOf(const ParameterStore& params, bool passes, bool intervals) {
    CascadeModeTimes out;
    const char letter = params.ThirdModeTimesClass;
    // A class in use has the letter (the start refuses a ClassList entry but '-' or a capital).
    bool named = false;
    // The loop condition ends at once for '-', so '-' never counts as named even if a ClassList
    // entry holds '-'.
    for (int c = 2; c <= 10 && letter != '-'; ++c) named = named || params.ClassList[static_cast<std::size_t>(c)] == letter;
    // Characters at or below a space, such as a blank or NUL, are not reported as a letter of no
    // class.
    out.letterOfNoClass = !named && static_cast<unsigned char>(letter) > ' ' && letter != '-';
    const char times = params.CascadeTimes;
    static constexpr const char* kStems[] = {"Add3rdMd", "Add4thMd", "Add5thMd", "Add6thMd", "Add7thMd", "Add8thMd"};
    if (times >= '3' && times <= '8') out.keyName = std::string(kStems[times - '3']) + ".txt";
    const std::string& byKey = out.keyName;
    // With CascadeTimes '2' nothing goes out, even after passes.
    if (params.Disutilities != 'Y' || times == '2') return out;
    if (passes && named) {
        if (intervals) return out;
        out.name = "Add3rdMd.txt";
        out.classLetter = letter;
        out.namedByClass = true;
    } else if (passes) {
        out.name = byKey;
    } else if (!intervals && (letter == '-' || named)) {
        out.name = byKey;
        out.classLetter = letter;
    }
    return out;
}

bool IsModeInNest(const ParameterStore& params, int mode, int purpose) {
    if (mode < 0 || mode > 7 || purpose < 0 || purpose > 7) return false;
    // Mode 2 gives '3' and mode 7 gives '8', matching the codes stored in NestLevel1.
    const char code = mode == 0 ? 'A' : mode == 1 ? 'T' : static_cast<char>('1' + mode);
    const auto& nests = params.NestLevel1[static_cast<std::size_t>(purpose + 1)];
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 4; ++i)
            if (nests[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] == code) return true;
    return false;
}

char ParameterSetCharacter(int set) {
    assert(set >= 1 && set <= 10);
    // Set 3 gives '3'; set 10 gives 'A' because '0' + 10 would be ':'.
    return set == 10 ? 'A' : static_cast<char>('0' + set);
}

}  // namespace kez
