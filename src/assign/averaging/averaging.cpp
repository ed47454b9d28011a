// The averaging driver: passes done, the two networks read, the weight, the network
// update with the RMS change, and the History lines of the averaging.
#include "assign/averaging/averaging.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assign/assign_services.h"
#include "assign/averaging/averaging_networks.h"
#include "assign/averaging/record_averaging.h"
#include "assign/averaging/side_file_averaging.h"
#include "assign/network/cascade_exports.h"
#include "assign/network/loaded_network_state.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {
constexpr std::uint16_t kOutputNotCreated = 1;
constexpr std::uint16_t kFindingAverage = 16;
constexpr std::uint16_t kIncompatible = 17;
constexpr std::uint16_t kFixedWeighting = 19;
constexpr std::uint16_t kNoWeight = 20;
constexpr std::uint16_t kIterLabel = 21;
constexpr std::uint16_t kWeightLabel = 23;
constexpr std::uint16_t kUpdatingMovements = 25;
constexpr std::uint16_t kUpdatingSelectLinks = 26;
constexpr std::uint16_t kUpdatingTable = 27;

}  // namespace

int CountPassesDone(Context& ctx) {
    const int n = PassesBefore(ctx);
    if (ctx.params.Output == 'N') {
        ShowFatalError(ctx, LoadMessage(ctx, kOutputNotCreated), LoadedNetworkNotWritten(ctx.params), 0);
    }
    return n;
}

std::optional<double> AveragingWeight(double exponent, int n) {
    const double v = exponent * std::log(static_cast<double>(n) + 1.0);
    if (!(std::fabs(v) < 80.0)) return std::nullopt;
    return 1.0 / std::exp(v);
}

