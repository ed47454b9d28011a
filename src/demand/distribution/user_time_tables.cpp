// The user's time tables: minutes added to the highway or transit times, or the
// whole times of a further mode, read from a labelled table of zone names.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "demand/demand_services.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/tables/od_rows.h"
#include "model/tables/user_tables.h"
#include "model/text/text_format.h"
#include "model/work_file_names.h"

namespace kez {
namespace {

// Times are whole minutes stored as int16, and every result is clamped to 0..7200.
constexpr int kLongestTime = 7200;

// [kind 0..7]: 0 highway, 1 transit, 2..7 modes 3..8.
constexpr std::array<const char*, 8> kTimeFiles = {"AddHTime.txt", "AddTTime.txt", "Add3rdMd.txt", "Add4thMd.txt",
                                                   "Add5thMd.txt", "Add6thMd.txt", "Add7thMd.txt", "Add8thMd.txt"};

// The messages of a kind: missing file, then the grammar's seven; the modes share the third mode's.
struct TimeMessages {
    // The message number used when the file is missing or cannot be opened.
    std::uint16_t missing;
    LabelledTableMessages grammar;
};
// Kinds 0 and 1 have their own numbers; every kind from 2 upward shares one set.
TimeMessages MessagesOf(int kind) {
    if (kind == 0) return {533, {531, 535, 537, 539, 541, 543, 545}};
    if (kind == 1) return {534, {532, 536, 538, 540, 542, 544, 546}};
    return {599, {606, 600, 601, 602, 603, 604, 605}};
}

// Receives each matched cell from ReadLabelledTables and writes it into the chosen skim table,
// adding to it or replacing it depending on the kind.
class TimeSink : public LabelledTableSink {
public:
    TimeSink(Context& ctx, const UserTableZones& zones, int kind, ZoneTable<std::int16_t>& times)
        : ctx_(ctx), zones_(zones), kind_(kind), times_(times) {
        // Limiting the zone count to the smallest of the network, the user zone list and the table
        // keeps both label matches and writes inside all three.
        zoneCount_ = std::min({ctx.model.network.ZoneCount, zones.Zones(), times.Zones()});
    }
    std::optional<int> MatchRow(std::string_view label) override { return MatchZoneLabel(zones_, label, zoneCount_); }
    // Columns are matched against the same zone labels as rows.
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    void BeginTable(int) override { ctx_.model.TableColumnsRead = true; }
    // The refusal text that RangeRefusal gives for a value outside -7200..7200.
    std::string Refusal(double v) const override { return RangeRefusal("time", v, -kLongestTime, kLongestTime); }
    void Value(int i, int j, double v) override {
        // A cell outside 1..zoneCount_ is dropped without a message.
        if (i < 1 || j < 1 || i > zoneCount_ || j > zoneCount_) return;
        std::int16_t& cell = times_(i, j);
        const auto minutes = static_cast<int>(RoundHalfEven(v));
        // Highway and transit values are added to the time already in the cell, while further
        // modes replace it. Example: cell 25 and v = -30.4 give -30 minutes and t = -5, which is
        // clamped to 0; v = 2.5 rounds half-even to 2.
        int t = kind_ <= 1 ? cell + minutes : minutes;
        t = std::max(std::min(t, kLongestTime), 0);
        cell = static_cast<std::int16_t>(t);
        // MaxTripTime only ever rises here; a highway time lowered by the table does not reduce
        // it.
        if (kind_ == 0) ctx_.model.skims.MaxTripTime = std::max(ctx_.model.skims.MaxTripTime, t);
    }

private:
    Context& ctx_;
    const UserTableZones& zones_;
    int kind_;
    ZoneTable<std::int16_t>& times_;
    int zoneCount_ = 0;
};

}  // namespace

void ReadUserTimeTable(Context& ctx, int kind) {
    // An out-of-range kind or a run already stopped reads nothing.
    if (kind < 0 || kind > 7 || ctx.Stopped()) return;
    SkimTableState& skims = ctx.model.skims;
    // ModeTimes is indexed by the kind itself, so mode 3 is kept at index 2.
    ZoneTable<std::int16_t>& times = kind == 0   ? skims.HighwayTimes
                                     : kind == 1 ? skims.TransitTimes
                                                 : skims.ModeTimes[static_cast<std::size_t>(kind)];
    const TimeMessages messages = MessagesOf(kind);
    // Once a class carrying the mode has given its times in this run, they are
    // the mode's times; before that, the planner's table.
    const bool classTimes = kind >= 2 && ctx.run.ClassModeTimesWritten[static_cast<std::size_t>(kind)];
    // For a further mode, the class-written temporary file replaces the project's table once
    // ClassModeTimesWritten is set for that kind.
    const std::string path = classTimes ? TemporaryPath(ctx, ClassModeTimesName(kind))
                                        : ProjectFilePath(ctx, kTimeFiles[static_cast<std::size_t>(kind)]);
    TextReader file;
    if (!ctx.files.Exists(path) || !file.Open(ctx.files.Resolve(path))) {
        // The file and what asks for it: its switch, or for a further mode also a class assigning the mode.
        static constexpr std::array<const char*, 8> kKeys = {"AddHTimes",    "AddTTimes",     "AddThirdMode",
                                                             "AddFourthMode", "AddFifthMode", "AddSixthMode",
                                                             "AddSeventhMode", "AddEighthMode"};
        // kKeys is only used to build the error detail.
        const std::string key = kKeys[static_cast<std::size_t>(kind)];
        const std::string mode = std::to_string(kind + 1);
        std::string detail;
        if (kind <= 1) {
            detail = SwitchFileDetail(path, key);
        } else if (classTimes) {
            detail = FileDetail(path, 0, "not found; the times of the class that assigns mode " + mode +
                                             ", written there in this run");
        } else {
            detail = FileDetail(path, 0, "not found; " + key + " = Y, or a class that assigns mode " + mode + ", reads it");
        }
        // The fatal error also closes the OD files, and the table is left as it was.
        CloseODFilesWithFatalError(ctx, LoadMessage(ctx, messages.missing), detail, 0);
        return;
    }
    UserTableZones zones;
    try {
        // The zone labels are loaded only after the file has opened, and the file is closed before
        // a load failure is reported.
        zones.Load(ctx, ctx.model.network.ZoneCount);
    } catch (const FileError& e) {
        file.Close();
        CloseODFilesWithFatalError(ctx, e.what(), e.file(), 0);
        return;
    }
    LabelledTableGrammar grammar;
    grammar.messages = messages.grammar;
    // Grammar errors go through the same path, so they also close the OD files.
    grammar.report = [](Context& c, std::string_view text, std::string_view detail, int number) {
        CloseODFilesWithFatalError(c, text, detail, number);
    };
    TimeSink sink(ctx, zones, kind, times);
    // ReadLabelledTables drives the sink: BeginTable for each table, matching of row and column
    // labels, then Value for each accepted cell.
    ReadLabelledTables(ctx, file, grammar, sink);
    file.Close();
}

}  // namespace kez
