// The labelled zone and district reports.
#include "reports/zone_reports.h"

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/labelled_table.h"
#include "model/tables/mode_labels.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// The number of district columns in one group: with 16 districts the groups are (16 - 1) / 7 + 1 =
// 3, holding 7, 7 and 2 columns.
constexpr int kGroupWidth = 7;

// Link labels of "LinkLabl.txt" by link number ("" for a link without one).
std::vector<std::string> LinkLabelsByNumber(Context& ctx) {
    // The vector is indexed by link number and sized to the largest accepted number plus one.
    // Numbers outside 0 to 100000000 are ignored, and a repeated number overwrites the earlier
    // label.
    std::vector<std::string> labels;
    ReadNumberedLabels(ctx.files, ReportsPath(ctx, "LinkLabl.txt"), [&](std::string_view label, std::int64_t n) {
        if (n < 0 || n > 100000000) return;
        if (static_cast<std::size_t>(n) >= labels.size()) labels.resize(static_cast<std::size_t>(n) + 1);
        labels[static_cast<std::size_t>(n)] = std::string(label);
    });
    return labels;
}

void ZoneFactorReport(Context& ctx, int k, char method) {
    const std::vector<std::string> zones = method == 'W' ? std::vector<std::string>{} : ReadZoneLabels(ctx);
    const std::string path = ReportsPath(ctx, NumberedFileName("ODFactors", k, ".txt"));
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    if (lines.empty()) throw FileError(path, "Unexpected end of " + path);
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    out.Line("OD FACTORS");
    out.Line();
    out.Line("Overall Single Factor         " + FormatFixed(NumbersOf(lines[0], 1, path)[0], 11, 7));
    out.Line();
    if (method != 'W') {
        const std::size_t values = method == 'U' ? 1 : 2;
        if (method == 'L') out.Line(std::string(30, ' ') + "  ORIGIN   DESTINATION");
        if (method == 'U') out.Line(std::string(30, ' ') + "  O OR D");
        // Method B has no column heading, and it also skips this blank line.
        if (method != 'B') out.Line();
        if (lines.size() < zones.size() + 1) throw FileError(path, "Unexpected end of " + path);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            std::string line = zones[z];
            for (double v : NumbersOf(lines[z + 1], values, path)) line += FormatFixed(v, 11, 7);
            out.Line(line);
        }
    }
    out.Commit();
}

void LinkFactorReport(Context& ctx) {
    const std::string path = ReportsPath(ctx, "ODFactors.txt");
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    const std::vector<std::string> labels = LinkLabelsByNumber(ctx);
    if (lines.empty()) throw FileError(path, "Unexpected end of " + path);
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    out.Line("OD FACTORS");
    out.Line();
    out.Line("Overall Single Factor         " + FormatFixed(NumbersOf(lines[0], 3, path)[2], 20, 7));
    out.Line();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Tokens(lines[i]).empty()) continue;
        const std::vector<double> v = NumbersOf(lines[i], 3, path);
        // The double link number is truncated, so 12.9 becomes 12, and a negative number becomes
        // 0. A link beyond the label table, or one with no label, gets a blank label.
        const auto link = static_cast<std::size_t>(v[1] < 0 ? 0 : v[1]);
        const std::string label = link < labels.size() ? TrimLabel(labels[link]) : std::string();
        out.Line(RightAlign(label, 30) + " (" + (v[0] == 0 ? "A to B" : "B to A") + ") " + FormatFixed(v[2], 20, 7));
    }
    out.Commit();
}

// "PsAndAs.txt" split into its four reports.
void SplitProductionsAndAttractions(Context& ctx, const std::vector<std::string>& zones) {
    const std::string path = ReportsPath(ctx, "PsAndAs.txt");
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    if (lines.size() < zones.size()) throw FileError(path, "Unexpected end of " + path);
    const std::string both = LoadMessage(ctx, 299);  // "PRODUCTIONS AND ATTRACTIONS"
    const char* names[4] = {"Productions1.txt", "Productions2.txt", "Attractions1.txt", "Attractions2.txt"};
    for (int f = 0; f < 4; ++f) {
        ReportWriter out(ctx, ReportsPath(ctx, names[f]));
        // The heading is a slice of message 299: characters 0 to 10 for the two production files
        // and characters 16 to 26 for the two attraction files.
        out.Line(f < 2 ? both.substr(0, 11) : both.substr(16, 11));
        out.Line();
        std::string head(34, ' ');
        // Files 0 and 2 take the names of purposes 1 to 4, and files 1 and 3 take purposes 5 to 8.
        const int first = f % 2 == 0 ? 1 : 5;
        for (int p = first; p < first + 4; ++p) head += Fit(ctx.params.PurpName[static_cast<std::size_t>(p)], 10);
        out.Line(head);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            const std::string& line = lines[z];
            // Each zone line is split into 40-character columns, and file f takes characters 40f
            // to 40f+39; for example, file 2 takes characters 80 to 119. A line too short to reach
            // the start gets only its zone label.
            const std::size_t at = static_cast<std::size_t>(f) * 40;
            out.Line(zones[z] + (at < line.size() ? line.substr(at, 40) : std::string()));
        }
        out.Close();
    }
    // The combined file is removed only after all four reports are written; if any write throws,
    // it stays.
    ctx.outputs.Remove(ctx.files.Resolve(path));
}

