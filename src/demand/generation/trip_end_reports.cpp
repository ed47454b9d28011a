/*
 * Writes the distribution step's small text reports: district-to-district totals, per-zone trip
 * ends of the vehicle or transit table, and per-zone trip ends of each further mode.
 * WriteDistrictTrips reads the district list, folds ctx.model.TripTable into district totals in
 * place through AggregateDistricts, and writes one row per district. WriteTripEnds and
 * WriteModeTripEnds both sum cells through ZoneEnds: the first from the in-memory table, the
 * second row by row from each allocated mode's OD file. Every report goes through WriteReport, and
 * in a dynamic run every name except "DistTran.txt" and "TranTrip.txt" carries the interval
 * number. Because the aggregation changes TripTable, any report that reads TripTable after
 * WriteDistrictTrips sees the folded values.
 */
#include "demand/generation/trip_end_reports.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "demand/demand_services.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// The trip tables of modes 3..8 (slots 2..7) in the reports folder.
constexpr const char* kModeTripTables[] = {"", "", "TrdMdTrp", "FourthMdTrp", "FifthMdTrp",
                                           "SixthMdTrp", "SeventhMdTrp", "EighthMdTrp"};

// In a dynamic run this is the current interval as a decimal suffix, so interval 3 gives
// "District3.txt" and "VehTrips3.txt"; otherwise it is empty and the names stay plain.
std::string IntervalNumber(const Context& ctx) {
    return ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string();
}

// Rewrites the reports folder's `name` with `lines`; a failure is a fatal error naming it.
void WriteReport(Context& ctx, const std::string& name, const std::vector<std::string>& lines) {
    // Only the results of Create and Close decide success; a failure of either falls through to
    // the fatal error, whose detail uses errno as the failing call left it.
    const std::string path = ctx.files.Resolve(ReportsPath(ctx, name));
    WorkFile out;
    if (out.Create(ctx.outputs, path)) {
        for (const std::string& line : lines) out.WriteLine(line);
        if (out.Close()) {
            return;
        }
    }
    ShowFatalError(ctx, "Cannot write file!", NotWritten(path, errno), 0);
}

// One line per zone: trips leaving and arriving without the intrazonal trips, then those.
struct ZoneEnds {
    // Each vector has ZoneCount + 1 entries so that zone numbers index it directly; entry 0 is
    // never written or printed.
    std::vector<double> leaving, arriving, within;
    explicit ZoneEnds(int zones)
        : leaving(static_cast<std::size_t>(zones) + 1, 0.0), arriving(leaving), within(leaving) {}
    // A diagonal cell counts only as intrazonal. Add(2, 5, 10) adds 10 to leaving[2] and to
    // arriving[5], while Add(3, 3, 4) adds 4 to within[3] alone.
    void Add(int i, int j, double trips) {
        if (i == j) {
            within[static_cast<std::size_t>(i)] += trips;
        } else {
            leaving[static_cast<std::size_t>(i)] += trips;
            arriving[static_cast<std::size_t>(j)] += trips;
        }
    }
    // Starts at zone 1, so there is one line per zone. Each line holds three fields, each with one
    // decimal in a width of 12.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (std::size_t z = 1; z < leaving.size(); ++z) {
            lines.push_back(FormatFixed(leaving[z], 12, 1) + FormatFixed(arriving[z], 12, 1) +
                            FormatFixed(within[z], 12, 1));
        }
        return lines;
    }
};

// "DistList.tmp": D, then per district its zone count and its zones one a line.
// A zone outside 1..zones, or a file that cannot be read, is a fatal error naming it.
bool ReadDistricts(Context& ctx, int zones, std::vector<std::vector<int>>& districts) {
    const std::string path = ctx.files.Resolve(TemporaryPath(ctx, "DistList.tmp"));
    TextReader in;
    // Each check can end with `return fail(...)`, which raises message 119 with the path. The
    // detail is empty except when a zone number is out of range.
    const auto fail = [&](const std::string& detail) {
        ShowFatalError(ctx, LoadMessage(ctx, 119) + path, detail, 0);  // "Unable to read file: "
        return false;
    };
    if (!in.Open(path)) return fail("");
    int count = 0;
    // The district count must lie in 0..kMaxZones. A count of 0 yields no districts, so the caller
    // writes no report.
    if (in.ReadInteger(count) != TextReader::Status::Ok || count < 0 || count > kMaxZones) return fail("");
    districts.assign(static_cast<std::size_t>(count), {});
    for (auto& members : districts) {
        int n = 0;
        // A member count of 0 is accepted and leaves that district empty.
        if (in.ReadInteger(n) != TextReader::Status::Ok || n < 0 || n > kMaxZones) return fail("");
        for (int k = 0; k < n; ++k) {
            int zone = 0;
            if (in.ReadInteger(zone) != TextReader::Status::Ok) return fail("");
            // Zones are checked against the network's actual zone count, so every later index into
            // the trip table stays within 1..zones.
            if (zone < 1 || zone > zones) return fail("Zone " + std::to_string(zone));
            members.push_back(zone);
        }
    }
    return true;
}

}  // namespace

