// Averaging of the loading's text side files between passes: the turning-movement
// files, the volume lists of classes, select links and select zones, and the
// zone-spread volumes. Each blends the work copy of the earlier passes with the
// pass's new file and gives the result the new file's name.
#include "assign/averaging/side_file_averaging.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assign/averaging/averaging.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_copy.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/od_rows.h"
#include "model/tables/work_file_fields.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::size_t kKeyWidth = 14;
constexpr std::size_t kMostMovements = 10000;

// The lines of a text file (without line ends), false when it cannot be read.
bool ReadLines(Context& ctx, const std::string& path, std::vector<std::string>& lines) {
    TextReader file;
    if (!file.Open(ctx.files.Resolve(path))) return false;
    std::string line;
    while (file.ReadLine(line)) lines.push_back(line);
    return true;
}

// Write `text` to `path`, then delete `remove` and give `path` the name `target`.
bool ReplaceWith(Context& ctx, const std::string& path, const std::string& text, const std::string& remove,
                 const std::string& target) {
    BufferedOutput out;
    const bool written = out.Create(ctx.outputs, ctx.files.Resolve(path)) && (out.Write(text), out.Close());
    const int error = errno;
    if (!written) {
        out.Discard();
        ShowFatalError(ctx, "Cannot write file!", NotWritten(path, error), 0);
        return false;
    }
    ctx.outputs.Remove(ctx.files.Resolve(remove));
    // The new file takes the target's name in one step (through a symbolic link,
    // the file it leads to).
    if (!ctx.outputs.Rename(ctx.files.Resolve(path), target)) {
        ShowFatalError(ctx, LoadMessage(ctx, 3), path, 0);  // "Cannot find "
        return false;
    }
    return true;
}

// "Cannot find " the pass's own list: the loading of the pass writes it.
void CannotFind(Context& ctx, const std::string& path) {
    ShowFatalError(ctx, LoadMessage(ctx, 3) + path,
                   FileDetail(path, 0, "not found: the loading of this pass writes it, and the averaging reads it"), 0);
}

}  // namespace

std::string SideListName(const Context& ctx, const std::string& stem, int interval) {
    return ReportsPath(ctx, ctx.run.DynamicRun ? stem + std::to_string(interval) + ".txt" : stem + ".txt");
}

void AverageValueFile(Context& ctx, const std::string& work, const std::string& fresh, int interval, double w) {
    if (ctx.Stopped()) return;
    const std::string workPath = SideListName(ctx, work, interval);
    const std::string freshPath = SideListName(ctx, fresh, interval);
    WorkFileLines oldLines(ctx), newLines(ctx);
    if (!oldLines.Open(workPath, true) || !newLines.Open(freshPath, true)) return;
    std::string out;
    FieldLine a, b;
    // Lines are paired by position until the work file ends.
    while (oldLines.Next(a)) {
        if (!newLines.Next(b)) {
            newLines.Fail();
            return;
        }
        int item = 0, newItem = 0;
        double old1 = 0, old2 = 0, new1 = 0, new2 = 0;
        if (!a.Int(item) || !a.Real(old1) || !a.Real(old2)) {
            oldLines.Fail();
            return;
        }
        if (!b.Int(newItem) || !b.Real(new1) || !b.Real(new2)) {
            newLines.Fail();
            return;
        }
        AppendIntWidth(out, newItem, 6);
        out += FormatFixed(Blend(old1, new1, w), 12, 1);
        out += FormatFixed(Blend(old2, new2, w), 12, 1);
        out += "\r\n";
    }
    ReplaceWith(ctx, ReportsPath(ctx, "WorkWorkSelZones.txt"), out, workPath, freshPath);
}

void AverageTurnMovements(Context& ctx, const std::string& letter, int interval, double w) {
    if (ctx.Stopped()) return;
    const std::string workPath = SideListName(ctx, "WorkMove" + letter, interval);
    const std::string freshPath = SideListName(ctx, "TurnMove" + letter, interval);
    std::vector<std::string> work, fresh;
    // Message 12 "Cannot find WORKMOVE.TXT; TURNMOVE.TXT not updated!", naming the file.
    if (!ReadLines(ctx, workPath, work)) {
        ShowFatalError(ctx, LoadMessage(ctx, 12), FileDetail(workPath, 0, "not found"), 0);
        return;
    }
    struct Held {
        std::string key;
        double volume = 0;
        bool matched = false;
    };
    std::vector<Held> held;
    // Movements by key, each key's in work-file order; `next` is the first unmatched.
    struct Chain {
        std::vector<std::size_t> items;
        std::size_t next = 0;
    };
    std::unordered_map<std::string, Chain> byKey;
    // The stop names the file and the line at fault.
    auto fail = [&](std::uint16_t message, const std::string& path, std::size_t line, const std::string& what) {
        ctx.outputs.Remove(ctx.files.Resolve(workPath));
        ShowFatalError(ctx, LoadMessage(ctx, message), FileDetail(path, static_cast<std::int64_t>(line), what), 0);
    };
    for (std::size_t k = 0; k < work.size(); ++k) {
        const std::string& line = work[k];
        if (line.empty()) continue;
        const std::string key = line.substr(0, kKeyWidth);
        double volume = 0;
        // 13 "Incompatible formats; ...", 15 "Missing movements; ...", 14 "Too many movements; ..."
        if (key.size() < kKeyWidth || key.find_first_not_of(' ') == std::string::npos) {
            return fail(13, workPath, k + 1, "no movement in its first 14 characters");
        }
        if (key == " 999999 999999") return fail(15, workPath, k + 1, "movements missing");
        if (held.size() >= kMostMovements) {
            return fail(14, workPath, k + 1, "more than " + std::to_string(kMostMovements) + " movements");
        }
        if (!ConvertValueLine(std::string_view(line).substr(kKeyWidth), volume)) volume = 0;
        byKey[key].items.push_back(held.size());
        held.push_back({key, volume, false});
    }
    if (!ReadLines(ctx, freshPath, fresh)) {
        CannotFind(ctx, freshPath);
        return;
    }
    std::string out;
    auto write = [&](const std::string& key, double volume) {
        out += key;
        out += FormatFixed(volume, 10, 1);
        out += "\r\n";
    };
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        const std::string& line = fresh[k];
        if (line.empty()) continue;
        const std::string key = line.substr(0, std::min(line.size(), kKeyWidth));
        if (key == " 999999 889999" || key == "Warning:      ") return fail(15, freshPath, k + 1, "movements missing");
        double v = 0;
        if (line.size() > kKeyWidth && !ConvertValueLine(std::string_view(line).substr(kKeyWidth), v)) v = 0;
        const auto found = byKey.find(key);
        if (found != byKey.end() && found->second.next < found->second.items.size()) {
            Held& h = held[found->second.items[found->second.next++]];
            h.matched = true;
            write(key, Blend(h.volume, v, w));
        } else {
            write(key, w * v);
        }
    }
    for (const Held& h : held) {
        if (!h.matched) write(h.key, h.volume - w * h.volume);
    }
    ReplaceWith(ctx, workPath, out, freshPath, freshPath);
}