void AverageVolumes(Context& ctx, int interval) {
    const ParameterStore& p = ctx.params;
    ShowStatus(ctx, kFindingAverage);
    AveragingFrame frame;
    frame.interval = interval;
    SizeAveragingArrays(ctx, frame);
    // The averaged volumes of the lettered classes, zero until their networks are averaged.
    const auto links = static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0) + 1);
    for (int c = 2; c <= 10; ++c) {
        if (!ClassInUse(p, c)) continue;
        for (LinkVolumes& direction : frame.classVolumes[static_cast<std::size_t>(c)]) direction.assign(links, 0.0);
    }
    if (ctx.Stopped()) return;
    frame.n = CountPassesDone(ctx);
    if (ctx.Stopped()) return;
    // The averaged network of the earlier passes and this pass's loading.
    frame.compatible = true;
    LoadAveragingNetworks(ctx, frame);
    if (ctx.Stopped()) return;
    if (frame.linkCount[0] != frame.linkCount[1] || !frame.compatible) {
        // The two networks of the reports folder, and how many links of each were read.
        const std::string& working = frame.files[0];
        ShowFatalError(ctx, LoadMessage(ctx, kIncompatible),
                       frame.files[1] + " (" + std::to_string(frame.linkCount[1]) + " links read) against " +
                           working.substr(working.find_last_of('/') + 1) + " (" + std::to_string(frame.linkCount[0]) + ")",
                       0);
        return;
    }
    ShowStatus(ctx, kFixedWeighting);
    const std::optional<double> w = AveragingWeight(p.IncrementalExponent, frame.n);
    if (!w) {
        ShowFatalError(ctx, LoadMessage(ctx, kNoWeight),
                       KeyValueText("IncrementalExponent", p.IncrementalExponent) + ": the weight 1 / (" +
                           std::to_string(frame.n) + " + 1) ^ " + ShortestText(p.IncrementalExponent) + " is out of range",
                       0);
        return;
    }
    frame.w = *w;
    AddHistoryLine(ctx, LoadMessage(ctx, kIterLabel) + std::to_string(frame.n));
    ctx.run.pass.ClockTimeDifferences.fill(0.0);

    // The side networks. The class networks are averaged whatever LinkVols says: the
    // network update takes the classes' heavy vehicles from them.
    const bool selectLinks = ctx.model.network.SelectLinksPresent;
    const bool selectZones = ctx.run.SelectZonesPresent;
    if (selectLinks) AverageNetworkFile(ctx, "Select", "WorkSelect", 0, interval, frame.w);
    if (selectZones && !ctx.Stopped()) AverageNetworkFile(ctx, "SelZones", "WorkSelZones", 0, interval, frame.w);
    for (int c = 2; c <= 10 && !ctx.Stopped(); ++c) {
        if (!ClassInUse(p, c)) continue;
        const std::string L = ClassLetterOf(p, c);
        AverageNetworkFile(ctx, "ClassVols" + L, "WorkClass" + L, c, interval, frame.w,
                           &frame.classVolumes[static_cast<std::size_t>(c)]);
        if (selectLinks && !ctx.Stopped()) AverageNetworkFile(ctx, "Select" + L, "WorkSelect" + L, 0, interval, frame.w);
        if (selectZones && !ctx.Stopped()) {
            AverageNetworkFile(ctx, "SelZones" + L, "WorkSelZones" + L, 0, interval, frame.w);
        }
    }

    // The network update, then the free-flow and perturbed networks from the same
    // averaged volumes; these leave the delay details as the main update found them.
    WriteAveragedNetwork(ctx, frame, false, 0);
    const bool delayDetails = ctx.model.DelayDetailsWritten;
    if (p.ReliabilityImpedance == 'Y' || p.MatchTimes == 'Y' || ctx.run.FreeFlowPathClass) {
        WriteAveragedNetwork(ctx, frame, true, 0);
    }
    if (p.MatchTimes == 'Y') {
        for (int perturbation = 1; perturbation <= 81; ++perturbation) WriteAveragedNetwork(ctx, frame, false, perturbation);
    }
    ctx.model.DelayDetailsWritten = delayDetails;
    ReleaseAveragingArrays(frame);
    if (ctx.Stopped()) return;
    // The movement report follows every averaging of the movements, whatever
    // LabelFiles says: after the last pass it shows the final averaged movements.
    if (ctx.run.MovementsWritten) ctx.loadedNetwork->services.WriteMovementReport(ctx, interval);

    ShowStatus(ctx, kUpdatingMovements);
    // Turning movements and the volume lists.
    if (p.TurnMove == 'Y') {
        for (int c = 1; c <= 10 && !ctx.Stopped(); ++c) {
            if (ClassInUse(p, c)) AverageTurnMovements(ctx, c == 1 ? std::string() : ClassLetterOf(p, c), interval, frame.w);
        }
    }
    if (selectZones) AverageValueFile(ctx, "WorkSelZones", "SelZones", interval, frame.w);
    if (selectLinks) AverageValueFile(ctx, "WorkVols", "SelVols", interval, frame.w);
    for (int c = 2; c <= 10 && !ctx.Stopped(); ++c) {
        if (!ClassInUse(p, c)) continue;
        const std::string L = ClassLetterOf(p, c);
        if (p.LinkVols == 'Y') AverageValueFile(ctx, "WorkClass" + L, "ClassVols" + L, interval, frame.w);
        if (selectZones) AverageValueFile(ctx, "WorkSelZones" + L, "SelZones" + L, interval, frame.w);
        if (selectLinks) AverageValueFile(ctx, "WorkVols" + L, "SelVols" + L, interval, frame.w);
    }
    if (ctx.Stopped()) return;
    ShowStatus(ctx, kUpdatingSelectLinks);
    if (p.Select == 'Y') {
        AverageSelectLinkMatrix(ctx, interval, frame.w);
        if (ctx.Stopped()) return;
        AverageSelectRecords(ctx, true, interval, frame.w);
        if (ctx.Stopped()) return;
    }
    if (p.TableRefine != 'N') AverageSelectRecords(ctx, false, interval, frame.w);
    if (ctx.Stopped()) return;
    ShowStatus(ctx, kUpdatingTable);
    if (p.AverageTable == 'Y') AverageTableBin(ctx, interval, frame.n, frame.w);
    ExportCascadeTables(ctx, interval);
    if (ctx.Stopped()) return;
    if (p.ZoneSpread == 'Y') AverageSpreadVolumes(ctx, interval, frame.w);
    if (ctx.Stopped()) return;
    const std::string weight = LoadMessage(ctx, kWeightLabel) + FormatReal(frame.w);
    ShowStatusText(ctx, weight);
    AddHistoryLine(ctx, weight);
}

}  // namespace kez
