// Period totals of a time-interval run: the driver and the merges of the text
// tables, the district and movement reports and the averaged trip table.
#include "reports/period_totals.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/mode_labels.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// MOE rows 0..13 are the street rows; the loops run to kMOERows inclusive, so index 14 is the
// connector row.
constexpr std::size_t kMOERows = 14;
// TRatios data: 91 rows, each with an 8-character label followed by 14 values.
constexpr std::size_t kRatioRows = 91;
constexpr std::size_t kRatioValues = 14;

// True only for an uppercase letter in the class list; '-' or any other character counts as not
// lettered.
bool Lettered(const Context& ctx, int c) {
    const char l = ctx.params.ClassList[static_cast<std::size_t>(c)];
    return l >= 'A' && l <= 'Z';
}

// For example, ("MOE", 3, ".txt") gives "MOE3.txt".
std::string Numbered(const std::string& stem, int k, const std::string& ext) {
    return stem + std::to_string(k) + ext;
}

std::string Reports(const Context& ctx, const std::string& name) { return ReportsPath(ctx, name); }

// The lines of a report, or a FileError naming it.
std::vector<std::string> LinesOf(Context& ctx, const std::string& name) {
    return ReadReportLines(ctx, Reports(ctx, name));
}

// An index past the end throws a FileError, so a short report turns into the error that QuietMerge
// swallows.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t i, const std::string& name) {
    if (i >= lines.size()) throw FileError(name, "Unexpected end of " + name);
    return lines[i];
}

// Gives the text past the first `width` characters, or an empty view when the line is no longer
// than that.
std::string_view After(const std::string& line, std::size_t width) {
    return line.size() > width ? std::string_view(line).substr(width) : std::string_view();
}

// The period file `name` of the reports folder, written whole once its lines are known.
void WriteLines(Context& ctx, const std::string& name, const std::vector<std::string>& lines) {
    // Called only after every line has been computed, so a read error never leaves a partly
    // written period file.
    ReportWriter out(ctx, ctx.files.Resolve(Reports(ctx, name)));
    for (const std::string& line : lines) out.Line(line);
    out.Close();
}

// A merge that gives up quietly; the run goes on. It removes only what it wrote
// itself (its period file's writer deletes the file it created when the merge
// stops on the way): a file of that name that the merge never wrote, a user's or
// one of an earlier run, is none of its business.
template <class Merge>
void QuietMerge(Merge&& merge) {
    // Only FileError is swallowed; any other exception reaches the caller's guard.
    try {
        merge();
    } catch (const FileError&) {
    }
}

// Rows of a 30-character label and `values` numbers, summed over the report intervals.
void MergeLabelledRows(Context& ctx, const std::string& stem, std::size_t values) {
    // Sums data lines by position: line i of each interval's file adds into row i-4. The heading
    // and the labels come from the file of interval 1, and each label is cut to 30 characters
    // before the sums are appended.
    const std::string period = stem + ".txt";
    QuietMerge([&] {
        const ParameterStore& p = ctx.params;
        std::vector<std::vector<double>> sums;
        for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
            const std::string name = Numbered(stem, k, ".txt");
            const std::vector<std::string> lines = LinesOf(ctx, name);
            for (std::size_t i = 4; i < lines.size(); ++i) {
                const std::vector<double> v = NumbersOf(After(lines[i], 30), values, name);
                // The sums grow to fit the longest file; for example, the first data line (i = 4)
                // needs one row, so the size becomes i-3 = 1.
                if (sums.size() <= i - 4) sums.resize(i - 3, std::vector<double>(values, 0.0));
                for (std::size_t j = 0; j < values; ++j) sums[i - 4][j] += v[j];
            }
        }
        const std::vector<std::string> first = LinesOf(ctx, Numbered(stem, 1, ".txt"));
        std::vector<std::string> out;  // written once every line is known
        for (std::size_t i = 0; i < 4; ++i) out.push_back(LineAt(first, i, stem + "1.txt"));
        for (std::size_t i = 4; i < first.size(); ++i) {
            std::string line = Fit(first[i], 30);
            // A line of interval 1 that has no summed row gets zeros.
            for (std::size_t j = 0; j < values; ++j) line += FormatFixed(i - 4 < sums.size() ? sums[i - 4][j] : 0, 12, 1);
            out.push_back(line);
        }
        WriteLines(ctx, period, out);
    });
}