void AverageSpreadVolumes(Context& ctx, int interval, double w) {
    if (ctx.Stopped()) return;
    const std::string workPath = SideListName(ctx, "WorkSprd", interval);
    const std::string freshPath = SideListName(ctx, "SprdVols", interval);
    WorkFileLines oldLines(ctx), newLines(ctx);
    if (!oldLines.Open(workPath, true) || !newLines.Open(freshPath, true)) return;
    std::string out;
    FieldLine a, b;
    while (oldLines.Next(a)) {
        if (!newLines.Next(b)) {
            newLines.Fail();
            return;
        }
        int node = 0, newNode = 0;
        double old[3] = {}, now[3] = {};
        if (!a.Int(node) || !a.Real(old[0]) || !a.Real(old[1]) || !a.Real(old[2])) {
            oldLines.Fail();
            return;
        }
        if (!b.Int(newNode) || !b.Real(now[0]) || !b.Real(now[1]) || !b.Real(now[2])) {
            newLines.Fail();
            return;
        }
        AppendInt(out, newNode);
        for (int k = 0; k < 3; ++k) {
            out += '\t';
            AppendLongReal(out, Blend(old[k], now[k], w));
        }
        out += "\r\n";
    }
    ReplaceWith(ctx, SideListName(ctx, "WorkSprdx", interval), out, workPath, freshPath);
}

}  // namespace kez

namespace kez {

namespace {

std::string TableFileName(const Context& ctx, const std::string& stem, const std::string& ext, int interval) {
    return ctx.run.DynamicRun && interval > 0 ? stem + std::to_string(interval) + ext : stem + ext;
}

}  // namespace

void AverageTableBin(Context& ctx, int interval, int n, double w) {
    if (ctx.Stopped()) return;
    const std::string table = ReportsPath(ctx, TableFileName(ctx, "Table", ".bin", interval));
    const std::string work = TemporaryPath(ctx, TableFileName(ctx, "WorkTrip", ".tmp", interval));
    const std::string trips = TemporaryPath(ctx, TableFileName(ctx, "AutoTrip", ".tmp", interval));
    const int zones = ctx.model.network.ZoneCount;
    if (zones < 1) return;
    const int records = RecordsPerRowFor(zones);
    const bool first = n <= 1;
    GuardStep(ctx, [&] {
        ODRowFile averaged, fresh, old;
        fresh.OpenReadOnly(ctx.files.Resolve(trips));
        // The first averaging starts the table from the first pass's trips; later
        // ones update it in place.
        if (first) {
            old.OpenReadOnly(ctx.files.Resolve(work));
            averaged.Create(ctx.outputs, ctx.files.Resolve(table));
        } else {
            averaged.Open(ctx.outputs, ctx.files.Resolve(table));
        }
        ODRowFile& source = first ? old : averaged;
        std::vector<double> before(static_cast<std::size_t>(zones) + 1), now(static_cast<std::size_t>(zones) + 1);
        // Every row of one averaging, a stop or not: the rows are updated in place,
        // and a table left between two averagings would hold rows of both. A
        // stop is honoured once the table is whole (one table is quickly done).
        for (int i = 1; i <= zones; ++i) {
            source.ReadRow(before, i, records, zones);
            fresh.ReadRow(now, i, records, zones);
            for (std::size_t j = 1; j < before.size(); ++j) before[j] = Blend(before[j], now[j], w);
            averaged.WriteRow(before, i, records, zones);
            if ((i & 255) == 0) ctx.host.ProcessPendingMessages();
        }
    });
    if (ctx.Stopped() || ctx.params.Intermediate != 'N') return;
    if (first) DeleteAtRunEnd(ctx, work);
    DeleteAtRunEnd(ctx, trips);
}

}  // namespace kez
