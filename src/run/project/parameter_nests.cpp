// Mode codes in the level-1 nest tables and the transit flags of a run.
#include "run/project/parameter_nests.h"

#include "run/project/startup.h"

namespace kez {

void UpdateTransitUse(Context& ctx) {
    bool used = false;
    for (int purpose = 0; purpose <= 7 && !used; ++purpose) used = IsModeInNest(ctx.params, 1, purpose);
    ctx.params.ModeSplit = used ? 'Y' : 'N';
    ctx.run.TransitRequired = used;
    ctx.run.TransitModelled = used;
    WindowOf(ctx).ShowTransitUse(used);
}

std::string TransitNestPlace(const ParameterStore& params) {
    for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
        for (std::size_t n = 1; n <= 5; ++n) {
            for (std::size_t i = 1; i <= 4; ++i) {
                if (params.NestLevel1[purpose][n][i] != 'T') continue;
                // The file writes the four places of each nest as one index 1..20.
                const std::size_t place = 4 * (n - 1) + i;
                const std::string on = params.DoPurpose[purpose] == 'Y' ? "on" : "off";
                return "NestLevel1[" + std::to_string(purpose) + "," + std::to_string(place) + "] (purpose " +
                       std::to_string(purpose) + ", " + on + ")";
            }
        }
    }
    return {};
}

}  // namespace kez