// One data line of a movement report: three labels of the given widths, each
// followed by a 12-character number.
constexpr std::array<std::size_t, 3> kRightHandLabels{10, 19, 10};
// These widths are the label lengths of the movement lines: "Lefts/Us: " is 10 characters, "
// Throughs/Others: " is 19 and "  Rights: " is 10. The left-hand layout uses 11, 19 and 9, the
// same 39 in total.
constexpr std::array<std::size_t, 3> kLeftHandLabels{11, 19, 9};

// Skips each label and reads the first token of the 12-character field after it. For right-hand
// labels the fields start at columns 10, 41 and 72. The line must reach past each field's start,
// or the read ends as "Unexpected end".
std::array<double, 3> MovementNumbers(const std::string& line, const std::array<std::size_t, 3>& widths,
                                      const std::string& name) {
    std::array<double, 3> v{};
    std::size_t at = 0;
    for (std::size_t f = 0; f < 3; ++f) {
        at += widths[f];
        if (at >= line.size()) throw FileError(name, "Unexpected end of " + name);
        const std::vector<std::string_view> t = Tokens(std::string_view(line).substr(at, 12));
        if (t.empty()) throw FileError(name, "Problem reading " + name);
        v[f] = RealOf(t[0], name);
        at += 12;
    }
    return v;
}

// The output follows the length of `first`. Its two heading lines and each even (node and link)
// line are copied from `first`; `second` only has to hold those lines. Extra lines in `second` are
// ignored.
std::vector<std::string> MergeMovementPair(Context& ctx, const std::vector<std::string>& first,
                                           const std::string& firstName, const std::vector<std::string>& second,
                                           const std::string& secondName) {
    const auto& widths = ctx.params.LeftHand == 'Y' ? kLeftHandLabels : kRightHandLabels;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 2; ++i) {
        out.push_back(LineAt(first, i, firstName));
        (void)LineAt(second, i, secondName);
    }
    // Lines come in pairs from index 2: a name line, then a number line. Each number line is
    // rebuilt with the labels of `b` and the summed values.
    for (std::size_t i = 2; i < first.size(); i += 2) {
        out.push_back(first[i]);
        (void)LineAt(second, i, secondName);
        const std::string& a = LineAt(first, i + 1, firstName);
        const std::string& b = LineAt(second, i + 1, secondName);
        const std::array<double, 3> x = MovementNumbers(a, widths, firstName);
        const std::array<double, 3> y = MovementNumbers(b, widths, secondName);
        std::string line;
        std::size_t at = 0;
        for (std::size_t f = 0; f < 3; ++f) {
            // Labels are taken from `second`, so the label widths decide the layout; values are
            // rewritten with one decimal.
            line += Fit(b.substr(at, widths[f]), widths[f]) + FormatFixed(x[f] + y[f], 12, 1);
            at += widths[f] + 12;
        }
        out.push_back(line);
    }
    return out;
}

// The period file takes the name of the single interval's file.
void RenameSingle(Context& ctx, const std::string& from, const std::string& to) {
    // Existence is checked on the resolved path, while the rename takes the unresolved reports
    // path as its target.
    const std::string source = ctx.files.Resolve(Reports(ctx, from));
    if (!ctx.files.Exists(source)) throw FileError(from, "Cannot find " + from);
    if (!ctx.outputs.Rename(source, Reports(ctx, to))) throw FileError(to, "Cannot rename " + from);
}

}  // namespace

