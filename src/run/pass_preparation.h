// Pass preparation: the network of a pass read and prepared and its paths built
// before the main sequence runs, and the release of the added link times at the
// end of a run. (Stand-ins until the pass preparation is built: they only keep
// the pass counter that the run start owns, so the drivers' passes advance.)
#pragma once

namespace kez {

struct Context;

// Single-period run: CurrentInterval and IntervalCount are 1.
void PreparePass(Context& ctx);
// Time-interval run: interval CurrentInterval.
void PrepareIntervalPass(Context& ctx);
// End of a single-period / time-interval run: the added link times go back.
void ReleaseAddedTimes(Context& ctx);
void ReleaseIntervalAddedTimes(Context& ctx);

}  // namespace kez
