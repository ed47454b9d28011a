#include "paths/preparation/micro_trips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/tables/add_files_text.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "paths/search/work_lines.h"
#include "paths/zones/zone_geometry.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::size_t kClassField = 30;

// One line of "AddMTrips.txt".
struct MicroTrip {
    double originLongitude = 0, originLatitude = 0, destinationLongitude = 0, destinationLatitude = 0;
    std::int64_t minute = 0;
    char classLetter = ' ';
};

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The next blank-delimited token of `line` from `at`; empty at the end of the line.
std::string_view NextToken(std::string_view line, std::size_t& at) {
    while (at < line.size() && IsBlankOrTab(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlankOrTab(line[at])) ++at;
    return line.substr(start, at - start);
}

// A field as a finding quotes it: the text up to the next blank or TAB.
std::string Quoted(std::string_view line, std::size_t at) {
    std::size_t from = at;
    return "\"" + std::string(NextToken(line, from)) + "\"";
}

// The minute: blanks before it, an optional sign and digits, ending at the first
// other character. Empty when it is read; else what is wrong with it: no digits,
// or a number that goes on as a real ('.' or an exponent): a minute is whole.
std::string ParseMinute(std::string_view line, std::size_t& at, std::int64_t& minute) {
    while (at < line.size() && IsBlankOrTab(line[at])) ++at;
    const std::size_t start = at;
    if (at >= line.size()) return "the line ends before the departure minute";
    if (line[at] == '+' || line[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == digits) return "departure minute " + Quoted(line, start) + " is not a number";
    if (at < line.size() && (line[at] == '.' || line[at] == 'e' || line[at] == 'E')) {
        return "departure minute " + Quoted(line, start) + " is not a whole number";
    }
    if (!ParseInteger(line.substr(start, at - start), minute)) {
        return "departure minute " + Quoted(line, start) + " is beyond every minute";
    }
    return {};
}

// Four reals and the minute, then one separator character (any: a blank, a TAB,
// a comma) and the class field of 30 characters (blanks where the line ends
// early); the class letter is the field's first non-blank character. An empty
// cell (LineCells) reads 0 in its place and is noted in `findings`. Empty
// when the line is read; else the field that cannot be read, and why.
std::string ParseTrip(std::string_view line, MicroTrip& trip, FieldFindings& findings) {
    LineCells cells(line);
    std::string unused;
    std::string_view cell;
    const std::pair<double*, const char*> places[] = {{&trip.originLongitude, "origin longitude"},
                                                      {&trip.originLatitude, "origin latitude"},
                                                      {&trip.destinationLongitude, "destination longitude"},
                                                      {&trip.destinationLatitude, "destination latitude"}};
    for (const auto& [value, name] : places) {
        if (!cells.Next(cell)) return std::string("the line ends before the ") + name;
        if (cell.empty()) {
            (void)findings.Number(cells, cell, *value, unused);
            continue;
        }
        if (!ParseReal(cell, *value)) return std::string(name) + " " + NumberFieldCause(cell);
    }
    std::size_t at = cells.Position();
    // The minute is read from the line itself: it ends at its first character
    // that is no digit, where the class field may begin.
    LineCells minuteCells = cells;
    if (minuteCells.Next(cell) && cell.empty()) {
        double minute = 0;
        (void)findings.Number(minuteCells, cell, minute, unused);
        trip.minute = 0;
        // The empty cell ends at the TAB after the one that began it: that TAB
        // is the separator before the class field, as it is after a minute.
        at = std::min(line.find('\t', at + 1), line.size());
    } else if (std::string problem = ParseMinute(line, at, trip.minute); !problem.empty()) {
        return problem;
    }
    if (at < line.size()) ++at;  // the separator
    std::string field30(line.substr(std::min(at, line.size()), kClassField));
    field30.resize(kClassField, ' ');
    const std::size_t letter = field30.find_first_not_of(' ');
    trip.classLetter =
        letter == std::string::npos || letter >= kClassField - 1 ? field30[kClassField - 1] : field30[letter];
    return {};
}

// The class of a letter: the last class 2..10 in use whose letter it is, else class 1.
int ClassOfLetter(const ParameterStore& p, char letter) {
    int c = 1;
    for (int k = 2; k <= 10; ++k) {
        const char own = p.ClassList[static_cast<std::size_t>(k)];
        if (own >= 'A' && own <= 'Z' && own == letter) c = k;
    }
    return c;
}

// One counted destination: its loading-node position (spread layout), zone and trips.
struct Destination {
    int position = 0;
    int zone = 0;
    std::uint32_t trips = 0;
};

// The counting table: per key (interval, class, origin zone and, in the spread layout,
// origin loading node) the destinations in first-occurrence order, found by hash.
class MicroTripTable {
public:
    void Count(int interval, int vehicleClass, int zone, int origin, int position, int destinationZone) {
        const std::uint64_t key = Key(interval, vehicleClass, zone, origin);
        const Slot slot{key, position, destinationZone};
        const auto [at, newList] = lists_.try_emplace(key);
        if (newList && origin != 0) originsOf_[Key(interval, vehicleClass, zone, 0)].push_back(origin);
        std::vector<Destination>& list = at->second;
        const auto [it, added] = where_.emplace(slot, list.size());
        if (added) {
            list.push_back({position, destinationZone, 1});
        } else {
            ++list[it->second].trips;
        }
    }
    const std::vector<Destination>* Find(int interval, int vehicleClass, int zone, int origin) const {
        const auto it = lists_.find(Key(interval, vehicleClass, zone, origin));
        return it == lists_.end() ? nullptr : &it->second;
    }
    // The origin loading nodes of a key that have destinations, in ascending position.
    std::vector<int> Origins(int interval, int vehicleClass, int zone) const {
        const auto it = originsOf_.find(Key(interval, vehicleClass, zone, 0));
        if (it == originsOf_.end()) return {};
        std::vector<int> origins = it->second;
        std::sort(origins.begin(), origins.end());
        return origins;
    }

private:
    static std::uint64_t Key(int interval, int vehicleClass, int zone, int origin) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(origin)) << 32) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(zone) & 0xFFFFFu) << 12) |
               (static_cast<std::uint64_t>(vehicleClass) << 8) | static_cast<std::uint64_t>(interval);
    }
    struct Slot {
        std::uint64_t key;
        int position, zone;
        bool operator==(const Slot&) const = default;
    };
    struct SlotHash {
        std::size_t operator()(const Slot& s) const {
            std::uint64_t h = s.key * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.position)) << 32 |
                  static_cast<std::uint32_t>(s.zone)) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };
    std::unordered_map<std::uint64_t, std::vector<Destination>> lists_;
    std::unordered_map<Slot, std::size_t, SlotHash> where_;
    std::unordered_map<std::uint64_t, std::vector<int>> originsOf_;
};

