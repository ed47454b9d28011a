// Intersection approaches, base volumes and the movement files of the loading.
#include "assign/turning_movements.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <string>
#include <vector>

#include "assign/loading/loading_state.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/work_file_fields.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"
#include "platform/line_scan.h"

namespace kez {

namespace {

constexpr int kMostApproaches = 12;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::string Numbered(const Context& ctx, const std::string& stem, int interval, const std::string& ext) {
    return stem + (ctx.run.DynamicRun ? std::to_string(interval) : std::string()) + ext;
}

// The approach of `link` among the first `count` approaches of `app`, 0 when none.
int FindIn(const std::vector<ApproachRecord>& app, int count, int link) {
    const int wanted = std::abs(link);
    for (int a = 1; a <= count && At(a) < app.size(); ++a) {
        if (std::abs(app[At(a)].ApproachList) == wanted) return a;
    }
    return 0;
}

// The approaches of one node while "Turns.tmp" is read.
struct Scratch {
    int node = 0;
    int count = 0;
    std::vector<ApproachRecord> app = std::vector<ApproachRecord>(kMostApproaches + 1);
};

// The node's record, its volumes zero for every interval.
LeftPointer RecordOf(const Scratch& s, int intervals) {
    auto record = std::make_unique<LeftRecord>();
    record->ApproachCount = s.count;
    record->App.resize(At(s.count + 1));
    for (int a = 1; a <= s.count; ++a) {
        ApproachRecord& r = record->App[At(a)];
        r = s.app[At(a)];
        r.Left.assign(At(intervals), 0.0);
        r.RightTurn.assign(At(intervals), 0.0);
        r.Through.assign(At(intervals), 0.0);
        r.TotalBase = 0;
    }
    return record;
}

// The record takes the next approach slots.
void Place(Context& ctx, int node, LeftPointer record) {
    LoadingState& loading = *ctx.loading;
    loading.ApproachSlot[At(node)] = loading.ApproachSlots;
    loading.ApproachSlots += record->ApproachCount;
    ctx.model.NodeApproaches[At(node)] = std::move(record);
}

void Store(Context& ctx, const Scratch& s) { Place(ctx, s.node, RecordOf(s, ctx.run.IntervalCount)); }

// Adds the link among the scratch approaches; 0 when there are 12 already.
int AddIn(Scratch& s, int link) {
    if (const int a = FindIn(s.app, s.count, link)) return a;
    if (s.count == kMostApproaches) return 0;
    ++s.count;
    s.app[At(s.count)] = ApproachRecord{};
    s.app[At(s.count)].ApproachList = link;
    return s.count;
}

// The same; past 12 the run stops naming the node.
int AddApproach(Context& ctx, Scratch& s, int link) {
    const int a = AddIn(s, link);
    if (a == 0) ShowNetworkFatalErrorById(ctx, 32, 10, s.node);  // "Too many intersection approaches!", "Node is"
    return a;
}

// One movement line of "Turns.tmp"; false when a field is missing or out of range.
struct Movement {
    int node = 0, from = 0, to = 0, kind = 0, through = 0, aEnd = 0;
    bool Read(FieldLine& line, const NetworkState& net) {
        return line.Int(node) && line.Int(from) && line.Int(to) && line.Int(kind) && line.Int(through) &&
               line.Int(aEnd) && node >= 1 && node <= net.NodeCount && from != 0 && to != 0 &&
               std::abs(from) <= net.LinkCount && std::abs(to) <= net.LinkCount;
    }
    // Into the scratch approaches of its node (which it adds); false past 12 approaches.
    template <class Add>
    bool AddTo(Scratch& s, Add add) const {
        const int a = add(s, from);
        if (a == 0) return false;
        const int b = add(s, to);
        if (b == 0) return false;
        ApproachRecord& r = s.app[At(a)];
        r.ThroughCode = through;
        r.AtoB = aEnd;
        if (const int code = KindCrossingCode(kind)) r.ApproachCross[At(b)] = static_cast<std::uint8_t>(code);
        return true;
    }
};

// Adds v to the volume the crossing code feeds, in the interval's element.
void AddByCode(ApproachRecord& r, int code, int interval, double v) {
    const int kind = CrossingVolume(code);
    std::vector<double>* target = kind == 0 ? &r.Left : kind == 1 ? &r.RightTurn : kind == 2 ? &r.Through : nullptr;
    if (target != nullptr && interval >= 1 && At(interval) <= target->size()) (*target)[At(interval - 1)] += v;
}

}  // namespace

int CrossingVolume(int code) {
    switch (code) {
        case 1:
        case 3:
            return 2;
        case 2:
        case 8:
            return 0;
        case 4:
            return 1;
        default:
            return -1;
    }
}

int KindCrossingCode(int kind) {
    switch (kind) {
        case 0: return 8;
        case 1: return 3;
        case 2: return 2;
        case 3: return 1;
        case 4: return 4;
        case 5: return 6;
        case 8: return 7;
        default: return 0;
    }
}

namespace {

// No node has its approaches, and no approach slot is taken.
void ClearApproaches(Context& ctx) {
    LeftsArray& nodes = ctx.model.NodeApproaches;
    nodes.clear();
    nodes.resize(At(std::max(ctx.model.network.NodeCount, 0) + 1));
    LoadingState& loading = *ctx.loading;
    loading.ApproachSlot.assign(nodes.size(), -1);
    loading.ApproachSlots = 0;
}

// The reading in order: on a damaged file the run stops naming the line (or, past
// 12 approaches, the node), the nodes before it read.
void ReadTurnsInOrder(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    ClearApproaches(ctx);
    const LeftsArray& nodes = ctx.model.NodeApproaches;
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "Turns.tmp", true)) return;
    Scratch s;
    FieldLine line;
    const auto add = [&ctx](Scratch& scratch, int link) { return AddApproach(ctx, scratch, link); };
    while (file.Next(line)) {
        Movement m;
        if (!m.Read(line, net)) {
            file.Fail();
            return;
        }
        if (m.node != s.node) {
            if (s.node != 0) {
                if (nodes[At(m.node)] != nullptr) {
                    // The movements of a node come together; a node met again is a damaged file.
                    file.Fail();
                    return;
                }
                Store(ctx, s);
            }
            s.node = m.node;
            s.count = 0;
        }
        if (!m.AddTo(s, add)) return;
    }
    if (s.node != 0) Store(ctx, s);
}

