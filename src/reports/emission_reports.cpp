// Emission-factor tables, the emissions of a loaded network, and its MOE and
// time-ratio reports.
#include <charconv>
#include <cmath>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// Table file prefixes and label messages of the facility classes, in their order.
constexpr const char* kPrefixes[kFacilityClasses] = {"emfacf",  "emface",  "emfacmj", "emfacmn", "emfacc",
                                                     "emfacl",  "emfaco",  "emfacua", "emfacub", "emfacuc",
                                                     "emfacud", "emfacup", "emfacuq", "emfacur"};
// These message numbers supply the MOE report's row labels, indexed by facility class in the same
// order as kPrefixes.
constexpr std::uint16_t kClassLabels[kFacilityClasses] = {575, 583, 576, 577, 578, 579, 580,
                                                          626, 627, 628, 637, 638, 639, 640};
// These message numbers supply the time-ratio report's column headings, in the same facility-class
// order.
constexpr std::uint16_t kRatioColumns[kFacilityClasses] = {575, 583, 576, 577, 578, 579, 580,
                                                           641, 642, 643, 644, 645, 646, 647};

// A vehicle class above 1 is in use only when its ClassList entry is an uppercase letter A-Z.
// Callers treat class 1 separately.
bool HasLetter(const Context& ctx, int c) {
    const char l = ctx.params.ClassList[static_cast<std::size_t>(c)];
    return l >= 'A' && l <= 'Z';
}

// A value as the History shows it: at most 20 characters, bytes that are not
// printable as '?'.
std::string Printable(std::string_view token) {
    // The token is cut to 20 characters before the bytes are replaced.
    std::string s(token.substr(0, 20));
    for (char& ch : s) {
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
    }
    return s;
}

// This is declared ahead because LoadTable builds its finding text with it.
std::string ShortestReal(double x);

// One table file into the rates of (facility, class); false when it cannot be
// read. A value that is not a number is named in TableFileFindings of the run
// state (the first of the file, with the count of the others).
bool LoadTable(Context& ctx, EmissionState& e, const std::string& path, int f, int c) {
    TextReader in;
    // An unreadable table sets ParametersProblem and returns false, which stops
    // LoadEmissionFactors from loading any further table.
    if (!in.Open(path)) {
        ctx.run.ParametersProblem = FileDetail(path, 0, "cannot be read");
        return false;
    }
    std::string line;
    // Rates are stored pollutant-major: pollutant p at speed s sits at p * (kHighestTableSpeed +
    // 1) + s, as written below.
    double* rates = e.TableRates(f, c);
    // Starting at -1 makes the first line speed 0. After the loop, `speed` is the last row's
    // speed, or -1 for a file with no rows.
    int speed = -1;
    std::string finding;  // the first value that is not a number
    int moreFindings = 0;
    FieldFindings cellFindings;  // empty cells and rows, values beyond the pollutants
    // Every line is the row of a speed, one that holds no value too (its rates
    // 0): the count of lines sets the table's highest speed. The table holds
    // speeds 0..150; a line after the 151st that holds values is named, not read.
    TableRows rows(in, cellFindings);
    rows.EveryLine(kHighestTableSpeed + 1);
    std::int64_t lineNumber = 0;
    while (rows.Next(line, lineNumber)) {
        ++speed;
        // Every row starts again from 0, so a non-number in a row's first cell reads 0.
        double previous = 0;  // a value that is not a number takes the one before it (0 for the first)
        std::size_t p = 1;
        LineCells cells(line);
        std::string_view token;
        // At most kPollutants cells are read per row. The loop leaves p one past the last cell
        // read, so p - 1 is the count handed to RowEnd.
        for (; p <= kPollutants && cells.Next(token); ++p) {
            double v = previous;
            std::string unused;
            if (token.empty()) {
                // An empty cell reads 0 in its place.
                (void)cellFindings.Number(cells, token, v, unused);
            } else if (!ParseReal(token, v)) {
                std::int64_t i = 0;
                // A token that ParseReal rejects but ParseInteger accepts is read as that integer
                // and is not reported.
                const bool integer = ParseInteger(token, i);
                v = integer ? static_cast<double>(i) : previous;
                // Only the file's first non-number gets a detailed finding. Later ones are only
                // counted for the "and N more" note.
                if (!integer && finding.empty()) {
                    finding = " line " + std::to_string(lineNumber) + " value " + std::to_string(p) +
                              ": \"" + Printable(token) + "\" is not a number, read as " + ShortestReal(v) +
                              (p == 1 ? "" : ", the value before it");
                } else if (!integer) {
                    ++moreFindings;
                }
            }
            rates[p * (kHighestTableSpeed + 1) + static_cast<std::size_t>(speed)] = v;
            previous = v;
        }
        cellFindings.RowEnd(cells, static_cast<int>(p - 1));
    }
    // AddLinkEmissions clamps link speeds to this highest speed. The value -1 marks a (facility,
    // class) pair with no rows.
    e.HighestSpeed[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)] = speed;
    const std::string name = ShortFileName(path);
    if (!finding.empty()) {
        ctx.run.TableFileFindings.push_back(
            name + finding + (moreFindings > 0 ? " (and " + std::to_string(moreFindings) + " more values of the file)" : ""));
    }
    for (std::string& cellFinding : cellFindings.Lines(name)) {
        ctx.run.TableFileFindings.push_back(std::move(cellFinding));
    }
    return true;
}

