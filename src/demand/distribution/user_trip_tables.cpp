/*
 * Applies a user's labelled trip tables to the model's TripTable and builds growth-factor trips
 * from a seed table. AddUserTripTable loads the zone labels and passes the file to
 * ReadLabelledTables with an AddedTableSink. That sink adds each value, scales a cell by it as a
 * K-factor, or only scans it. AddFratarTrips reads G and H per zone from the work files and reads
 * AddFTrips.txt through a SeedSink into a zeroed seed. It then balances the seed with
 * GrowSeedTable and adds the result, times a factor x, to the given table. Both sinks index tables
 * [1..N][1..N] and pass over cells outside the vectors through CellOf.
 */
#include "demand/distribution/user_trip_tables.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/distribution/work_file_reader.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/tables/od_rows.h"
#include "model/tables/user_tables.h"

namespace kez {

namespace {

// Most row or column labels one table may hold.
constexpr std::size_t kMaxTableLabels = 6000;

// The cell [i][j], or null when either index is outside the vectors. Each row's own size bounds j,
// so ragged rows are handled. Index 0 is accepted, so callers pass 1-based zones unshifted.
float* CellOf(TripTableArray& table, int i, int j) {
    if (i < 0 || static_cast<std::size_t>(i) >= table.size()) return nullptr;
    auto& row = table[static_cast<std::size_t>(i)];
    if (j < 0 || static_cast<std::size_t>(j) >= row.size()) return nullptr;
    return &row[static_cast<std::size_t>(j)];
}

// Applies the tables of one section to TripTable.
class AddedTableSink : public LabelledTableSink {
public:
    using Options = UserTripTableOptions;
    // Labels match only zones up to the smaller of the network's ZoneCount and the zones the label
    // file loaded, so a label beyond either does not become a row or column.
    AddedTableSink(Context& ctx, const UserTableZones& zones, const Options& o) : ctx_(ctx), zones_(zones), o_(o) {
        zoneCount_ = std::min(ctx.model.network.ZoneCount, zones.Zones());
    }
    std::optional<int> MatchRow(std::string_view label) override { return MatchZoneLabel(zones_, label, zoneCount_); }
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    // Every table start marks TableColumnsRead. Only tables of the option's class change cells,
    // but Value still marks the purpose and tallies trip lengths for tables of any class.
    void BeginTable(int tableClass) override {
        ctx_.model.TableColumnsRead = true;
        applies_ = tableClass == o_.tableClass;
    }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    // The purpose is clamped into 1..8, so an out-of-range purpose is counted as 1 or 8. Marking
    // happens before the scanOnly return, so a scan still records which purposes had trips added.
    void Value(int i, int j, double v) override {
        DemandState& d = *ctx_.demand;
        const std::size_t purpose = static_cast<std::size_t>(std::clamp(o_.purpose, 1, 8));
        if (o_.mark) d.PurposeAddedTrips[purpose] = true;
        if (o_.scanOnly) return;
        if (applies_) {
            float* cell = CellOf(ctx_.model.TripTable, i, j);
            if (cell != nullptr) {
                // As a K-factor, v multiplies the cell after being capped at MaxKFactor: a cell of
                // 10 with v 3 and MaxKFactor 2 becomes 20.
                if (o_.kFactor) {
                    v = std::min(v, ctx_.params.MaxKFactor);
                    // A factor of 0 or less leaves the cell as it was.
                    if (v > 0) *cell = static_cast<float>(*cell * v);
                } else {
                    // Added trips are scaled by factor. When the sum falls to 0 or below, the cell
                    // becomes 0, or 0.00001 with keepPositive. v is then reset to minus the old
                    // cell, so the tally counts only the trips actually removed: cell 5, v -8,
                    // factor 1 gives 0 and a tally of -5.
                    double added = *cell + v * o_.factor;
                    if (added <= 0) {
                        added = o_.keepPositive ? 0.00001 : 0.0;
                        v = -static_cast<double>(*cell);
                    }
                    *cell = static_cast<float>(added);
                }
            }
        }
        // The trip-length row is the highway time between i and j, clamped into the table; zones
        // outside the skim's 1..Zones() count as time 0. For example, a time of 75 with a 60-row
        // table is tallied in row 59.
        if (o_.mark && !d.TripLengthTable.empty()) {
            const auto& times = ctx_.model.skims.HighwayTimes;
            int t = 0;
            if (i >= 1 && j >= 1 && i <= times.Zones() && j <= times.Zones()) t = times(i, j);
            t = std::clamp(t, 0, static_cast<int>(d.TripLengthTable.size()) - 1);
            d.TripLengthTable[static_cast<std::size_t>(t)][purpose] += v;
        }
    }

private:
    Context& ctx_;
    const UserTableZones& zones_;
    // The options are held by value, so the sink keeps its own copy for the whole read.
    Options o_;
    int zoneCount_ = 0;
    bool applies_ = false;
};

// Adds every value of the seed tables of one class to `seed`, a sum below 0 stored as 0.
class SeedSink : public LabelledTableSink {
public:
    SeedSink(Context& ctx, const UserTableZones& zones, int tableClass, TripTableArray& seed)
        : ctx_(ctx), zones_(zones), class_(tableClass), seed_(seed) {
        // Labels are bounded by NetworkZoneCount here, not ZoneCount as in AddedTableSink,
        // matching the seed's size in AddFratarTrips.
        zoneCount_ = std::min(ctx.model.network.NetworkZoneCount, zones.Zones());
    }
    std::optional<int> MatchRow(std::string_view label) override { return MatchZoneLabel(zones_, label, zoneCount_); }
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    void BeginTable(int tableClass) override {
        ctx_.model.TableColumnsRead = true;
        applies_ = tableClass == class_;
    }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    void Value(int i, int j, double v) override {
        if (!applies_) return;
        float* cell = CellOf(seed_, i, j);
        // Repeated values of a cell accumulate, and each running sum is floored at 0. For example,
        // 4 then -6 gives 0, and a later 3 gives 3, not 1.
        if (cell != nullptr) *cell = std::max(0.0f, static_cast<float>(*cell + v));
    }

private:
    Context& ctx_;
    const UserTableZones& zones_;
    int class_;
    TripTableArray& seed_;
    int zoneCount_ = 0;
    bool applies_ = false;
};

// G and H of every zone: for an internal zone the two numbers after values
// 1..10 of its "Zonal.tmp" line (a text attribute is a blank and its 8-character
// code), for an external station numbers 17 and 18 of its "External.tmp" line.
void ReadGrowthFactors(Context& ctx, std::vector<double>& g, std::vector<double>& h) {
    // g and h are sized zones+1 and zeroed, so index 0 and any zone left unread stay 0.
    // InternalZoneCount is clamped into 0..zones, so a negative count reads no Zonal.tmp.
    const int zones = ctx.model.network.NetworkZoneCount;
    const int internal = std::clamp(ctx.model.InternalZoneCount, 0, zones);
    const auto& widths = ctx.model.network.ZoneAttributeWidths;
    g.assign(static_cast<std::size_t>(zones) + 1, 0.0);
    h.assign(static_cast<std::size_t>(zones) + 1, 0.0);
    if (internal > 0) {
        WorkFileReader file(ctx, TempFolder(ctx), "Zonal.tmp");
        for (int z = 1; z <= internal; ++z) {
            for (std::size_t n = 1; n <= 10; ++n) {
                // A width of 0 marks a numeric attribute read as one number; any other width is
                // read as characters.
                if (widths[n] == 0) {
                    file.Real();
                } else {
                    file.Characters(1);
                    file.Characters(kCodeLength);
                }
            }
            g[static_cast<std::size_t>(z)] = file.Real();
            h[static_cast<std::size_t>(z)] = file.Real();
            // The rest of the line is skipped so the next zone starts on its own line. Every
            // failed read throws FileError from WorkFileReader.
            file.SkipRestOfLine();
        }
    }
    if (zones > internal) {
        WorkFileReader file(ctx, TempFolder(ctx), "External.tmp");
        for (int z = internal + 1; z <= zones; ++z) {
            for (int k = 1; k <= 16; ++k) file.Real();
            g[static_cast<std::size_t>(z)] = file.Real();
            h[static_cast<std::size_t>(z)] = file.Real();
            file.SkipRestOfLine();
        }
    }
}

}  // namespace

void AddUserTripTable(Context& ctx, TextReader& UserTableFile, const UserTripTableOptions& options) {
    UserTableZones zones;
    try {
        // A label file that fails to load closes the user's file and ends with
        // CloseODFilesWithFatalError, before any table is read.
        zones.Load(ctx, ctx.model.network.ZoneCount);
    } catch (const FileError& e) {
        UserTableFile.Close();
        CloseODFilesWithFatalError(ctx, e.what(), e.file(), 0);
        return;
    }
    LabelledTableGrammar grammar;
    grammar.messages = {81, 82, 83, 84, 87, 88, 89};
    // These are the same message numbers, label limits and class list that the Fratar seed grammar
    // uses.
    grammar.maxRows = grammar.maxColumns = kMaxTableLabels;
    grammar.classList = &ctx.params.ClassList;
    grammar.report = [](Context& c, std::string_view text, std::string_view detail, int number) {
        CloseODFilesWithFatalError(c, text, detail, number);
    };
    AddedTableSink sink(ctx, zones, options);
    // This function closes the user's file only when the read fails; after a successful read it
    // stays open.
    if (!ReadLabelledTables(ctx, UserTableFile, grammar, sink)) UserTableFile.Close();
}

void GrowSeedTable(TripTableArray& seed, std::vector<double> g, std::vector<double> h, int passes) {
    // n is the highest zone index; the factor vectors are copies, resized with zeros to n+1.
    const std::size_t n = seed.empty() ? 0 : seed.size() - 1;
    g.resize(n + 1, 0.0);
    h.resize(n + 1, 0.0);
    auto allZero = [n](const std::vector<double>& f) {
        double sum = 0;
        for (std::size_t i = 1; i <= n; ++i) sum += f[i];
        return sum == 0;
    };
    // Factors summing to 0, such as an unread file, become 1, so the targets are the seed's own
    // sums.
    if (allZero(g)) std::fill(g.begin(), g.end(), 1.0);
    if (allZero(h)) std::fill(h.begin(), h.end(), 1.0);
    auto cell = [&seed](std::size_t i, std::size_t j) -> float& { return seed[i][j]; };
    // Short rows are padded with zeros to n+1 so every cell(i, j) up to n exists.
    for (std::size_t i = 1; i <= n; ++i) seed[i].resize(n + 1, 0.0f);
    std::vector<double> rows(n + 1, 0.0), columns(n + 1, 0.0);
    auto sums = [&] {
        std::fill(rows.begin(), rows.end(), 0.0);
        std::fill(columns.begin(), columns.end(), 0.0);
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t j = 1; j <= n; ++j) {
                rows[i] += cell(i, j);
                columns[j] += cell(i, j);
            }
        }
    };
    // Targets are fixed once from the seed's sums before any pass. For example, with seed
    // [[1,1],[1,1]], g {2,1} and h {1,2}, the row targets are 4 and 2 and the column targets 2 and
    // 4.
    sums();
    for (std::size_t i = 1; i <= n; ++i) {
        g[i] *= rows[i];
        h[i] *= columns[i];
    }
    // Continuing the example, the first row scaling gives [[2,2],[1,1]] and the column scaling
    // gives [[1.333,2.667],[0.667,1.333]], which meets both targets.
    for (int pass = 0; pass < passes; ++pass) {
        sums();
        for (std::size_t i = 1; i <= n; ++i) {
            // The negated test also skips a NaN sum; a row summing to 0 or less is left unchanged.
            if (!(rows[i] > 0)) continue;
            for (std::size_t j = 1; j <= n; ++j) cell(i, j) = static_cast<float>(cell(i, j) * g[i] / rows[i]);
        }
        sums();
        for (std::size_t j = 1; j <= n; ++j) {
            if (!(columns[j] > 0)) continue;
            for (std::size_t i = 1; i <= n; ++i) cell(i, j) = static_cast<float>(cell(i, j) * h[j] / columns[j]);
        }
    }
}

void AddFratarTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table) {
    const ParameterStore& p = ctx.params;
    double x = p.AddFTripsFactor;
    // In a dynamic run with Interval > 0, 'N' gives a factor of 1 and 'T' gives the pass's factor
    // for the interval and class when both are in range. Any other letter, or indexes out of
    // range, keep AddFTripsFactor.
    if (ctx.run.DynamicRun && Interval > 0) {
        if (p.IntervalAddFTrips == 'N') {
            x = 1;
        } else if (p.IntervalAddFTrips == 'T' && Interval < static_cast<int>(ctx.run.pass.IntervalClassFactors.size()) &&
                   TableClass >= 1 && TableClass <= 10) {
            x = ctx.run.pass.IntervalClassFactors[static_cast<std::size_t>(Interval)]
                                                 [static_cast<std::size_t>(TableClass)];
        }
    }
    const int zones = ctx.model.network.NetworkZoneCount;
    std::vector<double> g, h;
    UserTableZones labels;
    bool read = false;
    // ReadGrowthFactors and labels.Load may throw. read becomes true only once both finish inside
    // GuardStep, and otherwise the function returns with Table unchanged.
    GuardStep(ctx, [&] {
        ReadGrowthFactors(ctx, g, h);
        labels.Load(ctx, zones);
        read = true;
    });
    if (!read) return;

    const std::string path = ProjectFilePath(ctx, "AddFTrips.txt");
    TextReader in;
    if (!ctx.files.Exists(path) || !in.Open(ctx.files.Resolve(path))) {
        // "Cannot find ", the file; the detail names it where it was looked for.
        const std::string resolved = ctx.files.Resolve(path);
        ShowFatalError(ctx, LoadMessage(ctx, 3) + "AddFTrips.txt",
                       FileDetail(resolved, 0, ctx.files.Exists(resolved) ? "cannot be read" : "not found"), 0);
        return;
    }
    // The seed is zoned (zones+1) by (zones+1) and zeroed, so GrowSeedTable's n equals zones.
    TripTableArray seed(static_cast<std::size_t>(zones) + 1, std::vector<float>(static_cast<std::size_t>(zones) + 1, 0.0f));
    LabelledTableGrammar grammar;
    grammar.messages = {81, 82, 83, 84, 87, 88, 89};
    grammar.maxRows = grammar.maxColumns = kMaxTableLabels;
    grammar.classList = &ctx.params.ClassList;
    // Every error of the seed says where it arose, then the table's detail (the
    // file, the line and the label or row), except a value the table refuses (the
    // unreadable-number message without a row number), whose detail names the
    // file, the line and the reason.
    grammar.report = [unreadable = grammar.messages.unreadableNumber](Context& c, std::string_view text,
                                                                      std::string_view detail, int number) {
        // A refused value is recognised when the text is a prefix of the loaded unreadable-number
        // message and it comes with a detail and number 0.
        const bool refused = number == 0 && !detail.empty() &&
                             LoadMessage(c, unreadable).substr(0, text.size()) == text;
        std::string where = "Fratar Factoring";
        if (!detail.empty()) where += ": " + std::string(detail);
        if (number > 0) where += " " + std::to_string(number);
        ShowFatalError(c, "Error in Fratar OD table", refused ? std::string(detail) : where, 0);
    };
    SeedSink sink(ctx, labels, TableClass, seed);
    const bool ok = ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
    // A failed read, or a stop during it, leaves Table unchanged.
    if (!ok || ctx.Stopped()) return;

    GrowSeedTable(seed, std::move(g), std::move(h), p.FratarIter);
    // Each grown seed cell times x is added to Table, skipping cells Table lacks. For example, a
    // grown 12.5 with x 0.5 adds 6.25.
    for (int i = 1; i <= zones; ++i) {
        for (int j = 1; j <= zones; ++j) {
            float* cell = CellOf(Table, i, j);
            if (cell != nullptr) *cell = static_cast<float>(*cell + seed[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x);
        }
    }
}

}  // namespace kez