// The first int of the line, 0 when it has none.
int LeadingInt(std::string_view text) {
    FieldLine line(text);
    int v = 0;
    return line.Int(v) ? v : 0;
}

// Where the stretch after byte `pos` begins: at the start of a line, and not
// within the movements of a node (a stretch holds all of each node's lines).
std::size_t StretchStart(std::string_view text, std::size_t pos) {
    const std::size_t feed = text.find('\n', pos);
    if (feed == std::string_view::npos) return text.size();
    std::size_t start = feed + 1;
    int first = 0;
    for (std::size_t at = start; at < text.size();) {
        std::int64_t ignored = 0;
        const std::size_t lineStart = at;
        const std::string_view taken = TakeLine(text, at, ignored);
        if (FieldLine(taken).AtEnd()) continue;
        const int node = LeadingInt(taken);
        if (first == 0) first = node;
        if (node != first || node == 0) return lineStart;
    }
    return text.size();
}

// The nodes whose movements are in [begin, end) of the text, in text order;
// false where the reading in order stops the run.
bool ReadStretch(std::string_view text, std::size_t begin, std::size_t end, const NetworkState& net, int intervals,
                 std::vector<std::pair<int, LeftPointer>>& out) {
    Scratch s;
    for (std::size_t at = begin; at < end;) {
        std::int64_t ignored = 0;
        FieldLine line(TakeLine(text, at, ignored));
        if (line.AtEnd()) continue;
        Movement m;
        if (!m.Read(line, net)) return false;
        if (m.node != s.node) {
            if (s.node != 0) out.emplace_back(s.node, RecordOf(s, intervals));
            s.node = m.node;
            s.count = 0;
        }
        if (!m.AddTo(s, AddIn)) return false;
    }
    if (s.node != 0) out.emplace_back(s.node, RecordOf(s, intervals));
    return true;
}

// The records kept from the last reading when `text` is the text they were read
// from for the same network: they take their nodes and slots back, their volumes
// zero for the run's intervals as a reading leaves them. Otherwise the kept records go.
bool TakeKeptApproaches(Context& ctx, std::string_view text) {
    const NetworkState& net = ctx.model.network;
    LoadingState& loading = *ctx.loading;
    KeptApproaches& kept = *ctx.run.handOvers.approaches;
    const int intervals = ctx.run.IntervalCount;
    if (kept.records.empty() || kept.nodes != net.NodeCount || kept.links != net.LinkCount || kept.text != text) {
        LeftsArray().swap(kept.records);
        std::vector<int>().swap(kept.slots);
        return false;
    }
    ctx.model.NodeApproaches = std::move(kept.records);
    kept.records.clear();
    loading.ApproachSlot = std::move(kept.slots);
    kept.slots.clear();
    loading.ApproachSlots = kept.slotCount;
    for (const LeftPointer& record : ctx.model.NodeApproaches) {
        if (record == nullptr) continue;
        for (int a = 1; a <= record->ApproachCount; ++a) {
            ApproachRecord& r = record->App[At(a)];
            r.Left.assign(At(intervals), 0.0);
            r.RightTurn.assign(At(intervals), 0.0);
            r.Through.assign(At(intervals), 0.0);
            r.TotalBase = 0;
        }
    }
    return true;
}

