/*
 * Gives a purpose's short name: the pass's default name unchanged if it is set, otherwise the
 * user's name or a built-in token, cut to four characters.
 */
#include "demand/generation/purpose_names.h"

#include <array>

#include "model/context.h"

namespace kez {

std::string PurposeName(const Context& ctx, int purpose) {
    static constexpr std::array<const char*, 9> kTokens = {"", "HBW", "HBNW", "HB?", "NHB", "HB4", "HB5", "HB6", "HB7"};
    const auto p = static_cast<std::size_t>(purpose);
    const std::string& set = ctx.run.pass.DefaultPurposeNames[p];
    if (!set.empty()) return set;
    const std::string& user = ctx.params.PurpName[p];
    return (user.empty() ? std::string(kTokens[p]) : user).substr(0, 4);
}

}  // namespace kez
