// The transit step: read and rebuild the transit network, then build the
// impedances (step 1) or load the transit trips and write the ridership (step 2).
#include "transit/transit_services.h"

#include <string>

#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "transit/transit_network.h"
#include "transit/transit_paths.h"

namespace kez {

namespace {

void RunTransitStep(Context& ctx, TransitNetwork& net, int mode) {
    const ParameterStore& p = ctx.params;
    net.TransferLimit = -p.TransferLimitIn;
    net.CoordLimit = -p.CoordLimitIn;
    net.StopLimit = -p.StopLimitIn;
    net.TransferLimitS2 = -p.TransferLimitS2In;
    net.TransferLimitS3 = -p.TransferLimitS3In;
    TransitTables& counters = ctx.model.transit;
    counters.TransitNodeCount = 0;
    counters.TransitLinkCount = 0;
    if (ctx.Stopped()) return;
    ReadTransitNetwork(ctx, net, mode);
    if (ctx.Stopped()) return;
    MatchTransitCentroids(ctx, net);
    if (ctx.Stopped()) return;
    ShowStatus(ctx, 342);  // "Reconstructing transit network."
    RebuildTransitNetwork(ctx, net);
    counters.TransitNodeCount = net.NodeCount();
    counters.TransitLinkCount = net.LinkCount();
    if (ctx.Stopped()) return;
    RunTransitPathStep(ctx, net, mode);
    if (ctx.Stopped() || mode != 2) return;
    if (ctx.params.LabelFiles == 'Y') {
        if (ctx.params.TranLinkLoads == 'Y') ReportTransitLinkLoads(ctx);
        if (ctx.Stopped()) return;
        if (ctx.params.TransferVolumes == 'Y' || ctx.params.StationLoads == 'Y') ReportTransferAndStationVolumes(ctx);
        if (ctx.Stopped()) return;
    }
    AddHistoryLine(ctx, LoadMessage(ctx, 343) + std::to_string(net.NodeCount()) + LoadMessage(ctx, 344) +
                            std::to_string(net.LinkCount()));
    AddHistoryLine(ctx, LoadMessage(ctx, 345) + std::to_string(net.LabelledZoneCount) + LoadMessage(ctx, 346) +
                            std::to_string(net.CentroidCount()));
    AddHistoryLine(ctx, LoadMessage(ctx, 347) + std::to_string(net.CentroidMatches));
}

}  // namespace

void RunTransit(Context& ctx, int Step) {
    // The network lives for this call only and goes on every return.
    TransitNetwork net;
    GuardStep(ctx, [&] { RunTransitStep(ctx, net, Step); });
}

}  // namespace kez
