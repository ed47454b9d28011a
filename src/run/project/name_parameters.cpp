// Run-start refusal of mode and purpose names that would lead out of a folder.
#include "run/project/name_parameters.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/parameter_checks.h"
#include "run/project/parameter_file.h"

namespace kez {
namespace {

bool LeadsOutOfFolder(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos;
}

// A control character in a file name: a NUL would cut the name short there, the
// others stand in it unseen.
bool HoldsControlCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; });
}

// The first entry 1..8 of `names` that leads out of a folder or holds a control
// character, refused as key[i].
bool CheckNames(Context& ctx, ParameterKeyId key, const std::array<std::string, 9>& names) {
    for (std::size_t i = 1; i <= 8; ++i) {
        const bool leadsOut = LeadsOutOfFolder(names[i]);
        if (!leadsOut && !HoldsControlCharacter(names[i])) continue;
        // The name as "Param.txt" wrote it, where the load cut it to what the key holds.
        const ParameterIndex index{static_cast<int>(i), 0, 0, 0};
        std::string written = CutParameterText(ctx, WrittenElementName(KeyOf(key), index));
        return RefuseParameter(ctx, key, index,
                               leadsOut ? "a name is part of file names, and this one would lead out of their folder"
                                        : "a name is part of file names, which a control character cuts short or hides in",
                               written);
    }
    return true;
}

}  // namespace

bool CheckNameParameters(Context& ctx) {
    return CheckNames(ctx, ParameterKeyId::ModeNames, ctx.params.ModeNames) &&
           CheckNames(ctx, ParameterKeyId::PurpName, ctx.params.PurpName);
}

}  // namespace kez