// The text cut to 30 characters, trimmed at both ends, filled to `width`.
std::string PadLabel(std::string_view text, std::size_t width) {
    text = text.substr(0, 30);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string s(text);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

std::string ShortestReal(double x) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

}  // namespace

// Loads every facility-class table that exists: class 1 from the unsuffixed file, and lettered
// classes from prefix + letter. A pollutant counts as in use for a class when any of its rates is
// positive. Returns false at the first table that cannot be read.
bool LoadEmissionFactors(Context& ctx) {
    EmissionState& e = ctx.model.emissions;
    e.Rates.clear();
    e.Rates.shrink_to_fit();
    // Every HighestSpeed is reset to -1, so a table missing from this load contributes no
    // emissions.
    e.RateBlock = EmissionState::NoBlocks();
    for (auto& row : e.HighestSpeed) row.fill(-1);
    bool ok = true;
    for (int f = 0; f < kFacilityClasses && ok; ++f) {
        for (int c = 1; c <= kVehicleClasses && ok; ++c) {
            if (c > 1 && !HasLetter(ctx, c)) continue;
            const std::string letter = c == 1 ? "" : std::string(1, ctx.params.ClassList[static_cast<std::size_t>(c)]);
            const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, std::string(kPrefixes[f]) + letter + ".txt"));
            // A missing table file is not an error: its pair keeps HighestSpeed -1.
            if (ctx.files.Exists(path)) ok = LoadTable(ctx, e, path, f, c);
        }
    }
    for (auto& row : e.PollutantInUse) row.fill(false);
    for (int f = 0; f < kFacilityClasses; ++f) {
        for (int p = 1; p <= kPollutants; ++p) {
            for (int s = 0; s <= kHighestTableSpeed; ++s) {
                for (int c = 1; c <= kVehicleClasses; ++c) {
                    if (e.Rate(p, s, f, c) <= 0) continue;
                    e.PollutantInUse[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)] = true;
                    // This only ever sets EmissionClassTables to true; nothing in this function
                    // clears it.
                    if (c > 1) ctx.params.EmissionClassTables = true;
                }
            }
        }
    }
    return ok;
}

void ClearEmissions(Context& ctx) {
    for (auto& row : ctx.model.emissions.Emissions) row.fill(0);
}

// Adds rate × volume × length for every in-use pollutant of the vehicle class. The rate is taken
// at the link's speed, length × 60 / minutes, rounded half to even and clamped to the table's
// highest speed. Example: a length of 2 in 3 minutes gives speed 40.
void AddLinkEmissions(Context& ctx, double length, double minutes, double volume, int functionalClass,
                      int vehicleClass) {
    EmissionState& e = ctx.model.emissions;
    // Writing `!(minutes > 0)` also rejects a NaN time, as well as zero and negative times.
    if (!(minutes > 0) || e.Rates.empty() || functionalClass < 0 || functionalClass >= kFacilityClasses ||
        vehicleClass < 1 || vehicleClass > kVehicleClasses) {
        return;
    }
    const int highest =
        e.HighestSpeed[static_cast<std::size_t>(functionalClass)][static_cast<std::size_t>(vehicleClass)];
    if (highest < 0) return;
    const double speed = length * 60 / minutes;
    const std::int64_t rounded = RoundHalfEven(speed);
    const int s = rounded > highest ? highest : static_cast<int>(rounded);
    // A negative speed, from a negative length, adds nothing.
    if (s < 0) return;
    for (int p = 1; p <= kPollutants; ++p) {
        if (!e.PollutantInUse[static_cast<std::size_t>(p)][static_cast<std::size_t>(vehicleClass)]) continue;
        e.Emissions[static_cast<std::size_t>(p)][static_cast<std::size_t>(vehicleClass)] +=
            e.Rate(p, s, functionalClass, vehicleClass) * volume * length;
    }
}

