// The land-use step's outputs: the allocated activity added to the zonal values
// of "Zonal.tmp", and the reports "LandUse.txt", "Attract.txt" (both read back by
// the next pass when Capture is 'Y', so their columns are fixed), "LengthLU.txt",
// "HResult.dta" and "Summary.txt".
#include <cmath>
#include <string>
#include <vector>

#include "demand/distribution/work_file_reader.h"
#include "demand/land_use/land_use.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/add_files_text.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// Converts a 1-based index or a count to `std::size_t` for indexing. Every district and zone table
// here keeps slot 0 unused and holds districts 1..N.
std::size_t At(int k) { return static_cast<std::size_t>(k); }

// Cuts the text, or fills it with spaces, to exactly `width` characters. At width 5, "abc" becomes
// "abc  " and "abcdefg" becomes "abcde".
std::string Pad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The district labels of "DistLabl.txt" (30 characters each) with LabelFiles 'Y'; else empty labels.
std::vector<std::string> DistrictLabels(Context& ctx, int N) {
    // Slot 0 stays unused. Without LabelFiles 'Y' every label is empty, so each report line then
    // starts directly with its numbers.
    std::vector<std::string> labels(At(N) + 1);
    if (ctx.params.LabelFiles != 'Y') return labels;
    WorkFileReader file(ctx, ReportsFolder(ctx), "DistLabl.txt");
    // The file holds one line per district, in order 1..N. Padding or cutting each line to 30
    // characters makes the number columns of every report start at the same place.
    for (int d = 1; d <= N; ++d) labels[At(d)] = Pad(file.Line(), 30);
    return labels;
}

// Writes one line per district: label, E, E - B, B and P. Each number takes 10 characters with one
// decimal. Headings appear only with LabelFiles 'Y'.
void WriteLandUse(Context& ctx, const LandUseWork& w, const std::vector<std::string>& labels) {
    TextOutput out;
    if (ctx.params.LabelFiles == 'Y') {
        out.Line(LoadMessage(ctx, 425)).Line();
        out.Line(std::string(31, ' ') + LoadMessage(ctx, 426) + LoadMessage(ctx, 427) + LoadMessage(ctx, 428));
        const std::string employees = LoadMessage(ctx, 430);
        // Message 430 is used three times as the heading over the three employment columns.
        out.Line(std::string(13, ' ') + LoadMessage(ctx, 429) + std::string(14, ' ') + employees + employees +
                 employees + LoadMessage(ctx, 431));
        out.Line();
    }
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        out.Line(labels[d] + FormatFixed(w.E[d], 10, 1) + FormatFixed(w.E[d] - w.B[d], 10, 1) +
                 FormatFixed(w.B[d], 10, 1) + FormatFixed(w.P[d], 10, 1));
    }
    out.WriteTo(ctx.outputs, ReportsPath(ctx, "LandUse.txt"));
}

// Writes one line per district: RA and SA with three decimals and SV with five. Each number takes
// 10 characters, after the 30-character label.
void WriteAttract(Context& ctx, const LandUseWork& w, const std::vector<std::string>& labels) {
    TextOutput out;
    if (ctx.params.LabelFiles == 'Y') {
        out.Line(LoadMessage(ctx, 432)).Line();
        const std::string service = LoadMessage(ctx, 434);
        out.Line(std::string(31, ' ') + LoadMessage(ctx, 433) + service + service);
        const std::string area = LoadMessage(ctx, 435);
        out.Line(std::string(13, ' ') + LoadMessage(ctx, 429) + std::string(14, ' ') + area + area +
                 LoadMessage(ctx, 436));
        out.Line();
    }
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        out.Line(labels[d] + FormatFixed(w.RA[d], 10, 3) + FormatFixed(w.SA[d], 10, 3) + FormatFixed(w.SV[d], 10, 5));
    }
    out.WriteTo(ctx.outputs, ReportsPath(ctx, "Attract.txt"));
}

