/*
 * Builds the refinement's seed OD tables and its OD mask from labelled zone tables. ReadZoneTables
 * loads the zone labels, opens the file and passes each value of a kept table through a SeedSink
 * to a callback. AddInto makes the callback that adds factor times the value into one seed table,
 * clamped at zero. BuildSeedTable fills table 0 alone, BuildIntervalSeedTables fills one table per
 * departure interval, and ReadODMask sets flags for positive cells. Seed indexes the tables
 * directly, so they must already hold (N + 1) x (N + 1) cells for every interval written.
 */
#include "refine/inputs/seed_tables.h"

#include <algorithm>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/tables/user_tables.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/text_reader.h"
#include "refine/inputs/refine_data.h"
#include "refine/inputs/refine_files.h"
#include "refine/refine_output.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

// Adds factor x value of every table of one class into a zones x zones target.
class SeedSink : public LabelledTableSink {
public:
    // The zones and the callback are held by reference, so both must outlive the sink;
    // ReadZoneTables keeps them alive for the whole read.
    SeedSink(const UserTableZones& zones, int tableClass, const std::function<void(int, int, double)>& add)
        : zones_(zones), class_(tableClass), add_(add) {}
    std::optional<int> MatchRow(std::string_view label) override {
        return MatchZoneLabel(zones_, label, zones_.Zones());
    }
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    // Each table header decides whether that table's values are kept: class 0 keeps every table,
    // any other class only tables of that class. Values of other tables are still read, then
    // dropped.
    void BeginTable(int tableClass) override { store_ = class_ == 0 || tableClass == class_; }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    void Value(int row, int column, double value) override {
        if (store_) add_(row, column, value);
    }

private:
    const UserTableZones& zones_;
    int class_;
    const std::function<void(int, int, double)>& add_;
    bool store_ = false;
};

// Reads the labelled tables of `path` (absent: nothing); class 0 takes every table.
// Unknown labels and unreadable numbers are fatal (messages 81-90, or the mask's own).
void ReadZoneTables(Context& ctx, const std::string& path, int tableClass, bool mask,
                    const std::function<void(int, int, double)>& add) {
    // A missing file simply adds nothing here, and an earlier stop returns at once.
    if (ctx.Stopped() || !ctx.files.Exists(path)) return;
    UserTableZones zones;
    GuardStep(ctx, [&] { zones.Load(ctx, ctx.model.network.NetworkZoneCount); });
    if (ctx.Stopped()) return;
    TextReader in;
    if (!in.Open(ctx.files.Resolve(path))) {
        CannotFind(ctx, path);
        return;
    }
    LabelledTableGrammar grammar;
    grammar.messages = {81, 82, 83, 84, 87, 88, 89};
    grammar.maxRows = grammar.maxColumns = 6000;
    // Class 0 takes every table whatever its "END OF ROWS" line marks.
    if (tableClass != 0) grammar.classList = &ctx.params.ClassList;
    if (mask) {
        // The mask's errors carry its own text; the detail names the place.
        grammar.report = [](Context& c, std::string_view, std::string_view detail, int number) {
            ShowFatalError(c, "Error in OD Mask table", detail, number);
        };
    }
    SeedSink sink(zones, tableClass, add);
    ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
}

// The lambda captures data by reference and must not outlive it. Example: a cell of 2.0 with value
// -5 and factor 1 gives -3, stored as 0; value 3 with factor 0.5 gives 5.5.
std::function<void(int, int, double)> AddInto(RefinementData& data, int t, double factor) {
    return [&data, t, factor](int o, int d, double v) {
        float& cell = data.Seed(t, o, d);
        const double next = cell + v * factor;
        cell = next < 0 ? 0.0f : static_cast<float>(next);
    };
}

// Classes whose "AddVTrips" files count: class 1 always, others with a letter.
template <class Take>
void ForEachTripFileClass(const Context& ctx, Take take) {
    for (int i = 1; i <= 10; ++i) {
        if (ClassInUse(ctx.params, i)) take(i);
    }
}

}  // namespace

void BuildSeedTable(Context& ctx, RefinementData& data, int tableClass, bool disaggregate) {
    const std::string reports = ReportsFolder(ctx);
    // The disaggregated case fills only table 0, whatever tableClass is. It reads the AddATrips
    // report as class 1 at factor 1 when that report exists. Otherwise it builds an (N + 1) x (N +
    // 1) table from district trips and copies rows and columns 1..N, leaving row and column 0 as
    // they were.
    if (disaggregate) {
        if (ctx.run.AddATripsExists[1]) {
            ReadZoneTables(ctx, ctx.files.Resolve(reports, "AddATrips.txt"), 1, false, AddInto(data, 0, 1.0));
        } else {
            TripTableArray table(static_cast<std::size_t>(data.zones) + 1,
                                 std::vector<float>(static_cast<std::size_t>(data.zones) + 1, 0.0f));
            DisaggregateDistrictTrips(ctx, 1, 0, table);
            for (int o = 1; o <= data.zones; ++o) {
                for (int d = 1; d <= data.zones; ++d) data.Seed(0, o, d) = table[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)];
            }
        }
        return;
    }
    // Otherwise each in-use class file is added at AddVTripsFactor, keeping tables of tableClass
    // (class 0 keeps all).
    const double f = ctx.params.AddVTripsFactor;
    ForEachTripFileClass(ctx, [&](int c) {
        ReadZoneTables(ctx, ProjectFilePath(ctx, UserTripFileName(ctx.params, "AddVTrips", c, 0)), tableClass, false,
                       AddInto(data, 0, f));
    });
    if (ctx.run.ClassSplitsWritten) {
        ReadZoneTables(ctx, ProjectFilePath(ctx, "AddSTrips.txt"), tableClass, false, AddInto(data, 0, f));
    }
    // Only for classes above 1, the report-folder AddATrips table is added again at factor 1 on
    // top of the files above.
    if (tableClass > 1 && ctx.run.AddATripsExists[1]) {
        ReadZoneTables(ctx, ctx.files.Resolve(reports, "AddATrips.txt"), tableClass, false, AddInto(data, 0, 1.0));
    }
}

