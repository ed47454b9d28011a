// The refinement drivers: one refinement between the History lines "Begin
// refinement" and "End refinement"; the data is one object that lives for the
// call, so a stop anywhere releases everything.
#include "refine/refine_services.h"

#include <algorithm>
#include <chrono>

#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "refine/inputs/district_disaggregation.h"
#include "refine/inputs/link_time_counts.h"
#include "refine/inputs/refine_data.h"
#include "refine/refine_output.h"
#include "refine/search/entropy_factors.h"
#include "refine/search/link_factors.h"
#include "refine/search/single_factor.h"
#include "refine/search/whole_table.h"
#include "refine/search/zone_factors.h"

namespace kez {
namespace {

// Writes the text and the current run clock as a History line.
void Bracket(Context& ctx, const char* text) {
    AddHistoryLine(ctx, std::string(text) + "  " + FormatRunClock(std::chrono::system_clock::now()));
}

}  // namespace

void RefineTripTable(Context& ctx) {
    // The thread count equals the processor count while the Begin line is written. It is then
    // clamped to 1..MaxThreads, so 16 processors with MaxThreads 4 give 4, and MaxThreads 0 gives
    // 1.
    ctx.run.ThreadCount = ctx.run.ProcessorCount;
    Bracket(ctx, "Begin refinement ");
    ctx.run.ThreadCount = std::max(1, std::min(ctx.run.ThreadCount, ctx.params.MaxThreads));
    ShowStatus(ctx, 619);
    RefinementData data;
    PrepareRefinementData(ctx, data, false);
    if (ctx.Stopped()) return;
    ShowStatus(ctx, 620);
    // Counts are synthesized from times before the method runs, so the method sees them.
    if (ctx.params.MatchTimes == 'Y') {
        SynthesizeCountsFromTimes(ctx, 0);
        if (ctx.Stopped()) return;
    }
    // Exactly one letter matches. An unknown letter refines nothing but still writes the End line.
    if (ctx.params.TableRefine == 'S') RefineSingleFactor(ctx, data);
    if (ctx.params.TableRefine == 'M') RefineLinkFactors(ctx, data);
    if (ctx.params.TableRefine == 'E') RefineByEntropy(ctx, data);
    if (ctx.params.TableRefine == 'B') RefineByDisaggregation(ctx, data);
    if (ctx.params.TableRefine == 'L' || ctx.params.TableRefine == 'U') RefineOriginDestinationFactors(ctx, data);
    if (ctx.params.TableRefine == 'W') RefineWholeTable(ctx, data);
    // A stop returns without the End line, and the data is released on return.
    if (ctx.Stopped()) return;
    Bracket(ctx, "End refinement ");
}

// The methods that have a per-interval form.
bool RefinesPerInterval(char method) { return method == 'L' || method == 'S' || method == 'W'; }

std::vector<std::string> RefinedChangeTables(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    // Asked before a run sets its own counts: the switches decide.
    if (p.TableRefine == 'N') return {};
    // Without dynamics there is one table with no interval number.
    if (p.DoDynamics != 'Y') return {RefineTableName(ctx, "AddRTrips", 0, true)};
    std::vector<std::string> names;
    if (!RefinesPerInterval(p.TableRefine)) return names;
    // One name for each interval 1..ReportIntervalEnd, and at least one name.
    for (int t = 1; t <= std::max(p.ReportIntervalEnd, 1); ++t) {
        names.push_back(RefineTableName(ctx, "AddRTrips", t, true));
    }
    return names;
}

void RefineIntervalTables(Context& ctx) {
    ctx.run.ThreadCount = ctx.run.ProcessorCount;
    Bracket(ctx, "Begin refinement ");
    ctx.run.ThreadCount = std::max(1, std::min(ctx.run.ThreadCount, ctx.params.MaxThreads));
    const char method = ctx.params.TableRefine;
    // An unsupported method leaves the Begin line without an End line and refines nothing.
    if (!RefinesPerInterval(method)) {
        AddHistoryLineOnce(ctx, "TableRefine = \"" + std::string(1, method) +
                                    "\": a time-interval run is refined by L, S or W only; the interval tables are not refined");
        return;
    }
    ShowStatus(ctx, 619);
    RefinementData data;
    PrepareRefinementData(ctx, data, true);
    if (ctx.Stopped()) return;
    ShowStatus(ctx, 620);
    if (ctx.params.MatchTimes == 'Y') {
        // Each report interval's counts are synthesized in turn, and the loop ends early on a
        // stop.
        for (int i = 1; i <= ctx.params.ReportIntervalEnd && !ctx.Stopped(); ++i) SynthesizeCountsFromTimes(ctx, i);
        if (ctx.Stopped()) return;
    }
    // 'S' uses the per-interval single-factor routine rather than RefineSingleFactor.
    if (method == 'S') RefineIntervalSingleFactors(ctx, data);
    if (method == 'L') RefineOriginDestinationFactors(ctx, data);
    if (method == 'W') RefineWholeTable(ctx, data);
    if (ctx.Stopped()) return;
    Bracket(ctx, "End refinement ");
}

}  // namespace kez