// The three trip-length distributions over the district highway times; false after message 530.
bool WriteLengths(Context& ctx, const LandUseWork& w) {
    ShowStatus(ctx, 407);  // "Calculating length distributions."
    const int N = w.N;
    // [0] RL, [1] ES, [2] RS by minute.
    std::array<std::vector<double>, 3> minutes;
    for (auto& m : minutes) m.assign(kLandUseLastMinute + 1, 0.0);
    // Each highway time is truncated to whole minutes and used directly as the bin index into the
    // minute tables. Those tables have kLandUseLastMinute + 1 slots.
    auto time = [&](int i, int j) { return static_cast<int>(ctx.model.skims.HighwayTimes(i, j)); };
    // The deterrence value of function k at minute t.
    auto f = [&](int k, int t) { return w.F[At(k)][At(t)]; };
    bool numbers = true;
    // The first district whose weights over the highway times sum to nothing, and
    // the distribution (the stop names them).
    int emptyDistrict = 0;
    std::string emptyKind;
    std::vector<double> weight(At(N) + 1);
    // Spread `amount(j)` x weight / total over the minutes of row i.
    auto spread = [&](const std::string& kind, std::vector<double>& table, int i, auto&& weightOf, auto&& amount) {
        double total = 0;
        // Each weight is stored as it is summed, so the second loop reuses the stored weights
        // without evaluating them again.
        for (int j = 1; j <= N; ++j) total += weight[At(j)] = weightOf(j);
        // A NaN total makes the run stop below. A zero total alone only records the first such
        // district and its distribution for the message.
        if (std::isnan(total)) numbers = false;
        // `!(total > 0)` catches zero, negative and NaN totals alike.
        if (!(total > 0) && emptyDistrict == 0) {
            emptyDistrict = i;
            emptyKind = kind;
        }
        // Destination j receives amount(j) x weight_j / total, added at the bin of its minute.
        // Example: weights 1 and 3 at minutes 5 and 10 with an amount of 8 put 2 into bin 5 and 6
        // into bin 10. A zero total divides 0 by 0, giving NaN; the bin totals then become NaN and
        // stop the run.
        for (int j = 1; j <= N; ++j) table[At(time(i, j))] += amount(j) * weight[At(j)] / total;
    };
    const std::string workToHome = "work-to-home trips, residential attraction x Lowry A x " + DeterrenceSource(ctx, 1);
    const std::string residence = "residence serving trips, service developable area x Lowry B x " + DeterrenceSource(ctx, 3);
    const std::string employee = "employee serving trips, service attraction x Lowry B x " + DeterrenceSource(ctx, 2);
    // The table index follows the report's column order: work-to-home goes to [0], employee
    // serving to [1] and residence serving to [2].
    for (int i = 1; i <= N; ++i) {
        const auto di = At(i);
        spread(workToHome, minutes[0], i, [&](int j) { return w.RA[At(j)] * w.LA[At(j)] * f(1, time(i, j)); },
               [&](int j) { return w.E[di] * w.A[At(j)]; });
        spread(residence, minutes[2], i, [&](int j) { return w.SA[At(j)] * w.LB[At(j)] * f(3, time(i, j)); },
               [&](int) { return w.P[di]; });
        spread(employee, minutes[1], i, [&](int j) { return w.SV[At(j)] * w.LB[At(j)] * f(2, time(i, j)); },
               [&](int) { return w.E[di]; });
    }
    // Each distribution is normalised to sum to 1, its mean minute is taken, and then it is scaled
    // to percent. Example: half the trips at minute 4 and half at minute 8 give an average of 6.0
    // and 50.0 in each of the two bins.
    std::array<double, 3> average{};
    for (std::size_t k = 0; k < 3; ++k) {
        double total = 0;
        for (const double x : minutes[k]) total += x;
        if (std::isnan(total)) numbers = false;
        for (std::size_t t = 0; t < minutes[k].size(); ++t) {
            minutes[k][t] /= total;
            average[k] += minutes[k][t] * static_cast<double>(t);
            minutes[k][t] *= 100;
        }
    }
    if (!numbers) {
        // "Cannot compute length distributions!": the district and the distribution
        // whose weights over the highway times sum to nothing.
        const std::string what = emptyDistrict == 0
                                     ? std::string("the districts' trip lengths are not numbers")
                                     : LoadMessage(ctx, 413) + " " + std::to_string(emptyDistrict) + ": " + emptyKind +
                                           " over the highway times sums to 0";
        ShowFatalError(ctx, LoadMessage(ctx, 530), NetworkDetail(ctx, what), 0);
        return false;
    }
    const bool labels = ctx.params.LabelFiles == 'Y';
    TextOutput out;
    if (labels) {
        out.Line(LoadMessage(ctx, 437)).Line();
        out.Line(std::string(13, ' ') + LoadMessage(ctx, 438) + std::string(10, ' ') + LoadMessage(ctx, 439) +
                 std::string(10, ' ') + LoadMessage(ctx, 440));
        out.Line().Line(LoadMessage(ctx, 441));
    }
    // The seven leading spaces match the width of the minute column in the rows below.
    out.Line(std::string(7, ' ') + FormatFixed(average[0], 12, 5) + FormatFixed(average[1], 12, 5) +
             FormatFixed(average[2], 12, 5));
    if (labels) out.Line().Line(LoadMessage(ctx, 442));
    std::string line;
    for (std::size_t t = 0; t <= kLandUseLastMinute; ++t) {
        line = std::to_string(t);
        // The minute is right-aligned in 7 characters, followed by the three percentages of 12
        // characters each with one decimal.
        line.insert(0, 7 - line.size(), ' ');
        for (const auto& m : minutes) line += FormatFixed(m[t], 12, 1);
        out.Line(line);
    }
    out.WriteTo(ctx.outputs, ReportsPath(ctx, "LengthLU.txt"));
    return true;
}