void BuildIntervalSeedTables(Context& ctx, RefinementData& data, int tableClass) {
    const ParameterStore& p = ctx.params;
    const int E = data.intervalEnd;
    const double f = p.AddVTripsFactor;
    // Adds the same value into every departure interval's table at one factor. Example: with E =
    // 3, factor 1 and value 6, the cell gains 6 in each of tables 0, 1 and 2.
    const auto everyInterval = [&](double factor) {
        return [&data, E, factor](int o, int d, double v) {
            for (int t = 0; t < E; ++t) AddInto(data, t, factor)(o, d, v);
        };
    };
    // Mode 'M' reads separate files for each interval t (1..E) into table t - 1. This includes a
    // per-interval AddSTrips file, read here without checking ClassSplitsWritten; missing files
    // add nothing.
    if (p.IntervalAddVTrips == 'M') {
        for (int t = 1; t <= E; ++t) {
            ForEachTripFileClass(ctx, [&](int c) {
                NoteUnreadTripFileSpelling(ctx, "AddVTrips", c, t);
                ReadZoneTables(ctx, ProjectFilePath(ctx, UserTripFileName(p, "AddVTrips", c, t)), tableClass, false,
                               AddInto(data, t - 1, f));
            });
            ReadZoneTables(ctx, ProjectFilePath(ctx, "AddSTrips" + std::to_string(t) + ".txt"), tableClass, false,
                           AddInto(data, t - 1, f));
        }
    } else {
        ForEachTripFileClass(ctx, [&](int c) {
            const std::string path = ProjectFilePath(ctx, UserTripFileName(p, "AddVTrips", c, 0));
            // Mode 'T' reads the same file once per interval, scaling interval t by
            // IntervalClassFactors[t][tableClass] instead of AddVTripsFactor. Any other mode adds
            // the file at factor f to every interval.
            if (p.IntervalAddVTrips == 'T') {
                for (int t = 1; t <= E; ++t) {
                    const double factor = ctx.run.pass.IntervalClassFactors[static_cast<std::size_t>(t)][static_cast<std::size_t>(tableClass)];
                    ReadZoneTables(ctx, path, tableClass, false, AddInto(data, t - 1, factor));
                }
            } else {
                ReadZoneTables(ctx, path, tableClass, false, everyInterval(f));
            }
        });
        // The class-split table enters the intervals as the "AddVTrips" files do.
        if (ctx.run.ClassSplitsWritten) {
            const std::string path = ProjectFilePath(ctx, "AddSTrips.txt");
            if (p.IntervalAddVTrips == 'T') {
                for (int t = 1; t <= E; ++t) {
                    const double factor = ctx.run.pass.IntervalClassFactors[static_cast<std::size_t>(t)][static_cast<std::size_t>(tableClass)];
                    ReadZoneTables(ctx, path, tableClass, false, AddInto(data, t - 1, factor));
                }
            } else {
                ReadZoneTables(ctx, path, tableClass, false, everyInterval(f));
            }
        }
    }
    // Per-interval AddATrips reports enter at factor 1, only for classes above 1 and only for
    // intervals whose report exists.
    if (tableClass > 1) {
        for (int t = 1; t <= E; ++t) {
            if (!ctx.run.AddATripsExists[static_cast<std::size_t>(t)]) continue;
            ReadZoneTables(ctx, ctx.files.Resolve(ReportsFolder(ctx), "AddATrips" + std::to_string(t) + ".txt"),
                           tableClass, false, AddInto(data, t - 1, 1.0));
        }
    }
}

// The mask holds (N + 1) x (N + 1) cells, each with E consecutive interval flags when run per
// interval. It is only grown, never cleared, so flags set earlier stay set. Unlike the seed files,
// a missing mask file is fatal.
void ReadODMask(Context& ctx, bool perInterval, std::vector<bool>& mask) {
    if (ctx.Stopped()) return;
    const int N = ctx.model.network.NetworkZoneCount;
    // E is at least 1, even when ReportIntervalEnd is 0 or negative.
    const int E = perInterval ? std::max(ctx.params.ReportIntervalEnd, 1) : 1;
    const std::size_t n = static_cast<std::size_t>(N) + 1;
    if (mask.size() < n * n * static_cast<std::size_t>(E)) mask.resize(n * n * static_cast<std::size_t>(E), false);
    const std::string path = ProjectFilePath(ctx, "AddODMask.txt");
    if (!ctx.files.Exists(path)) {
        ShowFatalError(ctx, "Error in OD Mask table", "OD Table Refine: " + path + " not found", 0);
        return;
    }
    // Class 0 reads every table in the mask file. A positive value sets the cell's flags, and zero
    // or negative leaves them unchanged. Example: N = 2, E = 3, o = 1, d = 2 gives cell 1 x 3 + 2
    // = 5 and flags 15, 16 and 17.
    ReadZoneTables(ctx, path, 0, true, [&](int o, int d, double v) {
        if (v <= 0) return;
        const std::size_t cell = static_cast<std::size_t>(o) * n + static_cast<std::size_t>(d);
        if (!perInterval) {
            mask[cell] = true;
            return;
        }
        for (int t = 0; t < E; ++t) mask[cell * static_cast<std::size_t>(E) + static_cast<std::size_t>(t)] = true;
    });
}

}  // namespace kez
