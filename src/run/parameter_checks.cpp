// Run-start refusal of run-critical parameter values.
#include "run/parameter_checks.h"

#include <string>

#include "model/messages.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

bool Refuse(Context& ctx, const char* key, int value) {
    ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues), std::string(key) + " = " + std::to_string(value), 0);
    return false;
}

}  // namespace

bool CheckRunParameters(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // The workers are sized from MaxThreads - 1 (at least the calling thread).
    if (p.MaxThreads < 1) return Refuse(ctx, "MaxThreads", p.MaxThreads);
    // The per-interval tables hold 255 intervals.
    if (p.NumberOfIntervals < 1 || p.NumberOfIntervals > 255)
        return Refuse(ctx, "NumberOfIntervals", p.NumberOfIntervals);
    // Interval times divide by the interval length.
    if (p.IntervalMinutes < 1) return Refuse(ctx, "IntervalMinutes", p.IntervalMinutes);
    return true;
}

}  // namespace kez