// Zone z's label is put in front of line z, and the result is cut to 100 characters.
void TripsByZone(Context& ctx, const std::string& name, const std::string& mode,
                 const std::vector<std::string>& zones) {
    const std::string path = ReportsPath(ctx, name);
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    if (lines.size() < zones.size()) throw FileError(path, "Unexpected end of " + path);
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    out.Line(mode + LoadMessage(ctx, 296));  // " TRIPS BY ZONE"
    out.Line();
    out.Line(std::string(30, ' ') + LoadMessage(ctx, 297));
    out.Line();
    for (std::size_t z = 0; z < zones.size(); ++z) out.Line((zones[z] + lines[z]).substr(0, 100));
    out.Commit();
}

// A legend is written for each group of seven districts, and then each district's row follows with
// its n numbers laid out in the same groups. Each row line must hold at least n numbers.
void DistrictTable(Context& ctx, const std::string& name, int kindMessage, const std::vector<std::string>& labels) {
    const std::string path = ReportsPath(ctx, name);
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    const std::size_t n = labels.size();
    if (lines.size() < n) throw FileError(path, "Unexpected end of " + path);
    const int groups = (static_cast<int>(n) - 1) / kGroupWidth + 1;
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    out.Line(LoadMessage(ctx, 305) + LoadMessage(ctx, static_cast<std::uint16_t>(kindMessage)));
    out.Line();
    for (int g = 1; g <= groups; ++g) {
        // Groups after 26 have two-character marks and use message 310; the others use message
        // 309.
        out.Line(LoadMessage(ctx, 308) + DistrictGroupMark(g) + LoadMessage(ctx, g > 26 ? 310 : 309));
        const std::size_t first = static_cast<std::size_t>(g - 1) * kGroupWidth;
        for (std::size_t d = first; d < n && d < first + kGroupWidth; ++d) {
            out.Line(LoadMessage(ctx, 311) + std::to_string(d - first + 1) + LoadMessage(ctx, 312) + labels[d]);
        }
        out.Line();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<double> row = NumbersOf(lines[i], n, path);
        out.Line(labels[i]);
        for (int g = 1; g <= groups; ++g) {
            // Two-character marks get one blank less in front, so the value columns stay aligned.
            std::string line = (g > 26 ? " " : "  ") + DistrictGroupMark(g) + "  ";
            const std::size_t first = static_cast<std::size_t>(g - 1) * kGroupWidth;
            for (std::size_t d = first; d < n && d < first + kGroupWidth; ++d) line += FormatFixed(row[d], 12, 1);
            out.Line(line);
        }
        out.Line();
    }
    out.Commit();
}

}  // namespace

// Zone z's label is taken from characters 2 to 31 of line z. A label that is blank after trimming
// is replaced by message 298, and each label is padded or cut to 30 characters.
std::vector<std::string> ReadZoneLabels(Context& ctx) {
    const std::string path = ReportsPath(ctx, "NodeLabl.txt");
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    // A negative zone count is treated as 0, which gives no labels.
    const auto n = static_cast<std::size_t>(std::max(ctx.model.network.ZoneCount, 0));
    if (lines.size() < n) throw FileError(path, "Unexpected end of " + path);
    std::vector<std::string> labels(n);
    for (std::size_t z = 0; z < n; ++z) {
        std::string label = lines[z].size() > 2 ? lines[z].substr(2, 30) : std::string();
        if (TrimLabel(label).empty()) label = LoadMessage(ctx, 298);  // "--- Not Labeled ---"
        labels[z] = Fit(label, 30);
    }
    return labels;
}

