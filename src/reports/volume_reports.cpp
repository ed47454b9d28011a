// The labelled link-volume, turn-penalty and turning-movement reports of an interval.
#include <unordered_map>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// The labels of "LinkLabl.txt", kept in file order together with a lookup from link number to
// label.
struct LinkLabels {
    std::vector<std::string> lines;                    // in file order, 30 characters each
    // emplace does not replace an existing key, so for a link number that repeats, the lookup
    // keeps the first line. The repeated label is still added to `lines`.
    std::unordered_map<std::int64_t, std::size_t> at;  // link number -> line
};

LinkLabels ReadLinkLabels(Context& ctx) {
    LinkLabels l;
    ReadNumberedLabels(ctx.files, ReportsPath(ctx, "LinkLabl.txt"), [&](std::string_view label, std::int64_t n) {
        l.at.emplace(n, l.lines.size());
        l.lines.push_back(Fit(label, 30));
    });
    return l;
}

// The link's label, or "Unnamed Link" and its number, in 30 characters.
std::string LabelOf(Context& ctx, const LinkLabels& l, std::int64_t link) {
    const auto it = l.at.find(link);
    if (it != l.at.end()) return l.lines[it->second];
    // A link with no label is shown as message 687 followed by its number, cut or padded to 30
    // characters.
    return Fit(LoadMessage(ctx, 687) + std::to_string(link), 30);
}

// The i-th label line is paired with the i-th volume line by position; the link number in the
// volume line is not compared. Only the second and third numbers are printed, and volume lines
// after the last label line are dropped.
void RelabelVolumeFile(Context& ctx, const LinkLabels& l, const std::string& name, std::uint16_t heading) {
    const std::string path = ReportsPath(ctx, name);
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    if (lines.size() < l.lines.size()) throw FileError(path, "Unexpected end of " + path);
    // If anything throws before Commit, the original volume file stays unchanged.
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    out.Line(LoadMessage(ctx, heading));
    out.Line();
    out.Line(LoadMessage(ctx, 290));
    out.Line();
    // One volume line per label line, in the same order.
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const std::vector<double> v = NumbersOf(lines[i], 3, path);
        out.Line(l.lines[i] + FormatFixed(v[1], 12, 1) + FormatFixed(v[2], 12, 1));
    }
    out.Commit();
}

void PenaltyReport(Context& ctx, const LinkLabels& l, int k) {
    const std::string input = TemporaryPath(ctx, "LeftPenalty" + std::to_string(k) + ".tmp");
    // The penalties come from the intersection delays of the loaded network's step,
    // which a run with Output N and no passes leaves out: the report asks for what
    // the keys turned off.
    if (ctx.params.Output == 'N' && !ctx.files.Exists(ctx.files.Resolve(input))) {
        throw FileError("Output = N, EquilibriumIter = " + std::to_string(ctx.params.EquilibriumIter) +
                            ": no loaded network is made, so no left-turn penalties are computed, and "
                            "LeftTurnPenalties = Y with TurnPenalty = Y asks for their report",
                        "Cannot find " + input);
    }
    const std::vector<std::string> lines = ReadReportLines(ctx, input);
    // Left-hand traffic names the output RightPenalty, while the input is still read from
    // LeftPenalty.
    const std::string stem = ctx.params.LeftHand == 'Y' ? "RightPenalty" : "LeftPenalty";
    // The report is a new file rather than a rewrite, so it is only removed if an error happens
    // while it is being written.
    ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, IntervalFileName(ctx, stem, k, ".txt"))));
    out.Line(LoadMessage(ctx, 678));
    out.Line();
    out.Line(LoadMessage(ctx, 292) + LoadMessage(ctx, 293) + LoadMessage(ctx, 677));
    out.Line();
    std::vector<std::string> record;
    for (const std::string& line : lines) {
        if (Tokens(line).empty()) continue;
        record.push_back(line);
        if (record.size() < 6) continue;
        const std::int64_t from = IntegerOf(Tokens(record[2])[0], input);
        const std::int64_t to = IntegerOf(Tokens(record[3])[0], input);
        const double penalty = NumbersOf(record[4], 2, input)[1];
        if (from != to) out.Line(LabelOf(ctx, l, from) + "   " + LabelOf(ctx, l, to) + FormatFixed(penalty, 10, 4));
        record.clear();
    }
    // Leftover lines that do not make up a full six-line record mean the file was cut short.
    if (!record.empty()) throw FileError(input, "Unexpected end of " + input);
    out.Close();
}

