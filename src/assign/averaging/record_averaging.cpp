// Averaging of the select-link and ground-count records and of the select-link pair
// matrix. At a later pass a record file holds the averaged state (later pass 0)
// followed by the pass's own records (later pass 1); the averaging merges the two
// into one averaged state again.
#include "assign/averaging/record_averaging.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "assign/loading/record_spill.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/tables/work_file_fields.h"

namespace kez {

namespace {

constexpr int kHeadEnd = 32001000;
constexpr std::uint16_t kAveragingGroundRecords = 622;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::string IntervalFileName(const Context& ctx, const std::string& stem, const std::string& ext, int interval) {
    return ctx.run.DynamicRun && interval > 0 ? stem + std::to_string(interval) + ext : stem + ext;
}

// The head of a record file: the listed links up to "   32001000". A link outside the
// network, listed twice, or a head without its end stops the run naming the file.
struct RecordHead {
    std::vector<int> links;                    // head order
    std::unordered_map<int, int> positionOf;  // link -> 1..links.size()
};

bool ReadHead(Context& ctx, WorkFileLines& file, RecordHead& head) {
    FieldLine line;
    for (;;) {
        int link = 0;
        if (!file.Next(line) || !line.Int(link) || !line.AtEnd()) return file.Fail();
        if (link == kHeadEnd) return true;
        if (link < 1 || link > ctx.model.network.LinkCount || head.positionOf.count(link) != 0) return file.Fail();
        head.links.push_back(link);
        head.positionOf[link] = static_cast<int>(head.links.size());
    }
}

// One record line into `r`, and its link's `position` in the head; false on a
// malformed line or a link the head does not list.
bool ParseRecord(FieldLine& line, const RecordHead& head, RecordLine& r, int& position) {
    if (!(line.Int(r.link) && line.Int(r.direction) && line.Int(r.origin) && line.Int(r.destination) &&
          line.Int(r.later) && line.Real(r.trips) && line.Int(r.slice) && line.Int(r.interval) &&
          line.Int(r.vehicleClass) && line.AtEnd() && (r.direction == 0 || r.direction == 1))) {
        return false;
    }
    const auto found = head.positionOf.find(r.link);
    if (found == head.positionOf.end()) return false;
    position = found->second;
    return true;
}

// Write `text` to the sibling work file, then give it the name `target`: a failed
// write leaves `target` as it was.
void ReplaceFile(Context& ctx, const std::string& target, const std::string& text) {
    const std::string resolved = ctx.files.Resolve(target);
    const std::string folder = resolved.substr(0, resolved.find_last_of('/') + 1);
    const std::string work = folder + "WorkRecords.tmp";
    BufferedOutput out;
    const bool written = out.Create(ctx.outputs, work) && (out.Write(text), out.Close());
    const int error = errno;
    if (!written) {
        out.Discard();
        ShowFatalError(ctx, "Cannot write file!", NotWritten(work, error), 0);
        return;
    }
    if (!ctx.outputs.Rename(work, resolved)) ShowFatalError(ctx, "Cannot write file!", NotWritten(target, errno), 0);
}

// The merge key of a record: its chain (head position, origin, direction) and, within
// the chain, destination, class, slice and interval.
struct RecordKey {
    int position, origin, direction, destination, vehicleClass, slice, interval;
    bool operator==(const RecordKey&) const = default;
};

struct RecordKeyHash {
    std::size_t operator()(const RecordKey& k) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (const int v : {k.position, k.origin, k.direction, k.destination, k.vehicleClass, k.slice, k.interval}) {
            h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return static_cast<std::size_t>(h);
    }
};

struct MergedRecord {
    RecordKey key;
    double trips = 0;
};

}  // namespace

std::string RecordFilePath(const Context& ctx, bool select, int interval) {
    return select ? ReportsPath(ctx, IntervalFileName(ctx, "Select", ".txt", interval))
                  : TemporaryPath(ctx, IntervalFileName(ctx, "Ground", ".tmp", interval));
}

void AverageSelectLinkMatrix(Context& ctx, int interval, double w) {
    if (ctx.Stopped() || ctx.params.ZoneSpread == 'Y') return;
    WorkFileLines records(ctx);
    if (!records.Open(RecordFilePath(ctx, true, interval), true)) return;
    RecordHead head;
    if (!ReadHead(ctx, records, head)) return;
    const int n = static_cast<int>(head.links.size());
    if (n == 0) return;
    const std::size_t size = At(2 * n + 1);
    // [p][q], p < q: the averaged state; [q][p]: this pass's pairs.
    std::vector<double> cells(size * size, 0.0);
    auto cell = [&](int p, int q) -> double& { return cells[At(p) * size + At(q)]; };

    const std::string matrixPath = ReportsPath(ctx, IntervalFileName(ctx, "SelMatrix", ".txt", interval));
    WorkFileLines matrix(ctx);
    if (!matrix.Open(matrixPath, true)) return;
    FieldLine line;
    // Each line is the pair of its position in columns of 6, 2, 6 and 2 (a link of
    // six digits runs into the direction before it), then the value.
    const auto pairText = [&](int p, int q) {
        std::string text;
        AppendIntWidth(text, head.links[At((p - 1) % n)], 6);
        AppendIntWidth(text, p > n ? 1 : 0, 2);
        AppendIntWidth(text, head.links[At((q - 1) % n)], 6);
        AppendIntWidth(text, q > n ? 1 : 0, 2);
        return text;
    };
    for (int p = 1; p <= 2 * n; ++p) {
        for (int q = p + 1; q <= 2 * n; ++q) {
            double value = 0;
            if (!matrix.Next(line) || !line.Text(pairText(p, q)) || !line.Real(value) || !line.AtEnd()) {
                matrix.Fail();
                return;
            }
            cell(p, q) = value;
        }
    }

    // The pass's records: consecutive records of equal origin, destination, interval
    // and class form a group carrying its first record's trips.
    std::vector<std::pair<int, RecordLine>> group;
    auto close = [&] {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                const int p = std::min(group[i].first, group[j].first);
                const int q = std::max(group[i].first, group[j].first);
                if (p != q) cell(q, p) += group.front().second.trips;
            }
        }
        group.clear();
    };
    bool pass = false;
    while (records.Next(line)) {
        RecordLine r;
        int position = 0;
        if (!ParseRecord(line, head, r, position)) {
            records.Fail();
            return;
        }
        pass = pass || r.later > 0;
        if (!pass) continue;
        const RecordLine* first = group.empty() ? nullptr : &group.front().second;
        if (first != nullptr && (first->origin != r.origin || first->destination != r.destination ||
                                 first->interval != r.interval || first->vehicleClass != r.vehicleClass)) {
            close();
        }
        group.emplace_back(position + (r.direction == 1 ? n : 0), r);
    }
    close();

    std::string out;
    for (int p = 1; p <= 2 * n; ++p) {
        for (int q = p + 1; q <= 2 * n; ++q) {
            out += pairText(p, q);
            out += ' ';
            AppendReal16(out, (1 - w) * cell(p, q) + w * cell(q, p));
            out += "\r\n";
        }
    }
    ReplaceFile(ctx, matrixPath, out);
}