// When the end is before the begin, the interval loops cover only the begin interval.
int LastReportInterval(const ParameterStore& p) { return std::max(p.ReportIntervalBegin, p.ReportIntervalEnd); }

void MergeLinkVolumeTables(Context& ctx, const std::string& stem) { MergeLabelledRows(ctx, stem, 2); }

void MergeTripTables(Context& ctx, const std::string& stem) { MergeLabelledRows(ctx, stem, 3); }

void MergeTimeRatioTables(Context& ctx) {
    QuietMerge([&] {
        const ParameterStore& p = ctx.params;
        std::vector<std::array<double, kRatioValues>> sums(kRatioRows);
        for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
            const std::string name = Numbered("TRatios", k, ".txt");
            const std::vector<std::string> lines = LinesOf(ctx, name);
            for (std::size_t r = 0; r < kRatioRows; ++r) {
                const std::vector<double> v = NumbersOf(After(LineAt(lines, r + 4, name), 8), kRatioValues, name);
                for (std::size_t j = 0; j < kRatioValues; ++j) sums[r][j] += v[j];
            }
        }
        const std::vector<std::string> first = LinesOf(ctx, "TRatios1.txt");
        std::vector<std::string> out;  // written once every line is known
        for (std::size_t i = 0; i < 4; ++i) out.push_back(LineAt(first, i, "TRatios1.txt"));
        for (std::size_t r = 0; r < kRatioRows; ++r) {
            std::string line = Fit(LineAt(first, r + 4, "TRatios1.txt"), 8);
            for (double v : sums[r]) line += FormatFixed(v, 13, 1);
            out.push_back(line);
        }
        WriteLines(ctx, "TRatios.txt", out);
    });
}

