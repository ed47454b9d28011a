// The micro trips of the interval in hand, read from "BigMicroODTable.txt" for the
// loading workers (the plain layout: one list of destinations per class and origin).
#include "assign/assign_services.h"
#include "model/context.h"
#include "model/work_file_fields.h"
#include "run/project_paths.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// One interval block; the entries of `keep` are stored. False (the run stopped
// naming the file) on a damaged entry.
bool ReadBlock(Context& ctx, WorkFileLines& file, int keep) {
    ModelState& m = ctx.model;
    const int zones = m.network.ZoneCount;
    FieldLine line;
    for (int entry = 0; entry < 10 * zones; ++entry) {
        int interval = 0, c = 0, origin = 0, count = 0;
        if (!file.Next(line) || !line.Int(interval) || !line.Int(c) || !line.Int(origin) || !line.Int(count) ||
            c < 1 || c > 10 || origin < 1 || origin > zones || count < 0) {
            return file.Fail();
        }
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

}  // namespace

void LoadMicroTrips(Context& ctx) {
    FreeMicroTrips(ctx);
    ModelState& m = ctx.model;
    const auto zones = At(std::max(m.network.ZoneCount, 0) + 1);
    m.MicroTripCounts.assign(11, std::vector<int>(zones, 0));
    m.MicroTripLists.assign(11, TListArray(zones));
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "BigMicroODTable.txt", true)) return;
    const int keep = ctx.run.DynamicRun ? ctx.run.CurrentInterval : 1;
    for (int block = 1; block <= keep; ++block) {
        if (!ReadBlock(ctx, file, keep)) return;
    }
}

void FreeMicroTrips(Context& ctx) {
    std::vector<TListArray>().swap(ctx.model.MicroTripLists);
    std::vector<std::vector<int>>().swap(ctx.model.MicroTripCounts);
}

}  // namespace kez
