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

}  // namespace kez