// Bytes of "Turns.tmp" a worker reads at least.
constexpr std::size_t kLeastTurnBytes = 16384;

}  // namespace

// The workers read stretches of the file, each holding whole nodes, and the
// nodes take their slots in file order. A damaged file is read again in order,
// so that the run stops where, and with what, the reading in order stops.
void ReadTurns(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    KeptApproaches& kept = *ctx.run.handOvers.approaches;
    kept.current = false;
    ClearApproaches(ctx);
    const LeftsArray& nodes = ctx.model.NodeApproaches;
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "Turns.tmp", true)) return;
    const std::string_view text = file.Text();
    if (TakeKeptApproaches(ctx, text)) {
        kept.current = true;
        return;
    }
    const WorkRanges ranges(text.size(), NetworkWorkerCount(ctx), kLeastTurnBytes);

    std::vector<std::size_t> starts(At(ranges.Count() + 1), text.size());
    starts[0] = 0;
    for (int k = 1; k < ranges.Count(); ++k) {
        starts[At(k)] = std::max(StretchStart(text, ranges.First(k)), starts[At(k - 1)]);
    }
    std::vector<std::vector<std::pair<int, LeftPointer>>> read(At(ranges.Count()));
    std::vector<char> whole(At(ranges.Count()), 0);
    const int intervals = ctx.run.IntervalCount;
    const bool finished = RunRanges(ctx, ranges.Count(), [&](int k) {
        whole[At(k)] = ReadStretch(text, starts[At(k)], starts[At(k + 1)], net, intervals, read[At(k)]) ? 1 : 0;
    });
    if (!finished) return;
    bool sound = std::find(whole.begin(), whole.end(), 0) == whole.end();
    for (auto& stretch : read) {
        for (auto& [node, record] : stretch) {
            // The movements of a node come together; a node met again is a damaged file.
            if (!sound || nodes[At(node)] != nullptr) {
                sound = false;
                break;
            }
            Place(ctx, node, std::move(record));
        }
    }
    if (!sound) {
        ReadTurnsInOrder(ctx);
        return;
    }
    // The text read from the file moves into the kept records; one kept in memory is copied.
    kept.text = file.TakeText();
    kept.nodes = net.NodeCount;
    kept.links = net.LinkCount;
    kept.current = true;
}

void KeepApproaches(Context& ctx) {
    LoadingState& loading = *ctx.loading;
    KeptApproaches& kept = *ctx.run.handOvers.approaches;
    LeftsArray& nodes = ctx.model.NodeApproaches;
    // Kept only while they are still those of the reading: a record exactly where
    // a node has a slot, and as many approaches as slots.
    bool same = kept.current && nodes.size() == loading.ApproachSlot.size();
    long long approaches = 0;
    for (std::size_t n = 0; same && n < nodes.size(); ++n) {
        same = (nodes[n] != nullptr) == (loading.ApproachSlot[n] >= 0);
        if (nodes[n] != nullptr) approaches += nodes[n]->ApproachCount;
    }
    kept.current = false;
    if (!same || approaches != loading.ApproachSlots) return;
    kept.records = std::move(nodes);
    nodes.clear();
    kept.slots = std::move(loading.ApproachSlot);
    loading.ApproachSlot.clear();
    kept.slotCount = loading.ApproachSlots;
}

int FindApproach(const Context& ctx, int link, int node) {
    const LeftsArray& nodes = ctx.model.NodeApproaches;
    if (node < 0 || At(node) >= nodes.size() || nodes[At(node)] == nullptr) return 0;
    const LeftRecord& r = *nodes[At(node)];
    return FindIn(r.App, r.ApproachCount, link);
}