// Each non-blank line holds from-link, to-link and volume. The two link numbers are truncated to
// integers before their labels are looked up.
void MovementFile(Context& ctx, const LinkLabels& l, const std::string& letter, int k) {
    const std::string path = ReportsPath(ctx, IntervalFileName(ctx, "TurnMove" + letter, k, ".txt"));
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile" + letter + ".txt"));
    out.Line(LoadMessage(ctx, 291));
    out.Line();
    out.Line(LoadMessage(ctx, 292) + LoadMessage(ctx, 293) + LoadMessage(ctx, 294));
    out.Line();
    for (const std::string& line : lines) {
        if (Tokens(line).empty()) continue;
        const std::vector<double> v = NumbersOf(line, 3, path);
        const auto from = TruncateToInteger(v[0]);
        if (from == 999999 && v[2] > 9999999) {  // the loading's mark of an incomplete file
            // The report ends with message 295, and the lines after the mark are not copied.
            out.Line(LoadMessage(ctx, 295));
            break;
        }
        out.Line(LabelOf(ctx, l, from) + "   " + LabelOf(ctx, l, TruncateToInteger(v[1])) +
                 FormatFixed(v[2], 10, 1));
    }
    out.Commit();
}

}  // namespace

// Volume, select-link and select-zone files are relabelled only when link labels exist. The
// penalty report is written even without labels, in which case every link falls back to "Unnamed
// Link" and its number.
void LabelVolumeReports(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        const ParameterStore& p = ctx.params;
        const NetworkState& n = ctx.model.network;
        const LinkLabels l = ReadLinkLabels(ctx);
        const bool labelled = !l.lines.empty();
        // Classes 2 to 10 take their letter from ClassList; an entry that is not an upper-case
        // letter gives an empty string, and that class's files are skipped.
        auto letterOf = [&](int c) {
            const char letter = p.ClassList[static_cast<std::size_t>(c)];
            return letter >= 'A' && letter <= 'Z' ? std::string(1, letter) : std::string();
        };
        if (labelled) {
            if (p.LinkVols == 'Y') RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "LinkVols", interval, ".txt"), 289);
            if (n.SelectLinksPresent) RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "SelVols", interval, ".txt"), 585);
            if (ctx.run.SelectZonesPresent) RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "SelZones", interval, ".txt"), 527);
            for (int c = 2; c <= 10; ++c) {
                const std::string L = letterOf(c);
                if (L.empty()) continue;
                if (p.LinkVols == 'Y') RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "ClassVols" + L, interval, ".txt"), 289);
                if (n.SelectLinksPresent) RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "SelVols" + L, interval, ".txt"), 585);
                if (ctx.run.SelectZonesPresent) RelabelVolumeFile(ctx, l, IntervalFileName(ctx, "SelZones" + L, interval, ".txt"), 527);
            }
        }
        if (p.LeftTurnPenalties == 'Y' && p.TurnPenalty == 'Y') PenaltyReport(ctx, l, interval);
        if (p.TurnMove == 'Y' && labelled) {
            MovementFile(ctx, l, "", interval);
            for (int c = 2; c <= 10; ++c) {
                if (!letterOf(c).empty()) MovementFile(ctx, l, letterOf(c), interval);
            }
        }
    });
}

}  // namespace kez