// Expected layout per file: 4 heading lines, 15 hour rows, 3 lines skipped, one line per lettered
// class, 1 line skipped, then one line per (pollutant, class) emission entry. Every file is read
// by position in this order, so the class and emission lists must match the files.
void MergeMOEReports(Context& ctx) {
    EmissionState& e = ctx.model.emissions;
    const ParameterStore& p = ctx.params;
    std::vector<int> classes;  // the lettered classes 2..10
    for (int c = 2; c <= 10; ++c) {
        if (Lettered(ctx, c)) classes.push_back(c);
    }
    // Pollutant is the outer loop and class the inner one; class 1 counts whenever its pollutant
    // is in use, other classes only when lettered.
    std::vector<std::pair<int, int>> emissions;  // (pollutant, class) with an emission line
    for (int q = 1; q <= 10; ++q) {
        for (int c = 1; c <= 10; ++c) {
            if (e.PollutantInUse[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)] && (c == 1 || Lettered(ctx, c)))
                emissions.emplace_back(q, c);
        }
    }
    // The class totals are reset outside the quiet merge, so they hold whatever was added before a
    // failure, while their period file is not written.
    for (int c : classes) {
        e.ClassStreetVDT[static_cast<std::size_t>(c)] = 0;
        e.ClassConnectorVDT[static_cast<std::size_t>(c)] = 0;
    }
    QuietMerge([&] {
        std::array<double, kMOERows + 1> vdt{}, vht{};  // row kMOERows: the connectors
        std::vector<double> emitted(emissions.size(), 0.0);
        for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
            const std::string name = Numbered("MOE", k, ".txt");
            const std::vector<std::string> lines = LinesOf(ctx, name);
            std::size_t i = 4;
            for (std::size_t r = 0; r <= kMOERows; ++r, ++i) {
                const std::string_view rest = After(LineAt(lines, i, name), 12);
                // A blank row still takes up its line position; it adds nothing.
                if (Tokens(rest).empty()) continue;  // hours beyond any network: the label alone
                const std::vector<double> v = NumbersOf(rest, 2, name);
                vdt[r] += v[0];
                vht[r] += v[1];
            }
            i += 3;
            for (int c : classes) {
                const std::vector<double> v = NumbersOf(After(LineAt(lines, i++, name), 12), 2, name);
                e.ClassStreetVDT[static_cast<std::size_t>(c)] += v[0];
                e.ClassConnectorVDT[static_cast<std::size_t>(c)] += v[1];
            }
            i += 1;
            for (std::size_t j = 0; j < emissions.size(); ++j) {
                emitted[j] += NumbersOf(After(LineAt(lines, i++, name), 12), 1, name)[0];
            }
        }
        const std::string firstName = "MOE1.txt";
        const std::vector<std::string> first = LinesOf(ctx, firstName);
        std::vector<std::string> out;  // written once every line is known
        std::size_t i = 0;
        for (; i < 4; ++i) out.push_back(LineAt(first, i, firstName));
        for (std::size_t r = 0; r <= kMOERows; ++r, ++i) {
            std::string line = Fit(LineAt(first, i, firstName), 12);
            // For example, 1200 distance over 30 hours gives a speed of 40.00; rows with no hours
            // get 0.
            const double speed = vht[r] > 0 ? vdt[r] / vht[r] : 0;
            // The connector row always carries its numbers. From 1e9 hours on, the hours of a
            // street row are printed without decimals.
            if (r == kMOERows) {
                line += FormatFixed(vdt[r], 14, 3) + FormatFixed(vht[r], 14, 3) + FormatFixed(speed, 8, 2);
            } else if (vht[r] < 1e12) {
                // From 1e12 hours on the label stands alone, so that readers still see every row.
                line += FormatFixed(vdt[r], 14, 3) + FormatFixed(vht[r], 14, vht[r] >= 1e9 ? 0 : 3) +
                        FormatFixed(speed, 8, 2);
            }
            out.push_back(line);
        }
        out.emplace_back();
        // The line between the two blank lines is copied from interval 1's file; i then skips the
        // same 3 lines the reader skipped.
        out.push_back(LineAt(first, i + 1, firstName));
        out.emplace_back();
        i += 3;
        for (int c : classes) {
            const auto u = static_cast<std::size_t>(c);
            out.push_back(Fit(LineAt(first, i++, firstName), 12) + FormatFixed(e.ClassStreetVDT[u], 14, 3) +
                          FormatFixed(e.ClassConnectorVDT[u], 14, 3));
        }
        out.emplace_back();
        i += 1;
        for (std::size_t j = 0; j < emissions.size(); ++j) {
            out.push_back(Fit(LineAt(first, i++, firstName), 12) + FormatFixed(emitted[j], 11, 0));
        }
        WriteLines(ctx, "MOE.txt", out);
    });
}

// Adds the binary trip rows of all report intervals zone row by zone row into "worktable.bin",
// then renames it to "Table.bin". Any exception while rows are merged closes and removes the work
// file before it is rethrown.
void MergeTableFiles(Context& ctx) {
    const ParameterStore& p = ctx.params;
    const int zones = ctx.model.odRows.AveragedZoneCount;
    if (zones < 1) return;
    const int perRow = RecordsPerRowFor(zones);
    // Sized zones+1 because zones are numbered from 1; slot 0 is unused.
    std::vector<double> total(static_cast<std::size_t>(zones) + 1), row(static_cast<std::size_t>(zones) + 1);
    std::vector<ODRowFile> inputs;
    for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
        inputs.emplace_back();
        inputs.back().OpenReadOnly(ctx.files.Resolve(Reports(ctx, Numbered("table", k, ".bin"))));
    }
    const std::string period = ctx.files.Resolve(Reports(ctx, "Table.bin"));
    const std::string work = Reports(ctx, "worktable.bin");
    ODRowFile out;
    out.Create(ctx.outputs, work);
    try {
        for (int r = 1; r <= zones; ++r) {
            // The first interval's row is read straight into the total; the later intervals are
            // added to it.
            inputs.front().ReadRow(total, r, perRow, zones);
            for (std::size_t k = 1; k < inputs.size(); ++k) {
                inputs[k].ReadRow(row, r, perRow, zones);
                // Single precision after every addition: the sums of a running total file.
                for (int z = 1; z <= zones; ++z) {
                    const auto u = static_cast<std::size_t>(z);
                    total[u] = static_cast<float>(total[u] + row[u]);
                }
            }
            out.WriteRow(total, r, perRow, zones);
        }
    } catch (...) {
        out.Close();
        ctx.outputs.Remove(work);
        throw;
    }
    out.Close();
    if (!ctx.outputs.Rename(work, Reports(ctx, "Table.bin"))) throw FileError(period, "Cannot rename " + work);
}