void AddBaseVolumes(Context& ctx) {
    const int interval = ctx.run.CurrentInterval;
    const std::string path = TempFolder(ctx) + Numbered(ctx, "AddBase", interval, ".tmp");
    if (ctx.run.DynamicRun && !ctx.files.Exists(path)) return;
    WorkFileLines file(ctx);
    if (!file.Open(path, true)) return;
    const NetworkState& net = ctx.model.network;
    FieldLine line;
    while (file.Next(line)) {
        int node = 0, n = 0;
        if (!line.Int(node) || node < 1 || node > net.NodeCount || !file.Next(line) || !line.Int(n) || n < 0 ||
            n > net.LinkCount) {
            file.Fail();
            return;
        }
        std::vector<int> links(At(n));
        for (int& l : links) {
            if (!file.Next(line) || !line.Int(l) || std::abs(l) > net.LinkCount) {
                file.Fail();
                return;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (!file.Next(line)) {
                file.Fail();
                return;
            }
            for (int j = 0; j < n; ++j) {
                double v = 0;
                if (!line.Real(v)) {
                    file.Fail();
                    return;
                }
                const int a = FindApproach(ctx, links[At(i)], node);
                const int b = FindApproach(ctx, links[At(j)], node);
                if (a < 1 || b < 1) continue;
                ApproachRecord& r = ctx.model.NodeApproaches[At(node)]->App[At(a)];
                AddByCode(r, r.ApproachCross[At(b)], interval, v);
                r.TotalBase += v;
            }
        }
    }
}

namespace {

// The movement lines of nodes [first, last) for interval i; true when there is one.
bool AppendMovementLines(std::string& out, const LeftsArray& nodes, std::size_t first, std::size_t last, int i) {
    bool written = false;
    for (std::size_t n = std::max<std::size_t>(first, 1); n < last; ++n) {
        const LeftRecord* r = nodes[n].get();
        if (r == nullptr || r->ApproachCount <= 2) continue;
        for (int a = 1; a <= r->ApproachCount; ++a) {
            const ApproachRecord& app = r->App[At(a)];
            // Links X, Y and Z: the first approach into which the approach has a code of the column.
            int x = 0, y = 0, z = 0;
            bool any = false;
            for (int b = 1; b <= kMostApproaches; ++b) {
                const int code = app.ApproachCross[At(b)];
                if (code == 0) continue;
                any = true;
                if (b > r->ApproachCount) continue;
                const int link = r->App[At(b)].ApproachList;
                if (x == 0 && (code == 1 || code == 6)) x = link;
                if (y == 0 && (code == 4 || code == 7)) y = link;
                if (z == 0 && (code == 2 || code == 3)) z = link;
            }
            if (!any) continue;
            for (const long long v : {static_cast<long long>(n), static_cast<long long>(app.ApproachList),
                                      static_cast<long long>(app.ThroughCode), static_cast<long long>(x),
                                      static_cast<long long>(y), static_cast<long long>(z)}) {
                AppendInt(out, v);
                out += ' ';
            }
            for (const double v : {app.Left[At(i - 1)], app.RightTurn[At(i - 1)], app.Through[At(i - 1)], app.TotalBase}) {
                AppendReal16(out, v);
                out += ' ';
            }
            AppendInt(out, app.AtoB);
            out += "\r\n";
            written = true;
        }
    }
    return written;
}

// Nodes a worker formats at least.
constexpr std::size_t kLeastMovementNodes = 64;

}  // namespace

void WriteMovementFiles(Context& ctx) {
    if (ctx.Stopped()) return;
    const bool first = FirstPass(ctx);
    const LeftsArray& nodes = ctx.model.NodeApproaches;
    // The workers format the lines of node ranges, joined in node order.
    const WorkRanges ranges(nodes.size(), NetworkWorkerCount(ctx), kLeastMovementNodes);
    const auto count = static_cast<std::size_t>(ranges.Count());
    std::vector<std::string> parts(count);
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        std::vector<char> written(count, 0);
        const bool finished = RunRanges(ctx, ranges.Count(), [&](int k) {
            std::string& out = parts[At(k)];
            out.clear();
            written[At(k)] = AppendMovementLines(out, nodes, ranges.First(k), ranges.First(k + 1), i) ? 1 : 0;
        });
        // A worker that failed has stopped the run with its message.
        if (!finished) return;
        if (std::find(written.begin(), written.end(), 1) != written.end()) ctx.run.MovementsWritten = true;
        TextOutput text;
        for (const std::string& part : parts) text.Text(part);
        const std::string name = Numbered(ctx, first ? "Move1" : "Move2", i, ".tmp");
        const std::string path = ctx.files.Resolve(TempFolder(ctx) + name);
        DropWorkText(ctx, path);
        text.WriteTo(ctx.outputs, path);
        // The loaded-network writers and the averaging of a single period read it in memory.
        if (!ctx.run.DynamicRun) HoldWorkText(ctx, path, text.TakeData());
    }
}

void WriteTurnMoveFiles(Context& ctx, int vehicleClass) {
    if (ctx.Stopped()) return;
    const std::string letter = ClassLetterOf(ctx.params, vehicleClass);
    const auto& tables = ctx.loading->TurnVolumes;
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        std::string out;
        if (At(i) < tables.size()) {
            for (const auto& [key, volume] : tables[At(i)]) {
                if (key.VehicleClass != vehicleClass) continue;
                AppendIntWidth(out, key.FirstLink, 7);
                AppendIntWidth(out, key.SecondLink, 7);
                out += FormatFixed(volume.Vehicles(), 10, 1);
                out += "\r\n";
            }
        }
        TextOutput().Text(out).WriteTo(ctx.outputs, ReportsFolder(ctx) + Numbered(ctx, "TurnMove" + letter, i, ".txt"));
    }
}

}  // namespace kez
