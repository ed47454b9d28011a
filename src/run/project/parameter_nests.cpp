// Mode codes in the level-1 nest tables and the transit flags of a run.
#include "run/project/parameter_nests.h"

#include "run/project/startup.h"

namespace kez {

bool IsModeInNest(const ParameterStore& params, int mode, int purpose) {
    if (mode < 0 || mode > 7 || purpose < 0 || purpose > 7) return false;
    const char code = mode == 0 ? 'A' : mode == 1 ? 'T' : static_cast<char>('1' + mode);
    const auto& nests = params.NestLevel1[static_cast<std::size_t>(purpose + 1)];
    for (int n = 1; n <= 5; ++n)
        for (int i = 1; i <= 4; ++i)
            if (nests[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)] == code) return true;
    return false;
}

void UpdateTransitUse(Context& ctx) {
    bool used = false;
    for (int purpose = 0; purpose <= 7 && !used; ++purpose) used = IsModeInNest(ctx.params, 1, purpose);
    ctx.params.ModeSplit = used ? 'Y' : 'N';
    ctx.run.TransitRequired = used;
    ctx.run.TransitModelled = used;
    WindowOf(ctx).ShowTransitUse(used);
}

}  // namespace kez