// Writes distance, hours and mean speed per facility class plus connectors, then the street and
// connector distances of each lettered class, then every in-use pollutant total. The total hours
// go to the History.
void WriteMOEReport(Context& ctx, const ClassTotals& distance, const ClassTotals& minutes, double connectorDistance,
                    double connectorMinutes, int interval) {
    GuardStep(ctx, [&] {
        const ParameterStore& par = ctx.params;
        const EmissionState& e = ctx.model.emissions;
        ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, IntervalFileName(ctx, "MOE", interval, ".txt"))));
        out.Line(LoadMessage(ctx, 591));
        out.Line();
        out.Line(LoadMessage(ctx, 592) + "   " + LoadMessage(ctx, 593) + "   " + LoadMessage(ctx, 594) +
                 LoadMessage(ctx, 595));
        out.Line();
        double totalHours = 0;
        for (std::size_t f = 0; f < kFacilityClasses; ++f) {
            const double hours = minutes[f] / 60;
            totalHours += hours;
            std::string line = PadLabel(LoadMessage(ctx, kClassLabels[f]), 12);
            // Hours beyond any real network: the label alone, so that every row is there.
            if (hours < 1e12) {
                // Zero minutes print a speed of 0 rather than dividing by zero hours.
                const double speed = minutes[f] > 0 ? distance[f] / hours : 0;
                // Hours of 1e9 or more are written without decimals.
                line += FormatFixed(distance[f], 14, 3) + FormatFixed(hours, 14, hours >= 1e9 ? 0 : 3) +
                        FormatFixed(speed, 8, 2);
            }
            out.Line(line);
        }
        const double connectorHours = connectorMinutes / 60;
        totalHours += connectorHours;
        out.Line(PadLabel(LoadMessage(ctx, 596), 12) + FormatFixed(connectorDistance, 14, 3) +
                 FormatFixed(connectorHours, 14, 3) +
                 FormatFixed(connectorHours > 0 ? connectorDistance / connectorHours : 0, 8, 2));
        // The total includes the hours of rows too large to print, since they are added before the
        // 1e12 check.
        AddHistoryLine(ctx, "Total VHT = " + ShortestReal(totalHours));
        out.Line();
        out.Line(std::string(12, ' ') + "  " + LoadMessage(ctx, 661) + " " + LoadMessage(ctx, 662));
        out.Line();
        for (int c = 2; c <= kVehicleClasses; ++c) {
            if (!HasLetter(ctx, c)) continue;
            const auto u = static_cast<std::size_t>(c);
            out.Line(PadLabel(LoadMessage(ctx, 660), 9) + " " + std::string(1, par.ClassList[u]) + " " +
                     FormatFixed(e.ClassStreetVDT[u], 14, 3) + FormatFixed(e.ClassConnectorVDT[u], 14, 3));
        }
        out.Line();
        for (int p = 1; p <= kPollutants; ++p) {
            for (int c = 1; c <= kVehicleClasses; ++c) {
                const auto u = static_cast<std::size_t>(c);
                if (!e.PollutantInUse[static_cast<std::size_t>(p)][u] || (c > 1 && !HasLetter(ctx, c))) continue;
                // Class 1 has no letter and is shown as '1'.
                const char letter = c == 1 ? '1' : par.ClassList[u];
                out.Line(Fit(par.PollutantName[static_cast<std::size_t>(p)] + " " + letter, 12) +
                         FormatFixed(e.Emissions[static_cast<std::size_t>(p)][u], 11, 0));
            }
        }
        out.Close();
    });
}

void WriteTimeRatioReport(Context& ctx, const TimeRatioTable& table, int interval) {
    GuardStep(ctx, [&] {
        const bool labels = ctx.params.LabelFiles == 'Y';
        ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, IntervalFileName(ctx, "TRatios", interval, ".txt"))));
        if (labels) {
            out.Line(LoadMessage(ctx, 573));
            out.Line();
            std::string columns = LoadMessage(ctx, 574);
            for (std::uint16_t m : kRatioColumns) columns += LoadMessage(ctx, m);
            out.Line(columns);
            out.Line();
        }
        // Rows r = 10..100 cover ratios r / 10 to r / 10 + 0.1. For example, r = 25 is labelled
        // "2.5- 2.6", and the last row is labelled "10.0+".
        for (int r = 10; r <= 100; ++r) {
            std::string line;
            if (labels) line = r == 100 ? "10.0+   " : FormatFixed(r / 10.0, 3, 1) + "-" + FormatFixed(r / 10.0 + 0.1, 4, 1);
            // Each entry of row r becomes one column, in table order.
            for (double v : table[static_cast<std::size_t>(r)]) line += " " + FormatFixed(v, 12, 1);
            out.Line(line);
        }
        out.Close();
    });
}

}  // namespace kez
