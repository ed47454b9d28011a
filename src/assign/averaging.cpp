// The averaging driver: passes done, the weight, and the History lines of the
// averaging. The averaging of the networks and side files is not built yet.
#include "assign/averaging.h"

#include <cmath>
#include <string>

#include "assign/assign_services.h"
#include "model/history.h"
#include "model/messages.h"
#include "model/text_format.h"

namespace kez {

namespace {
constexpr std::uint16_t kOutputNotCreated = 1;
constexpr std::uint16_t kFindingAverage = 16;
constexpr std::uint16_t kFixedWeighting = 19;
constexpr std::uint16_t kNoWeight = 20;
constexpr std::uint16_t kIterLabel = 21;
constexpr std::uint16_t kWeightLabel = 23;
}  // namespace

int CountPassesDone(Context& ctx) {
    const int n = ctx.params.EquilibriumIter - ctx.run.RemainingPasses;
    if (ctx.params.Output == 'N') ShowFatalErrorById(ctx, kOutputNotCreated, 0, 0);
    return n;
}

std::optional<double> AveragingWeight(double exponent, int n) {
    const double v = exponent * std::log(static_cast<double>(n) + 1.0);
    if (!(std::fabs(v) < 80.0)) return std::nullopt;
    return 1.0 / std::exp(v);
}

void AverageVolumes(Context& ctx, int interval) {
    (void)interval;
    ShowStatus(ctx, kFindingAverage);
    if (ctx.Stopped()) return;
    const int n = CountPassesDone(ctx);
    if (ctx.Stopped()) return;
    ShowStatus(ctx, kFixedWeighting);
    const std::optional<double> w = AveragingWeight(ctx.params.IncrementalExponent, n);
    if (!w) {
        ShowFatalErrorById(ctx, kNoWeight, 0, 0);
        return;
    }
    AddHistoryLine(ctx, LoadMessage(ctx, kIterLabel) + std::to_string(n));
    // Not built yet: the networks and side files keep this pass's loading alone,
    // and IntervalRMSChange is left as it is.
    ShowStatusText(ctx, "Averaging of networks and side files is not available: this pass's loading is kept.");
    const std::string weight = LoadMessage(ctx, kWeightLabel) + FormatReal(*w);
    ShowStatusText(ctx, weight);
    AddHistoryLine(ctx, weight);
}

}  // namespace kez
