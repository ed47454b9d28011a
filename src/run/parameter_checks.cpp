// Run-start refusal of run-critical parameter values.
#include "run/parameter_checks.h"

#include <charconv>
#include <string>

#include "model/messages.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

bool Refuse(Context& ctx, const char* key, const std::string& value) {
    ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues), std::string(key) + " = " + value, 0);
    return false;
}

}  // namespace

bool RefuseParameter(Context& ctx, const char* key, int value) { return Refuse(ctx, key, std::to_string(value)); }

// The shortest text that reads back as the value.
bool RefuseParameter(Context& ctx, const char* key, double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return Refuse(ctx, key, ec == std::errc() ? std::string(text, end) : std::string("?"));
}

bool CheckRunParameters(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // The workers are sized from MaxThreads - 1 (at least the calling thread).
    if (p.MaxThreads < 1) return RefuseParameter(ctx, "MaxThreads", p.MaxThreads);
    // The per-interval tables hold 255 intervals.
    if (p.NumberOfIntervals < 1 || p.NumberOfIntervals > 255)
        return RefuseParameter(ctx, "NumberOfIntervals", p.NumberOfIntervals);
    // Interval times divide by the interval length.
    if (p.IntervalMinutes < 1) return RefuseParameter(ctx, "IntervalMinutes", p.IntervalMinutes);
    // Every computed link time divides by the link's speed times this multiplier;
    // the key has no default, so a "Param.txt" without it holds 0.
    if (!(p.ActualSpeedMultiplier > 0)) return RefuseParameter(ctx, "ActualSpeedMultiplier", p.ActualSpeedMultiplier);
    return true;
}

}  // namespace kez