// Groups 1 to 26 are marked A to Z. Later groups repeat one character twice: group 27 is character
// 65 doubled ("AA"), and group 28 is "BB".
std::string DistrictGroupMark(int g) {
    if (g <= 26) return std::string(1, static_cast<char>('A' + g - 1));
    return std::string(2, static_cast<char>(g + 38));
}

// Methods B, L, U and W relabel the interval's zone factor file. Methods E and M relabel
// "ODFactors.txt" whatever the interval, and any other method does nothing.
void LabelODFactors(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        const char method = ctx.params.TableRefine;
        if (method == 'B' || method == 'L' || method == 'U' || method == 'W') ZoneFactorReport(ctx, interval, method);
        if (method == 'E' || method == 'M') LinkFactorReport(ctx);
    });
}

void LabelTripEndReports(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        const ParameterStore& p = ctx.params;
        const std::vector<std::string> zones = ReadZoneLabels(ctx);
        // The production and attraction split and the deletion of the zone labels happen only at
        // the last report interval.
        const bool last = interval == ctx.run.IntervalCount;
        // Later steps of the run (OD factors, refinement, the end-of-run conversions)
        // still read the zone labels: the file goes when the run ends.
        if (p.NodeLabl == 'N' && !ctx.run.TransitModelled && last) {
            DeleteAtRunEnd(ctx, ctx.files.Resolve(ReportsPath(ctx, "NodeLabl.txt")));
        }
        if (p.ProdAttr == 'Y' && last) SplitProductionsAndAttractions(ctx, zones);
        if (p.VehTrips == 'Y') {
            TripsByZone(ctx, IntervalFileName(ctx, "VehTrips", interval, ".txt"), p.ModeNames[1], zones);
        }
        // The transit trip table is labelled only once, at interval 1.
        if (ctx.run.TransitModelled && p.TranTrip == 'Y' && interval == 1) {
            TripsByZone(ctx, "TranTrip.txt", p.ModeNames[2], zones);
        }
        // Modes 3..8 (slots 2..7) with a trip table: their files carry the mode's label.
        for (int m = 3; m <= 8; ++m) {
            const auto u = static_cast<std::size_t>(m);
            if (!ctx.model.skims.ModeTableAllocated[u - 1]) continue;
            const std::string name = IntervalFileName(ctx, ModeTripLabel(p.ModeNames[u], m), interval, ".txt");
            // A pass that distributed no trips (user tables only) wrote no trip ends.
            if (ctx.files.Exists(ctx.files.Resolve(ReportsPath(ctx, name)))) {
                TripsByZone(ctx, name, p.ModeNames[u], zones);
            }
        }
    });
}

void LabelDistrictReports(Context& ctx) {
    GuardStep(ctx, [&] {
        const ParameterStore& p = ctx.params;
        const std::string path = ReportsPath(ctx, "DistLabl.txt");
        const std::vector<std::string> lines = ReadReportLines(ctx, path);
        const auto n = static_cast<std::size_t>(std::max(ctx.model.network.NetworkDistrictCount, 0));
        if (lines.size() < n) throw FileError(path, "Unexpected end of " + path);
        std::vector<std::string> labels(n);
        // District labels are cut to 30 characters but not padded, unlike the zone labels.
        for (std::size_t d = 0; d < n; ++d) labels[d] = lines[d].substr(0, 30);
        // Method B of the refinement reads the district labels later in the run.
        if (p.DistLabl == 'N') DeleteAtRunEnd(ctx, ctx.files.Resolve(path));
        // The deletion is scheduled before this return, so a run with no districts still removes
        // the label file when DistLabl is N.
        if (n == 0) return;
        // A run whose trip tables were not distributed (user tables only) has no
        // district table to label.
        const std::string table = IntervalFileName(ctx, "District", ctx.run.CurrentInterval, ".txt");
        if (p.District == 'Y' && ctx.files.Exists(ctx.files.Resolve(ReportsPath(ctx, table)))) {
            DistrictTable(ctx, table, 306, labels);
        }
        // In a time-interval run, the transit district table is labelled only at TransitInterval.
        if (ctx.run.TransitModelled && p.TranDist == 'Y' &&
            (!ctx.run.DynamicRun || ctx.run.CurrentInterval == p.TransitInterval)) {
            DistrictTable(ctx, "DistTran.txt", 307, labels);
        }
    });
}

}  // namespace kez