// Each district row takes two lines, then blocks of up to 7 values, each after a 5-character
// prefix. Each interval is added to the running text of the intervals before it.
void MergeDistrictTables(Context& ctx) {
    const ParameterStore& p = ctx.params;
    const int d = ctx.model.network.NetworkDistrictCount;
    if (d < 1) return;
    // No district table in any report interval: the run distributed no trips.
    bool any = false;
    for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
        any = any || ctx.files.Exists(ctx.files.Resolve(Reports(ctx, Numbered("District", k, ".txt"))));
    }
    if (!any) {
        ctx.outputs.Remove(ctx.files.Resolve(Reports(ctx, "District.txt")));
        return;
    }
    // Example: 10 districts gives 2 blocks, the last one 3 wide, and 9*2+3-6 = 15 heading lines; 7
    // districts gives 1 block of 7 and 10 heading lines.
    const int blocks = (d - 1) / 7 + 1;
    const int lastWidth = d % 7 == 0 ? 7 : d % 7;
    const auto heading = static_cast<std::size_t>(9 * blocks + lastWidth - 6);
    std::vector<std::string> total;
    for (int k = p.ReportIntervalBegin; k <= LastReportInterval(p); ++k) {
        const bool first = k == p.ReportIntervalBegin;
        const std::string name = Numbered("District", k, ".txt");
        const std::vector<std::string> in = LinesOf(ctx, name);
        std::vector<std::string> out;
        std::size_t i = 0;
        for (; i < heading; ++i) out.push_back(LineAt(in, i, name));
        for (int row = 1; row <= d; ++row) {
            for (int c = 0; c < 2; ++c, ++i) out.push_back(LineAt(in, i, name));
            for (int b = 1; b <= blocks; ++b, ++i) {
                const std::size_t n = b == blocks ? static_cast<std::size_t>(lastWidth) : 7;
                const std::string& line = LineAt(in, i, name);
                const std::vector<double> v = NumbersOf(After(line, 5), n, name);
                std::string prefix = Fit(line, 5);
                std::vector<double> sum(n, 0.0);
                // From the second interval on, the running total's line at the same index gives
                // the prefix and the earlier sums. Because the totals are re-read from text, they
                // are rounded to one decimal at every step.
                if (!first) {
                    const std::string& t = LineAt(total, i, "District.txt");
                    prefix = Fit(t, 5);
                    sum = NumbersOf(After(t, 5), n, "District.txt");
                }
                std::string written = prefix;
                for (std::size_t j = 0; j < n; ++j) written += FormatFixed(v[j] + sum[j], 12, 1);
                out.push_back(written);
            }
        }
        total = std::move(out);
    }
    WriteLines(ctx, "District.txt", total);
}