std::vector<std::vector<double>> AggregateDistricts(TripTableArray& table, const std::vector<std::vector<int>>& districts,
                                                    int zones) {
    // Returns a reference, so `+=` through it writes into `table` itself.
    auto cell = [&table](int i, int j) -> float& {
        return table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    };
    // Row pass: for each district, every later member's row is added into its first member's row
    // across all columns. For example, with district {4, 7, 9}, rows 7 and 9 are added into row 4.
    for (const auto& members : districts) {
        for (std::size_t k = 1; k < members.size(); ++k) {
            for (int j = 1; j <= zones; ++j) cell(members[0], j) += cell(members[k], j);
        }
    }
    // The column pass runs after all row passes, so the first zone's column also picks up the rows
    // that were already folded in. For {4, 7, 9}, cell (4, 4) ends up as the sum of all nine cells
    // among those zones.
    for (const auto& members : districts) {
        for (std::size_t k = 1; k < members.size(); ++k) {
            for (int i = 1; i <= zones; ++i) cell(i, members[0]) += cell(i, members[k]);
        }
    }
    std::vector<std::vector<double>> totals(districts.size(), std::vector<double>(districts.size(), 0.0));
    for (std::size_t d = 0; d < districts.size(); ++d) {
        for (std::size_t e = 0; e < districts.size(); ++e) {
            // An empty district has no first zone, so its row and column of totals stay 0.
            if (districts[d].empty() || districts[e].empty()) continue;
            totals[d][e] = cell(districts[d][0], districts[e][0]);
        }
    }
    return totals;
}

void WriteDistrictTrips(Context& ctx, int Kind) {
    if (ctx.Stopped()) return;
    const int zones = ctx.model.network.ZoneCount;
    std::vector<std::vector<int>> districts;
    if (!ReadDistricts(ctx, zones, districts)) return;
    // The district list is deleted at run end only when intermediate files are not kept and either
    // kind is 0 or District is 'N'. Kind 1 with District other than 'N' keeps the file.
    if (ctx.params.Intermediate == 'N' && (Kind == 0 || ctx.params.District == 'N')) {
        DeleteAtRunEnd(ctx, ctx.files.Resolve(TemporaryPath(ctx, "DistList.tmp")));
    }
    const auto totals = AggregateDistricts(ctx.model.TripTable, districts, zones);
    // With no districts, no report is written.
    if (totals.empty()) return;
    std::vector<std::string> lines;
    for (const auto& row : totals) {
        std::string line;
        for (const double v : row) line += FormatFixed(v, 12, 1);
        lines.push_back(line);
    }
    // Kind 1 writes "DistTran.txt" without an interval number; any other kind writes "District"
    // plus the interval number.
    WriteReport(ctx, Kind == 1 ? std::string("DistTran.txt") : "District" + IntervalNumber(ctx) + ".txt", lines);
}

void WriteTripEnds(Context& ctx, int kind) {
    if (ctx.Stopped()) return;
    const int zones = ctx.model.network.ZoneCount;
    ZoneEnds ends(zones);
    const TripTableArray& table = ctx.model.TripTable;
    // Every cell from 1..zones to 1..zones is visited, so the intrazonal diagonal lands in
    // `within`.
    for (int i = 1; i <= zones; ++i) {
        for (int j = 1; j <= zones; ++j) {
            ends.Add(i, j, table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        }
    }
    WriteReport(ctx, kind == 1 ? std::string("TranTrip.txt") : "VehTrips" + IntervalNumber(ctx) + ".txt", ends.Lines());
}

void WriteModeTripEnds(Context& ctx) {
    const int zones = ctx.model.network.ZoneCount;
    ODRowState& od = ctx.model.odRows;
    // Slots 2..7 are modes 3..8. The stop check runs before each slot, so a stopped run writes no
    // further reports.
    for (int slot = 2; slot <= 7 && !ctx.Stopped(); ++slot) {
        // Modes whose table was never allocated have no file to read and are skipped.
        if (!ctx.model.skims.ModeTableAllocated[static_cast<std::size_t>(slot)]) continue;
        const int mode = slot + 1;
        const std::string table = ctx.files.Resolve(
            ReportsPath(ctx, std::string(kModeTripTables[slot]) + IntervalNumber(ctx) + ".bin"));
        ZoneEnds ends(zones);
        ODRowFile& file = od.ModeODFiles[static_cast<std::size_t>(slot)];
        bool read = false;
        // `read` becomes true only if the whole body completes. The file is closed either way, but
        // a failed read ends the whole method, so later modes get no report.
        GuardStep(ctx, [&] {
            file.OpenReadOnly(table);
            for (int i = 1; i <= zones; ++i) {
                // Each row of the mode's file is read into the shared od.ODRow buffer and summed
                // before the next row replaces it.
                ReadODRow(ctx, od.ODRow, i, slot);
                for (int j = 1; j <= zones; ++j) ends.Add(i, j, od.ODRow[static_cast<std::size_t>(j)]);
            }
            read = true;
        });
        file.Close();
        if (!read) return;
        // The report name comes from the mode's configured name through ModeTripLabel, plus the
        // interval number.
        const std::string label = ModeTripLabel(ctx.params.ModeNames[static_cast<std::size_t>(mode)], mode);
        WriteReport(ctx, label + IntervalNumber(ctx) + ".txt", ends.Lines());
    }
}

}  // namespace kez