void Warn(Context& ctx, std::string_view text) {
    ShowMessageBox(ctx, text, "Micro Trips");
    ctx.StopRun();
}

void ReadMicroTripFile(Context& ctx, bool spread) {
    if (ctx.Stopped()) return;
    const ParameterStore& p = ctx.params;
    const NetworkState& net = ctx.model.network;
    const RunState& run = ctx.run;
    TextReader in;
    const std::string input = ctx.files.Resolve(NormaliseFolder(run.ProjectFolder), "AddMTrips.txt");
    if (!ctx.files.Exists(input) || !in.Open(input)) {
        Warn(ctx, "AddMTrips.txt not found!");
        return;
    }
    const ZoneLocator locator(ctx);
    const std::int64_t day = static_cast<std::int64_t>(
        std::trunc(static_cast<double>(p.ReportIntervalBegin) * p.IntervalMinutes / 1440.0));
    const std::int64_t start = (day * 24 + net.ClockStartHour) * 60 + net.ClockStartMinute;
    MicroTripTable table;
    std::string line;
    std::int64_t lineNumber = 0;
    FieldFindings findings;
    // One trip a line; a line of blanks and TABs alone has always been passed over.
    TableRows rows(in, findings);
    rows.PassOverEmptyLines();
    while (rows.Next(line, lineNumber)) {
        MicroTrip trip;
        if (const std::string problem = ParseTrip(line, trip, findings); !problem.empty()) {
            findings.Report(ctx, in);
            // The box names the file, the line and the field it could not read.
            Warn(ctx, "Trouble reading AddMTrips.txt!\n\r" + FileDetail(input, lineNumber, problem));
            return;
        }
        int originNode = 0, destinationNode = 0;
        const int originPosition = locator.Locate(trip.originLongitude, trip.originLatitude, originNode);
        const int destinationPosition =
            locator.Locate(trip.destinationLongitude, trip.destinationLatitude, destinationNode);
        const int originZone = originNode == 0 ? 0 : net.NetworkNodes[static_cast<std::size_t>(originNode)].CentroidNumber;
        const int destinationZone =
            destinationNode == 0 ? 0 : net.NetworkNodes[static_cast<std::size_t>(destinationNode)].CentroidNumber;
        std::int64_t interval = 1;
        if (run.DynamicRun) {
            if (p.IntervalMinutes <= 0) continue;
            interval = (trip.minute - start) / p.IntervalMinutes + p.ReportIntervalBegin;
        }
        if (interval < 1 || interval > run.IntervalCount) continue;
        if (spread ? (originPosition <= 0 || destinationPosition <= 0) : (originZone <= 0 || destinationZone <= 0)) {
            continue;
        }
        table.Count(static_cast<int>(interval), ClassOfLetter(p, trip.classLetter), originZone,
                    spread ? originPosition : 0, spread ? destinationPosition : 0, destinationZone);
    }
    findings.Report(ctx, in);
    in.Close();

    std::string out;
    std::vector<Destination> sorted;
    for (int t = 1; t <= run.IntervalCount; ++t) {
        for (int c = 1; c <= 10; ++c) {
            for (int z = 1; z <= net.ZoneCount; ++z) {
                if (!spread) {
                    const std::vector<Destination>* list = table.Find(t, c, z, 0);
                    AppendIntLine(out, {t, c, z, list == nullptr ? 0LL : static_cast<long long>(list->size())});
                    if (list == nullptr) continue;
                    for (const Destination& d : *list) AppendIntLine(out, {d.zone, d.trips});
                    continue;
                }
                const std::vector<int> origins = table.Origins(t, c, z);
                AppendIntLine(out, {t, c, z, static_cast<long long>(origins.size())});
                for (const int o : origins) {
                    sorted = *table.Find(t, c, z, o);
                    // Equal destination positions keep their first-occurrence order.
                    std::stable_sort(sorted.begin(), sorted.end(),
                                     [](const Destination& l, const Destination& r) { return l.position < r.position; });
                    AppendIntLine(out, {o, static_cast<long long>(sorted.size())});
                    for (const Destination& d : sorted) AppendIntLine(out, {d.position, d.zone, d.trips});
                }
            }
        }
    }
    TextOutput file;
    file.Text(out);
    file.WriteTo(ctx.outputs, TempFolder(ctx) + "BigMicroODTable.txt");
}

}  // namespace

void ReadMicroTrips(Context& ctx) { ReadMicroTripFile(ctx, false); }

void ReadMicroTripsSpread(Context& ctx) { ReadMicroTripFile(ctx, true); }

}  // namespace kez
