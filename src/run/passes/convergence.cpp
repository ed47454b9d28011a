/*
 * Finds the largest interval RMS change over the report range and, when the criterion exceeds a
 * value, sets RemainingPasses to zero so the current pass is the last.
 */
#include "run/passes/convergence.h"

#include <algorithm>

#include "model/context.h"

namespace kez {

double IntervalConvergenceValue(const Context& ctx, int passNumber) {
    if (passNumber <= 2) return kUnconvergedValue;
    const auto& rms = ctx.model.IntervalRMSChange;
    const int first = std::max(ctx.params.ReportIntervalBegin, 1);
    // Clamped to the table's last index.
    const int last = std::min(ctx.params.ReportIntervalEnd, static_cast<int>(rms.size()) - 1);
    double value = 0.0;
    for (int k = first; k <= last; ++k) value = std::max(value, rms[static_cast<std::size_t>(k)]);
    return value;
}

void TestConvergence(Context& ctx, double value) {
    if (static_cast<double>(ctx.params.RMSChangeCriterion) > value) ctx.run.RemainingPasses = 0;
}

}  // namespace kez
