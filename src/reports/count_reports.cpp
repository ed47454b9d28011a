// The count-range error report and the direction splits of the counted links.
#include <cmath>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// The A-to-B shares of the labelled links of interval k, from "bidirectvol" + k + ".tmp":
// lines of link, direction, volume and flag, a link's two directions on consecutive lines.
// A share is written only for a link whose two directions both carry the flag.
void WriteSplitsOfInterval(Context& ctx, ReportWriter& out, const std::vector<std::string>& labels, int k) {
    // Each report interval k has its own direction file, so the splits of interval k come only
    // from that interval's loaded network.
    const std::string path = TemporaryPath(ctx, "bidirectvol" + std::to_string(k) + ".tmp");
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    // Link 0 stands for no link yet. `finish` does nothing for it, because both flags are still
    // false.
    std::int64_t link = 0;
    double volume[2] = {0, 0};
    bool flagged[2] = {false, false};
    // Writes one split record for the current link. For example, volumes of 300 (direction 0) and
    // 100 (direction 1) give an A-to-B share of 300 / 400 = 0.75. A link whose two flagged volumes
    // are both 0 gets 0.5.
    auto finish = [&] {
        if (!flagged[0] || !flagged[1]) return;
        const auto n = static_cast<std::size_t>(link);
        // The link number has to index a slot of `labels` above 0, and that slot must hold a
        // non-blank label. Other links get no split.
        if (link <= 0 || n >= labels.size() || TrimLabel(labels[n]).empty()) return;
        const double sum = volume[0] + volume[1];
        out.Line(labels[n]);
        out.Line("END OF ROWS");
        out.Line("A==>B " + std::to_string(k));
        out.Line("END OF COLUMNS");
        out.Line(FormatDefaultReal(sum > 0 ? volume[0] / sum : 0.5));
    };
    for (const std::string& line : lines) {
        const std::vector<std::string_view> t = Tokens(line);
        if (t.empty()) continue;
        // Blank lines are skipped, but a non-blank line with fewer than four tokens stops the
        // whole report with a FileError.
        if (t.size() < 4) throw FileError(path, "Unexpected end of " + path);
        const std::int64_t l = IntegerOf(t[0], path);
        const std::int64_t direction = IntegerOf(t[1], path);
        const double v = RealOf(t[2], path);
        const std::int64_t flag = IntegerOf(t[3], path);
        // A new link number closes the previous link. If a link turns up again on lines that are
        // not consecutive, its earlier values are lost and it starts over.
        if (l != link) {
            finish();
            link = l;
            flagged[0] = flagged[1] = false;
            volume[0] = volume[1] = 0;
        }
        // Only lines flagged 1 with direction 0 or 1 count. A repeated direction of the same link
        // overwrites the earlier volume.
        if (flag == 1 && (direction == 0 || direction == 1)) {
            volume[direction] = v;
            flagged[direction] = true;
        }
    }
    // The last link of the file has no following line to close it.
    finish();
}

}  // namespace

// Computes each count range's RMSE from the accumulated sums, stores it back into RangeRMSE, and
// writes one row per range.
void WriteLinkRMSE(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        CountRangeStatistics& s = ctx.model.countRanges;
        ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, "LinkRMSE" + std::to_string(interval) + ".txt")));
        out.Line("RMS Errors for Link Count Ranges");
        out.Line();
        out.Line("<Range   RMSE      %RMSE    %Volume  Number");
        for (std::size_t r = 1; r <= kCountRangeCount; ++r) {
            const double n = s.RangeObservations[r];
            double meanCount = 0, meanVolume = 0;
            s.RangeRMSE[r] = 0;
            // A range with no observations keeps RMSE, mean count and mean volume at 0, so its row
            // prints zeros.
            if (n > 0) {
                s.RangeRMSE[r] = std::sqrt(s.RangeSquaredError[r] / n);
                meanCount = s.RangeCountTotal[r] / n;
                meanVolume = s.RangeVolumeTotal[r] / n;
            }
            // Both ratios are relative to the mean count. For example, a squared-error sum of 400
            // over 4 observations gives RMSE 10; with a mean count of 200 that prints as 5.00
            // %RMSE.
            const double rmse = meanCount > 0 ? s.RangeRMSE[r] / meanCount : 0;
            const double volume = meanCount > 0 ? meanVolume / meanCount : 0;
            // The range bound text is cut to its first 6 characters before it is right-aligned.
            out.Line(RightAlign(std::to_string(ctx.params.CountRange[r]).substr(0, 6), 6) +
                     FormatFixed(s.RangeRMSE[r], 10, 0) + FormatFixed(rmse * 100, 10, 2) +
                     FormatFixed(volume * 100, 10, 2) + "  " + FormatInteger(s.RangeLinkCount[r], 6));
        }
        out.Close();
    });
}

void WriteAddSplits(Context& ctx) {
    // A static run has one interval, numbered 1.
    const bool dynamic = ctx.run.DynamicRun;
    const int first = dynamic ? ctx.params.ReportIntervalBegin : 1;
    const int last = dynamic ? ctx.params.ReportIntervalEnd : 1;
    // A run that wrote no loaded network (no volume file of any report interval) has no splits.
    bool loaded = false;
    // The search stops at the first report interval whose direction file exists.
    for (int k = first; k <= last && !loaded; ++k) {
        loaded = ctx.files.Exists(ctx.files.Resolve(TemporaryPath(ctx, "bidirectvol" + std::to_string(k) + ".tmp")));
    }
    if (!loaded) return;
    GuardStep(ctx, [&] {
        // Labels are indexed by link number. Slot 0 stays unused, and a link without a label keeps
        // an empty string, which `WriteSplitsOfInterval` skips.
        std::vector<std::string> labels(static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0)) + 1);
        ReadNumberedLabels(ctx.files, ReportsPath(ctx, "LinkLabl.txt"),
                           [&](std::string_view label, std::int64_t n) {
                               // Label numbers outside 1..LinkCount are dropped.
                               if (n >= 1 && static_cast<std::size_t>(n) < labels.size()) {
                                   labels[static_cast<std::size_t>(n)] = std::string(label);
                               }
                           });
        ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, "AddSplits.txt")));
        // All report intervals go into one file, one after another, closed by a single END OF
        // TABLES line.
        for (int k = first; k <= last; ++k) WriteSplitsOfInterval(ctx, out, labels, k);
        out.Line("END OF TABLES");
        out.Close();
    });
}

}  // namespace kez
