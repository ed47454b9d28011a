// Run-start refusal of mode and purpose names that would lead out of a folder.
#include "run/project/name_parameters.h"

#include <array>
#include <string>
#include <string_view>

#include "model/messages/messages.h"
#include "run/project/parameter_file.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

bool LeadsOutOfFolder(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos;
}

// The first entry 1..8 of `names` that leads out of a folder, refused as key[i].
bool CheckNames(Context& ctx, const char* key, const std::array<std::string, 9>& names) {
    for (std::size_t i = 1; i <= 8; ++i) {
        if (!LeadsOutOfFolder(names[i])) continue;
        // The name as "Param.txt" wrote it, where the load cut it to what the key holds.
        const std::string element = std::string(key) + "[" + std::to_string(i) + "]";
        const std::string written = CutParameterText(ctx, element);
        ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues), element + " = " + (written.empty() ? names[i] : written), 0);
        return false;
    }
    return true;
}

}  // namespace

bool CheckNameParameters(Context& ctx) {
    return CheckNames(ctx, "ModeNames", ctx.params.ModeNames) && CheckNames(ctx, "PurpName", ctx.params.PurpName);
}

}  // namespace kez