void AverageSelectRecords(Context& ctx, bool select, int interval, double w) {
    if (ctx.Stopped()) return;
    if (!select) ShowStatus(ctx, kAveragingGroundRecords);
    const std::string path = RecordFilePath(ctx, select, interval);
    WorkFileLines file(ctx);
    if (!file.Open(path, true)) return;
    RecordHead head;
    if (!ReadHead(ctx, file, head)) return;
    const int zones = std::max(ctx.model.network.ZoneCount, ctx.model.network.NetworkZoneCount);

    std::vector<MergedRecord> merged;
    std::unordered_map<RecordKey, std::size_t, RecordKeyHash> index;
    FieldLine line;
    std::size_t count = 0;
    while (file.Next(line)) {
        RecordLine r;
        int position = 0;
        if (!ParseRecord(line, head, r, position) || r.origin < 1 || r.origin > zones || r.destination < 1 || r.destination > zones ||
            r.vehicleClass < 1 || r.vehicleClass > 10 || r.slice < 0 || r.slice > 255 || r.interval < 0 ||
            r.interval > 255) {
            file.Fail();
            return;
        }
        const RecordKey key{position, r.origin, r.direction, r.destination, r.vehicleClass, r.slice, r.interval};
        const auto [at, added] = index.try_emplace(key, merged.size());
        if (added) merged.push_back({key, 0.0});
        merged[at->second].trips += (r.later != 0 ? w : 1 - w) * r.trips;
        if (++count % 1000 == 0) {
            ctx.host.ProcessPendingMessages();
            if (ctx.Stopped()) return;
        }
    }

    // Origin-major; within an origin by head position and direction; within a chain in
    // the order the records were first met (the sort is stable).
    std::vector<std::size_t> order(merged.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RecordKey& x = merged[a].key;
        const RecordKey& y = merged[b].key;
        if (x.origin != y.origin) return x.origin < y.origin;
        if (x.position != y.position) return x.position < y.position;
        return x.direction < y.direction;
    });

    std::string out;
    AppendRecordHead(out, head.links);
    for (const std::size_t i : order) {
        const RecordKey& k = merged[i].key;
        RecordLine r;
        r.link = head.links[At(k.position - 1)];
        r.direction = k.direction;
        r.origin = k.origin;
        r.destination = k.destination;
        r.later = 0;
        r.trips = merged[i].trips;
        r.slice = k.slice;
        r.interval = k.interval;
        r.vehicleClass = k.vehicleClass;
        AppendRecordLine(out, r, select);
    }
    ReplaceFile(ctx, path, out);
}

}  // namespace kez
