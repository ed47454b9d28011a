/*
 * Loads the zone labels of the reports folder and matches trip-table labels to zone numbers, reads
 * a user trip table of one class into an OD table through the labelled-table reader, names a
 * per-interval trip file that no step reads, and fills a class's highway time table from the
 * per-worker "HTimes" files. UserTableZones is the shared state: Load or Assign must run before
 * ReadUserTripTable, since the sink matches labels through firstZone and marks the zones it stores
 * in used. TripTableSink is the only link between the generic table grammar and the OD table.
 */
#include "model/tables/user_tables.h"

#include <algorithm>
#include <cmath>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/tables/od_rows.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/text_reader.h"

namespace kez {

// Slot 0 is a blank placeholder, so zone z is labels[z] and used has N+1 flags. emplace keeps an
// existing key, so a repeated label stays with its lowest zone: labels "A", "B", "A " give "A" ->
// 1.
void UserTableZones::Assign(const std::vector<std::string>& zoneLabels) {
    labels.assign(1, std::string());
    labels.insert(labels.end(), zoneLabels.begin(), zoneLabels.end());
    used.assign(labels.size(), false);
    firstZone.clear();
    for (int z = 1; z < static_cast<int>(labels.size()); ++z) firstZone.emplace(TrimLabel(labels[z]), z);
}

// Only the first `zones` lines are read; a zero or negative count reads none and leaves no zones.
void UserTableZones::Load(Context& ctx, int zones) {
    const std::string path = ctx.files.Resolve(ReportsFolder(ctx), "NodeLabl.txt");
    TextReader in;
    if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
    std::vector<std::string> read;
    read.reserve(static_cast<std::size_t>(std::max(zones, 0)));
    std::string line;
    // Each line: a 2-character kind, then the label as read (at most 30 characters).
    while (static_cast<int>(read.size()) < zones && in.ReadLine(line)) {
        // A line of two characters or fewer holds only its kind, so that zone's label is empty.
        read.push_back(line.size() > 2 ? std::string(LabelOf(std::string_view(line).substr(2))) : std::string());
    }
    if (static_cast<int>(read.size()) < zones) throw FileError(path, "Unexpected end of " + path);
    Assign(read);
}

// Because firstZone holds the lowest zone of a label, a lowest zone beyond zoneCount means every
// zone with that label is beyond it too.
std::optional<int> MatchZoneLabel(const UserTableZones& zones, std::string_view label, int zoneCount) {
    const auto it = zones.firstZone.find(TrimLabel(label));
    if (it == zones.firstZone.end() || it->second > zoneCount) return std::nullopt;
    return it->second;
}

namespace {

// Columns are matched exactly as rows, and values of any class other than classIndex are read and
// checked but not stored.
class TripTableSink : public LabelledTableSink {
public:
    TripTableSink(Context& ctx, double factor, int classIndex, ODTableArray& table, UserTableZones& zones)
        : ctx_(ctx), factor_(factor), classIndex_(classIndex), table_(table), zones_(zones) {
        // The labels cover zones 1..NetworkZoneCount; the tables in hand may be shorter.
        zoneCount_ = std::min(ctx.model.network.ZoneCount, zones.Zones());
    }
    std::optional<int> MatchRow(std::string_view label) override { return MatchZoneLabel(zones_, label, zoneCount_); }
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    void BeginTable(int tableClass) override {
        ctx_.model.TableColumnsRead = true;
        // Chosen per table, so a file may hold several classes' tables and only the matching ones
        // fill `table`.
        store_ = tableClass == classIndex_;
    }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    void Value(int row, int column, double value) override {
        if (!store_) return;
        // The scaled value replaces the cell rather than adding to it; a later table of the same
        // class overwrites earlier values.
        table_(row, column) = static_cast<float>(value * factor_);
        zones_.used[static_cast<std::size_t>(row)] = true;
        zones_.used[static_cast<std::size_t>(column)] = true;
    }

private:
    Context& ctx_;
    double factor_;
    int classIndex_;
    ODTableArray& table_;
    UserTableZones& zones_;
    int zoneCount_ = 0;
    bool store_ = false;
};

}  // namespace

void ReadUserTripTable(Context& ctx, double factor, int classIndex, std::string_view code, ODTableArray& table,
                       UserTableZones& zones) {
    // With code "B", IntervalAddVTrips 'M' and interval 3 the name is "AddVTripsB3.txt"; with any
    // other setting it is "AddVTripsB.txt".
    std::string name = "AddVTrips" + std::string(code);
    if (ctx.params.IntervalAddVTrips == 'M') name += std::to_string(ctx.run.CurrentInterval);
    name += ".txt";
    const std::string path = ctx.files.Resolve(NormaliseFolder(ctx.run.ProjectFolder), name);
    if (!ctx.files.Exists(path)) return;
    TextReader in;
    if (!in.Open(path)) throw FileError(path, "Cannot read " + path);
    if (ctx.Stopped()) return;

    LabelledTableGrammar grammar;
    grammar.messages = {81, 82, 83, 84, 87, 88, 89};
    grammar.cut = 70;
    // The index lists of a table hold one entry per zone of the network.
    grammar.maxRows = grammar.maxColumns = static_cast<std::size_t>(std::max(zones.Zones(), 0));
    grammar.classList = &ctx.params.ClassList;
    // Trip-table errors close the run's OD files before the run stops.
    grammar.report = [](Context& c, std::string_view text, std::string_view detail, int number) {
        CloseODFilesWithFatalError(c, text, detail, number);
    };
    TripTableSink sink(ctx, factor, classIndex, table, zones);
    ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
}

void NoteUnreadTripFileSpelling(Context& ctx, std::string_view stem, int vehicleClass, int interval) {
    // No letter for the class, or an interval of zero or less, means there is no other spelling to
    // look for.
    const std::string letter = ClassLetterOf(ctx.params, vehicleClass);
    if (letter.empty() || interval <= 0) return;
    const std::string other = std::string(stem) + std::to_string(interval) + letter + ".txt";
    const std::string path = ProjectFilePath(ctx, other);
    if (!ctx.files.Exists(path)) return;
    const std::string read = UserTripFileName(ctx.params, stem, vehicleClass, interval);
    AddReadOtherwiseFinding(ctx, "\"" + other + "\" in " + NormaliseFolder(ctx.run.ProjectFolder) +
                                     " is not read: class " + letter + "'s trips of interval " +
                                     std::to_string(interval) + " are read from \"" + read + "\"");
}

std::string HighwayTimeCode(const Context& ctx, int c) {
    const ParameterStore& p = ctx.params;
    const RunState& run = ctx.run;
    // Class 1 compared with itself differs only through its own-times or pause flag, so its code
    // is non-empty just when one of those is set.
    const bool own = run.ClassOwnTimes[static_cast<std::size_t>(c)] || run.ClassOwnTimes[1] ||
                     run.ClassPauses[static_cast<std::size_t>(c)] || p.ClassDynamicPaths[c] != p.ClassDynamicPaths[1] ||
                     p.ClassTimeWeight[c] != p.ClassTimeWeight[1] ||
                     p.ClassDistanceWeight[c] != p.ClassDistanceWeight[1];
    return own ? std::string(1, p.ClassList[c]) : std::string();
}

void ReadHighwayTimeTables(Context& ctx, int classIndex, TimeTableArray& times) {
    const std::string code = HighwayTimeCode(ctx, classIndex);
    // Origins and destinations beyond the smaller of the network's zones and the table's size are
    // not stored.
    const int zones = std::min(ctx.model.network.NetworkZoneCount, times.Zones());
    const std::string folder = TempFolder(ctx);
    // ThreadCount + 1 files, numbered 0..ThreadCount, are read; an origin found in more than one
    // file keeps the row read last.
    for (int k = 0; k <= ctx.run.ThreadCount; ++k) {
        const std::string path = ctx.files.Resolve(folder, "HTimes" + std::to_string(k) + code + ".tmp");
        TextReader in;
        if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
        for (;;) {
            std::int64_t origin = 0;
            const TextReader::Status s = in.ReadInteger(origin);
            if (s == TextReader::Status::End) break;
            if (s != TextReader::Status::Ok) throw FileError(path, "Problem reading " + path);
            // Rows outside the table are passed over; row 0 holds nothing.
            if (origin >= 1 && origin <= zones) {
                for (int d = 1; d <= zones; ++d) {
                    std::int64_t t = 0;
                    if (in.ReadInteger(t) != TextReader::Status::Ok) throw FileError(path, "Problem reading " + path);
                    // Times are clamped to the int16 range, so 40000 is stored as 32767 rather
                    // than wrapping.
                    times(static_cast<int>(origin), d) =
                        static_cast<std::int16_t>(std::clamp<std::int64_t>(t, INT16_MIN, INT16_MAX));
                }
            }
            // Drops the rest of the line, so destinations beyond `zones` and the row of a skipped
            // origin are passed over.
            in.ReadLn();
        }
    }
}

}  // namespace kez
