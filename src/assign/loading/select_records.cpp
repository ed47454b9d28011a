// Select zones, the select-link pair matrix, and the release of the pass's
// intersection approaches.
#include <algorithm>
#include <map>

#include "assign/assign_services.h"
#include "assign/loading/loading_state.h"
#include "assign/turning_movements.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/work_file_fields.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::string IntervalName(const Context& ctx, const std::string& stem, const std::string& ext) {
    // In a dynamic run, interval 3 gives "Select3.txt"; otherwise the name is "Select.txt".
    return stem + (ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string()) + ext;
}

struct SelectRecord {
    // Place k of a listed link in direction 0 gives position k; direction 1 gives n + k.
    int position = 0;  // 1..2n
    int origin = 0, destination = 0, interval = 0, vehicleClass = 0;
    double trips = 0;
};

// Groups are formed only from consecutive lines, so one group's lines must follow each other in
// the file.
bool SameGroup(const SelectRecord& a, const SelectRecord& b) {
    return a.origin == b.origin && a.destination == b.destination && a.interval == b.interval &&
           a.vehicleClass == b.vehicleClass;
}

// For each group, the group's trips are added to every pair of distinct positions it crossed.
// Every pair is then written to the SelMatrix file of the interval.
void MatrixOf(Context& ctx) {
    const std::string path = ReportsFolder(ctx) + IntervalName(ctx, "Select", ".txt");
    WorkFileLines file(ctx);
    if (!file.Open(path, true)) return;
    // The head: the listed links, then "   32001000".
    std::vector<int> listed;
    std::map<int, int> positionOf;
    FieldLine line;
    for (;;) {
        int link = 0;
        if (!file.Next(line) || !line.Int(link)) {
            file.Fail();
            return;
        }
        // The end mark ends the head.
        if (link == 32001000) break;
        // A link outside 1..LinkCount, or a link listed twice, fails the file.
        if (link < 1 || link > ctx.model.network.LinkCount || positionOf.count(link) != 0) {
            file.Fail();
            return;
        }
        listed.push_back(link);
        positionOf[link] = static_cast<int>(listed.size());
    }
    const int n = static_cast<int>(listed.size());
    // With no listed links, no matrix file is written.
    if (n == 0) return;
    // A side of 2n + 1 lets positions 1..2n index the cells directly; only cells with p < q are
    // used.
    const auto size = At(2 * n + 1);
    std::vector<double> cells(size * size, 0.0);
    std::vector<SelectRecord> group;
    auto close = [&] {
        if (group.empty()) return;
        // The group's trips are those of its first line. Positions 2, 5 and 7 add them to cells
        // (2,5), (2,7) and (5,7).
        const double trips = group.front().trips;
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                const int p = std::min(group[i].position, group[j].position);
                const int q = std::max(group[i].position, group[j].position);
                if (p != q) cells[At(p) * size + At(q)] += trips;
            }
        }
        group.clear();
    };
    while (file.Next(line)) {
        int link = 0, direction = 0, later = 0, slice = 0;
        SelectRecord r;
        if (!line.Int(link) || !line.Int(direction) || !line.Int(r.origin) || !line.Int(r.destination) ||
            !line.Int(later) || !line.Real(r.trips) || !line.Int(slice) || !line.Int(r.interval) ||
            !line.Int(r.vehicleClass) || positionOf.count(link) == 0 || direction < 0 || direction > 1) {
            file.Fail();
            return;
        }
        // For example, with n = 3, the link at place 2 in direction 1 gives position 5.
        r.position = positionOf[link] + (direction == 1 ? n : 0);
        if (!group.empty() && !SameGroup(group.front(), r)) close();
        group.push_back(r);
    }
    // The last group has no following line to close it.
    close();
    std::string out;
    // Zero cells are written too, giving 2n(2n-1)/2 lines; n = 2 gives 6.
    for (int p = 1; p <= 2 * n; ++p) {
        for (int q = p + 1; q <= 2 * n; ++q) {
            // (p - 1) % n maps both directions back to the listed link; the flag that follows is 1
            // for direction 1.
            AppendIntWidth(out, listed[At((p - 1) % n)], 6);
            AppendIntWidth(out, p > n ? 1 : 0, 2);
            AppendIntWidth(out, listed[At((q - 1) % n)], 6);
            AppendIntWidth(out, q > n ? 1 : 0, 2);
            out += ' ';
            AppendReal16(out, cells[At(p) * size + At(q)]);
            out += "\r\n";
        }
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, ReportsFolder(ctx) + IntervalName(ctx, "SelMatrix", ".txt"));
}

}  // namespace

void ReadSelectZones(Context& ctx) {
    ModelState& m = ctx.model;
    const int zones = m.network.ZoneCount;
    // The marks are indexed by zone 1..ZoneCount and cleared even when select zones are off.
    m.ZoneSelected.assign(At(std::max(zones, 0) + 1), false);
    ctx.run.SelectZonesPresent = false;
    // The marks serve only select-zone volumes, which SelectZones 'N' does not keep.
    if (ctx.params.SelectZones != 'Y') return;
    const std::string path = ctx.files.Resolve(ReportsFolder(ctx), "NodeLabl.txt");
    TextReader in;
    if (!in.Open(path)) {
        ShowFatalError(ctx, LoadMessage(ctx, 3), path, 0);  // "Cannot find "
        return;
    }
    std::string line;
    bool any = false;
    // Line z of the file marks zone z. A file shorter than the zone count leaves the remaining
    // zones unmarked, and extra lines are ignored.
    for (int z = 1; z <= zones && in.ReadLine(line); ++z) {
        // Only the first 32 characters are searched for "<s>" or "<S>".
        const std::string_view head = std::string_view(line).substr(0, 32);
        const bool selected = head.find("<s>") != std::string_view::npos || head.find("<S>") != std::string_view::npos;
        m.ZoneSelected[At(z)] = selected;
        any = any || selected;
    }
    ctx.run.SelectZonesPresent = any;
}

void WriteSelectLinkMatrix(Context& ctx) {
    // With zone spreading, no matrix is written.
    if (ctx.Stopped() || ctx.params.ZoneSpread == 'Y') return;
    GuardStep(ctx, [&] { MatrixOf(ctx); });
}

void FreeLefts(Context& ctx) {
    // KeepApproaches must run before the records are released below.
    KeepApproaches(ctx);
    // Swapping with an empty array frees the capacity, not just the contents.
    LeftsArray().swap(ctx.model.NodeApproaches);
    ctx.loading->ApproachSlot.clear();
    ctx.loading->ApproachSlots = 0;
}

}  // namespace kez