// A single interval's report is renamed. Several are folded pairwise in memory, and after the
// first fold, errors in the running total are reported as "Movement.txt".
void MergeMovementReports(Context& ctx) {
    const ParameterStore& p = ctx.params;
    const int b = p.ReportIntervalBegin, e = p.ReportIntervalEnd;
    if (e <= b) {
        RenameSingle(ctx, Numbered("Movement", b, ".txt"), "Movement.txt");
        return;
    }
    std::string firstName = Numbered("Movement", b, ".txt");
    std::vector<std::string> total = LinesOf(ctx, firstName);
    for (int k = b + 1; k <= e; ++k) {
        const std::string name = Numbered("Movement", k, ".txt");
        total = MergeMovementPair(ctx, total, firstName, LinesOf(ctx, name), name);
        firstName = "Movement.txt";
    }
    WriteLines(ctx, "Movement.txt", total);
}

// Each merge runs through GuardStep and only while the run is not stopped, in the order below.
void MergeIntervalOutputs(Context& ctx) {
    const ParameterStore& p = ctx.params;
    const RunState& run = ctx.run;
    const NetworkState& net = ctx.model.network;
    auto step = [&](auto&& merge) {
        if (!ctx.Stopped()) GuardStep(ctx, merge);
    };
    step([&] { MergeMOEReports(ctx); });
    // The averaged trip table is merged only when averaging is on, passes are done and equilibrium
    // iterations are non-zero.
    if (p.AverageTable == 'Y' && PassesDone(ctx) && p.EquilibriumIter != 0) step([&] { MergeTableFiles(ctx); });
    // The MOE and trip-table merges above run even when labelled files are off; every later merge
    // needs them.
    if (p.LabelFiles == 'N') return;
    if (p.LinkVols == 'Y') step([&] { MergeLinkVolumeTables(ctx, "LinkVols"); });
    if (run.SelectZonesPresent) step([&] { MergeLinkVolumeTables(ctx, "SelZones"); });
    if (net.SelectLinksPresent) step([&] { MergeLinkVolumeTables(ctx, "SelVols"); });
    for (int c = 2; c <= 10; ++c) {
        if (!Lettered(ctx, c)) continue;
        const std::string L(1, p.ClassList[static_cast<std::size_t>(c)]);
        if (p.LinkVols == 'Y') step([&] { MergeLinkVolumeTables(ctx, "ClassVols" + L); });
        if (run.SelectZonesPresent) step([&] { MergeLinkVolumeTables(ctx, "SelZones" + L); });
        if (net.SelectLinksPresent) step([&] { MergeLinkVolumeTables(ctx, "SelVols" + L); });
        if (p.Output == 'Y') step([&] { MergeNamedNetworks(ctx, "ClassVols" + L); });
    }
    if (p.VehTrips == 'Y') step([&] { MergeTripTables(ctx, "VehTrips"); });
    // Slot m holds mode m+1, and its name is ModeNames[m+1].
    for (std::size_t m = 2; m <= 7; ++m) {
        // Slots 2..7 are the modes 3..8.
        if (ctx.model.skims.ModeTableAllocated[m]) {
            const int mode = static_cast<int>(m) + 1;
            step([&] { MergeTripTables(ctx, ModeTripLabel(p.ModeNames[m + 1], mode)); });
        }
    }
    if (p.VHTClasses == 'Y') step([&] { MergeTimeRatioTables(ctx); });
    if (p.District == 'Y' && net.NetworkDistrictCount > 0) step([&] { MergeDistrictTables(ctx); });
    if (net.SelectLinksPresent) step([&] { MergeNamedNetworks(ctx, "Select"); });
    if (run.SelectZonesPresent) step([&] { MergeNamedNetworks(ctx, "SelZones"); });
    if (run.MovementsWritten) step([&] { MergeMovementReports(ctx); });
    if (p.TurnMove == 'Y') {
        for (int c = 1; c <= 10; ++c) {
            // Turn movements cover class 1 and every class whose entry is not '-', lettered or
            // not.
            if (c == 1 || p.ClassList[static_cast<std::size_t>(c)] != '-') step([&] { MergeTurnMovements(ctx, c); });
        }
    }
    if (p.Output == 'Y') step([&] { MergeOutputNetworks(ctx); });
}

}  // namespace kez