// Totals over all districts. Each number takes 10 characters, after a 30-character label when
// LabelFiles is 'Y'.
void WriteSummary(Context& ctx, const LandUseWork& w) {
    const bool labels = ctx.params.LabelFiles == 'Y';
    double E = 0, B = 0, P = 0, RA = 0;
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        E += w.E[d];
        B += w.B[d];
        P += w.P[d];
        RA += w.RA[d];
    }
    TextOutput out;
    if (labels) out.Line(LoadMessage(ctx, 443)).Line();
    auto line = [&](std::uint16_t label, const std::string& number) {
        out.Line((labels ? Pad(LoadMessage(ctx, label), 30) : std::string()) + number);
    };
    std::string count = std::to_string(w.N);
    // The guard keeps a count longer than 10 digits from asking for a negative pad; such a count
    // is written as it is.
    count.insert(0, count.size() < 10 ? 10 - count.size() : 0, ' ');
    line(444, count);
    line(445, FormatFixed(E, 10, 1));
    line(446, FormatFixed(B, 10, 1));
    line(447, FormatFixed(E - B, 10, 1));
    line(448, FormatFixed(P, 10, 1));
    line(449, FormatFixed(RA, 10, 3));
    out.WriteTo(ctx.outputs, ReportsPath(ctx, "Summary.txt"));
}

}  // namespace

// Reads "Zonal.tmp" zone by zone as nine reals plus the rest of the line. It adds each zone's
// share of its district's allocated activity, writes "Zonal1.tmp", and renames that file over
// "Zonal.tmp".
void RewriteZonalValues(Context& ctx, const LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    const std::string temp = TempFolder(ctx);
    // The work files of the district values are consumed here.
    if (p.Intermediate == 'N') {
        DeleteAtRunEnd(ctx, ctx.files.Resolve(temp, "Constrt.tmp"));
        DeleteAtRunEnd(ctx, ctx.files.Resolve(temp, "Demogr.tmp"));
    }
    TextOutput out;
    {
        WorkFileReader file(ctx, temp, "Zonal.tmp");
        std::array<double, 10> Z{};
        std::string line;
        for (int zone = 1; zone <= w.Z; ++zone) {
            // Z[0] is unused; fields 1..9 are read in order.
            for (std::size_t k = 1; k <= 9; ++k) Z[k] = file.Real();
            // The rest of the line is kept exactly as read and appended after the nine rewritten
            // numbers.
            const std::string rest = file.Line();
            const auto d = At(w.ZoneDistrict[At(zone)]);
            // A zone outside every district (district 0), or whose remaining text has 'S' as its
            // second character, is written back with its values unchanged.
            if (d != 0 && (rest.size() < 2 || rest[1] != 'S')) {
                const auto& s = w.Splits[At(zone)];
                const double B = w.B[d], S = w.E[d] - w.B[d];
                // Retail activity is split between fields 3 and 8 by s[6]. Example: retail 100
                // with s[2] = 0.5 and s[6] = 0.2 adds 40 to Z[3] and 10 to Z[8].
                const double retail = B * w.RB[d] + S * w.RS[d];
                Z[3] += retail * s[2] * (1 - s[6]);
                Z[8] += retail * s[2] * s[6];
                // Field 4 gets what remains after the RB/SB fractions of B and the RS/SS fractions
                // of S. Field 7 gets the SB/SS part.
                Z[4] += (B * (1 - (w.RB[d] + w.SB[d])) + S * (1 - (w.RS[d] + w.SS[d]))) * s[3];
                Z[7] += (B * w.SB[d] + S * w.SS[d]) * s[5];
                // The district's persons per dwelling unit is used, falling back to the PopToDU
                // parameter when the district's value is zero.
                const double perDwelling = w.PD[d] != 0 ? w.PD[d] : p.PopToDU;
                // Without persons per dwelling unit anywhere the population adds no dwellings.
                if (perDwelling != 0) Z[5] += w.P[d] / perDwelling * s[1];
            }
            line.clear();
            for (std::size_t k = 1; k <= 9; ++k) {
                if (k > 1) line += ' ';
                AppendReal(line, Z[k]);
            }
            out.Line(line + rest);
        }
    }
    // The block above has already closed the reader. Writing to a second file first leaves
    // "Zonal.tmp" intact until the new content exists.
    const std::string written = ctx.files.Resolve(temp, "Zonal1.tmp");
    out.WriteTo(ctx.outputs, written);
    const std::string zonal = ctx.files.Resolve(temp, "Zonal.tmp");
    if (!ctx.outputs.Rename(written, zonal)) throw FileError(zonal, "Cannot rename " + written + " to " + zonal);
}

// The labels are read once and shared by both label reports. Each later report is skipped once the
// context is stopped. A failed length distribution returns early, so neither HResult nor Summary
// is written.
void WriteLandUseReports(Context& ctx, const LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    if (p.LandUse == 'Y' || p.Attract == 'Y') {
        const std::vector<std::string> labels = DistrictLabels(ctx, w.N);
        if (p.LandUse == 'Y') WriteLandUse(ctx, w, labels);
        if (p.Attract == 'Y') WriteAttract(ctx, w, labels);
    }
    if (!ctx.Stopped() && p.LengthLU == 'Y' && !WriteLengths(ctx, w)) return;
    if (!ctx.Stopped() && p.HResultt == 'Y') WriteHResult(ctx, w);
    if (!ctx.Stopped() && p.SummarySt == 'Y') WriteSummary(ctx, w);
}

}  // namespace kez
