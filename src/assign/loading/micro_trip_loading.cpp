// The micro trips of the interval in hand, read from "BigMicroODTable.txt" for the
// loading workers: per class and origin zone one list of destination zones (plain
// layout), or with zone spreading one list per origin loading node of destination
// loading nodes and zones.
#include "assign/assign_services.h"
#include "model/context.h"
#include "model/project_paths.h"
#include "model/tables/work_file_fields.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// One entry's first line: interval, class, origin zone and its count of records
// (plain) or of loading-node lists (spread). False on a damaged line.
bool ReadEntryHead(WorkFileLines& file, int zones, int& interval, int& c, int& origin, int& count) {
    FieldLine line;
    return file.Next(line) && line.Int(interval) && line.Int(c) && line.Int(origin) && line.Int(count) && c >= 1 &&
           c <= 10 && origin >= 1 && origin <= zones && count >= 0;
}

// One interval block of the plain layout; the entries of interval `keep` are stored.
// False (the run stopped naming the file) on a damaged entry.
bool ReadBlock(Context& ctx, WorkFileLines& file, int keep) {
    ModelState& m = ctx.model;
    const int zones = m.network.ZoneCount;
    FieldLine line;
    for (int entry = 0; entry < 10 * zones; ++entry) {
        int interval = 0, c = 0, origin = 0, count = 0;
        if (!ReadEntryHead(file, zones, interval, c, origin, count)) return file.Fail();
        const bool kept = interval == keep;
        if (kept) m.MicroTripCounts[At(c)][At(origin)] = count;
        for (int i = 0; i < count; ++i) {
            int destination = 0, trips = 0;
            if (!file.Next(line) || !line.Int(destination) || !line.Int(trips) || destination < 1 ||
                destination > zones || trips < 0) {
                return file.Fail();
            }
            // Counts are kept whole, however large.
            if (kept) m.MicroTripLists[At(c)][At(origin)].Items.push_back({0, destination, static_cast<double>(trips)});
        }
    }
    return true;
}

// One interval block of the spread layout. Loading-node positions are 1-based places
// in the zone's list of loading nodes (0: none; the loader checks the upper end
// against "ZoneSplit.tmp").
bool ReadBlockSpread(Context& ctx, WorkFileLines& file, int keep) {
    ModelState& m = ctx.model;
    const int zones = m.network.ZoneCount;
    FieldLine line;
    for (int entry = 0; entry < 10 * zones; ++entry) {
        int interval = 0, c = 0, origin = 0, lists = 0;
        if (!ReadEntryHead(file, zones, interval, c, origin, lists)) return file.Fail();
        const bool kept = interval == keep;
        if (kept) {
            m.MicroTripCounts[At(c)][At(origin)] = lists;
            m.MicroTripSubLists[At(c)][At(origin)].assign(At(lists), TTripList());
        }
        for (int i = 0; i < lists; ++i) {
            int node = 0, count = 0;
            if (!file.Next(line) || !line.Int(node) || !line.Int(count) || node < 0 || count < 0) return file.Fail();
            TTripList* list = kept ? &m.MicroTripSubLists[At(c)][At(origin)][At(i)] : nullptr;
            if (list != nullptr) list->OriginNode = node;
            for (int r = 0; r < count; ++r) {
                int position = 0, destination = 0, trips = 0;
                if (!file.Next(line) || !line.Int(position) || !line.Int(destination) || !line.Int(trips) ||
                    position < 0 || destination < 1 || destination > zones || trips < 0) {
                    return file.Fail();
                }
                if (list != nullptr) list->Items.push_back({position, destination, static_cast<double>(trips)});
            }
        }
    }
    return true;
}

void Load(Context& ctx, bool spread) {
    ModelState& m = ctx.model;
    const auto zones = At(std::max(m.network.ZoneCount, 0) + 1);
    m.MicroTripCounts.assign(11, std::vector<int>(zones, 0));
    if (spread) {
        m.MicroTripSubLists.assign(11, std::vector<TListArray>(zones));
    } else {
        m.MicroTripLists.assign(11, TListArray(zones));
    }
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "BigMicroODTable.txt", true)) return;
    // The file is read from its start; blocks after the interval in hand are not read.
    const int keep = ctx.run.DynamicRun ? ctx.run.CurrentInterval : 1;
    for (int block = 1; block <= keep; ++block) {
        if (!(spread ? ReadBlockSpread(ctx, file, keep) : ReadBlock(ctx, file, keep))) return;
    }
}

}  // namespace

void LoadMicroTrips(Context& ctx) {
    FreeMicroTrips(ctx);
    Load(ctx, false);
}

void FreeMicroTrips(Context& ctx) {
    std::vector<TListArray>().swap(ctx.model.MicroTripLists);
    std::vector<std::vector<int>>().swap(ctx.model.MicroTripCounts);
}

void LoadMicroTripsSpread(Context& ctx) {
    FreeMicroTripsSpread(ctx);
    Load(ctx, true);
}

void FreeMicroTripsSpread(Context& ctx) {
    std::vector<std::vector<TListArray>>().swap(ctx.model.MicroTripSubLists);
    std::vector<std::vector<int>>().swap(ctx.model.MicroTripCounts);
}

}  // namespace kez
