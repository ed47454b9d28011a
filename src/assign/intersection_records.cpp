// Intersection records from the movement, saturation and cycle work files.
#include "assign/intersection_records.h"

#include <algorithm>
#include <string_view>

#include "assign/loading/loading_state.h"
#include "assign/loading/upstream_chains.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/work_file_fields.h"
#include "model/tables/work_file_rows.h"

namespace kez {

namespace {

constexpr int kMaxLaneGroups = 12;
constexpr std::size_t kScratchLaneGroups = 25;
constexpr std::size_t kCodeMessageCut = 50;
// The least of the records (or nodes) a worker builds.
constexpr std::size_t kLeastRecords = 256;

// The invalid-code stop: the message with both codes of the link in the order
// they stand in its code (A to B first), cut to 50; the detail names the network
// file, the line of the link's code, its label and its code as written.
bool StopOnLinkCodeError(Context& ctx, std::uint16_t message, char codeAB, char codeBA, int link) {
    std::string text = LoadMessage(ctx, message);
    text += codeAB;
    text += codeBA;
    text += LoadMessage(ctx, 208);  // ")!"
    text.resize(std::min(text.size(), kCodeMessageCut));
    ShowFatalError(ctx, text, LinkCodeDetail(ctx, link, LoadMessage(ctx, 7)), link);  // "Link is"
    return false;
}

bool ReadTagLinks(Context& ctx, std::vector<bool>& tagLinks) {
    const int links = ctx.model.network.LinkCount;
    tagLinks.assign(static_cast<std::size_t>(std::max(links, 0) + 1), false);
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "IntTag.tmp", true)) return false;
    // The tag link is the third number of a line.
    auto parse = [](FieldLine& line, int& link) {
        int a = 0;
        int b = 0;
        return line.Int(a) && line.Int(b) && line.Int(link);
    };
    return ReadWorkFileRows<int>(ctx, file, parse, [&](int link, std::int64_t number) {
        if (link < 0 || link > links) return file.FailAt(number);
        tagLinks[static_cast<std::size_t>(link)] = true;
        return true;
    });
}

// One line of the movement file.
struct MovementLine {
    int node = 0, approach = 0, throughCode = 0, x = 0, y = 0, z = 0, aToB = 0;
    double left = 0, right = 0, through = 0, base = 0;
};

bool ParseMovementLine(FieldLine& line, MovementLine& m) {
    return line.Int(m.node) && line.Int(m.approach) && line.Int(m.throughCode) && line.Int(m.x) && line.Int(m.y) &&
           line.Int(m.z) && line.Real(m.left) && line.Real(m.right) && line.Real(m.through) && line.Real(m.base) &&
           line.Int(m.aToB);
}

// The lane group of a movement line.
LaneGroupRecord LaneGroupOf(const MovementLine& m, double hourFactor) {
    LaneGroupRecord group;
    group.Approach = std::abs(m.approach);
    group.AToB = m.aToB;
    group.Opposing = {std::abs(m.x), 0};
    group.ThroughCode = m.throughCode;
    group.Left = m.left * hourFactor;
    group.Through = m.through * hourFactor;
    group.Right = m.right * hourFactor;
    group.ImmRight = m.y;
    group.ALeft = m.z;
    group.TotalBase = m.base;
    return group;
}

// A new record with `groups` lane groups.
IntersectionPointer NewRecord(std::size_t groups) {
    auto record = std::make_unique<IntersectionRecord>();
    record->App.resize(groups);
    return record;
}

// The lines of one node listed in a row: its lane groups.
struct NodeRun {
    int node = 0;
    std::size_t first = 0;  // of the run's lines among all
    int count = 0;
};

bool ReadMovements(Context& ctx, int interval, const std::vector<bool>& tagLinks, bool& movementData) {
    const int nodes = ctx.model.network.NodeCount;
    const int links = ctx.model.network.LinkCount;
    const double hourFactor = ctx.run.pass.IntervalHourFactors[static_cast<std::size_t>(interval)];
    auto& records = ctx.model.Intersections;
    WorkFileLines file(ctx);
    if (!file.Open(MovementFileName(ctx, interval), true)) return false;
    TextRows<MovementLine> rows;
    if (!ParseTextRows(ctx, file, ParseMovementLine, rows)) return false;
    std::vector<const MovementLine*> lines;
    std::vector<NodeRun> runs;
    const bool read = UseTextRows(file, rows, [&](const MovementLine& m, std::int64_t number) {
        if (m.node < 1 || m.node > nodes || std::abs(static_cast<long long>(m.approach)) > links) {
            return file.FailAt(number);
        }
        movementData = true;
        if (runs.empty() || runs.back().node != m.node) runs.push_back({m.node, lines.size(), 0});
        if (++runs.back().count > kMaxLaneGroups) {
            ShowFatalErrorById(ctx, 206, 10, m.node);  // "Too many lane groups!", "Node is"
            return false;
        }
        lines.push_back(&m);
        return true;
    });
    if (!read) return false;
    // Each run of lines gives its node a record of the lane groups whose approach is
    // not a tag link (room for twice as many: the signal methods split off left-turn
    // groups); a node listed again keeps its later run's record. The workers build
    // the records of ranges of runs.
    std::vector<int> lastRun(static_cast<std::size_t>(nodes + 1), -1);
    for (std::size_t r = 0; r < runs.size(); ++r) lastRun[static_cast<std::size_t>(runs[r].node)] = static_cast<int>(r);
    const WorkRanges ranges(runs.size(), NetworkWorkerCount(ctx), kLeastRecords);
    const bool built = RunRanges(ctx, ranges.Count(), [&](int k) {
        for (std::size_t r = ranges.First(k); r < ranges.First(k + 1); ++r) {
            const NodeRun& run = runs[r];
            const auto node = static_cast<std::size_t>(run.node);
            if (lastRun[node] != static_cast<int>(r)) continue;
            IntersectionPointer record = NewRecord(static_cast<std::size_t>(2 * run.count + 1));
            int kept = 0;
            for (int g = 0; g < run.count; ++g) {
                const MovementLine& m = *lines[run.first + static_cast<std::size_t>(g)];
                if (tagLinks[static_cast<std::size_t>(std::abs(m.approach))]) continue;
                record->App[static_cast<std::size_t>(++kept)] = LaneGroupOf(m, hourFactor);
            }
            record->NumberApproaches = kept;
            records[node] = std::move(record);
        }
    });
    if (!built) return false;
    // The scratch record is left as a reading line by line leaves it: lane group g
    // the g-th line of the last run that has one, all the last run's lines in use.
    IntersectionRecord& scratch = *records[0];
    int filled = 0;
    for (auto run = runs.rbegin(); run != runs.rend() && filled < kMaxLaneGroups; ++run) {
        for (int g = filled + 1; g <= run->count; ++g) {
            const MovementLine& m = *lines[run->first + static_cast<std::size_t>(g - 1)];
            scratch.App[static_cast<std::size_t>(g)] = LaneGroupOf(m, hourFactor);
        }
        filled = std::max(filled, run->count);
    }
    if (!runs.empty()) scratch.NumberApproaches = runs.back().count;
    return !ctx.Stopped();
}

bool ParseSaturationLine(FieldLine& line, SaturationLine& s) {
    if (!line.Int(s.link) || !line.Int(s.a) || !line.Int(s.b) || !line.Real(s.saturation[0]) || !line.Real(s.speed) ||
        !line.Real(s.saturation[1]) || !line.Real(s.length) || !line.Real(s.hv[0]) || !line.Real(s.hv[1]) ||
        !line.Real(s.greenTR[0]) || !line.Real(s.greenTR[1]) || !line.Real(s.greenL[0]) || !line.Real(s.greenL[1]) ||
        !line.Int(s.firstInterval) || !line.Int(s.lastInterval) || !line.Real(s.capacityChange[0]) ||
        !line.Real(s.capacityChange[1]) || !line.Real(s.greenTRMax[0]) || !line.Real(s.greenTRMax[1]) ||
        !line.Real(s.greenLMax[0]) || !line.Real(s.greenLMax[1])) {
        return false;
    }
    (void)line.Char();  // the separating character
    s.geometry[0] = line.Char();
    s.progression[0] = line.Char();
    s.geometry[1] = line.Char();
    s.progression[1] = line.Char();
    s.functionalClass = line.Char();
    s.crossSection = line.Char();
    return true;
}

// The values of one direction into the lane groups of the record at the node the
// direction enters (`d` 0: the B node, A to B; 1: the A node, B to A).
void ApplySaturation(Context& ctx, const SaturationLine& s, int d, int interval, const IntervalLinkChanges& changes) {
    const int node = d == 0 ? s.b : s.a;
    IntersectionRecord* record = ctx.model.Intersections[static_cast<std::size_t>(node)].get();
    if (record == nullptr) return;
    const bool dynamic = ctx.run.DynamicRun;
    const auto link = static_cast<std::size_t>(s.link);
    for (int g = 1; g <= record->NumberApproaches; ++g) {
        LaneGroupRecord& group = record->App[static_cast<std::size_t>(g)];
        if (group.Approach != s.link) continue;
        group.UpStreamNode = d == 0 ? s.a : s.b;
        group.Saturation = s.saturation[d];
        group.Exclusive = s.geometry[d];
        group.Progression = s.progression[d];
        group.HVProportion = s.hv[d];
        group.GreenTR = s.greenTR[d];
        group.GreenL = s.greenL[d];
        group.GreenTRMax = s.greenTRMax[d];
        group.GreenLMax = s.greenLMax[d];
        group.Speed = s.speed;
        group.LLength = s.length;
        group.FunctClass = s.functionalClass;
        group.CrossSection = s.crossSection;
        group.UpStreamLink = group.Approach;
        if (s.firstInterval <= interval && interval <= s.lastInterval &&
            group.Saturation + s.capacityChange[d] > 0) {
            group.Saturation += s.capacityChange[d];
        }
        group.abdirect = static_cast<std::uint8_t>(d == 0 || s.a == s.b ? 0 : 1);
        const auto dir = static_cast<std::size_t>(group.abdirect);
        if (dynamic && !changes.AddedCapacity[dir].empty()) {
            const double added = changes.AddedCapacity[dir][link];
            if (group.Saturation + added > 0) group.Saturation += added;
        }
        if (dynamic && !changes.GreenChange[0].empty()) {
            const double tr = changes.GreenChange[dir][link];        // kind 0 A to B, 1 B to A
            const double left = changes.GreenChange[2 + dir][link];  // kind 2 A to B, 3 B to A
            if (tr > -1) group.GreenTR = tr;
            if (left > -1) group.GreenL = left;
        }
    }
}

// The directions of the kept saturation rows by the node they enter (a counting
// sort: file order within a node, B to A before A to B within a row).
void IndexEnteringDirections(KeptIntersectionRows& kept, int nodes) {
    auto& first = kept.enteringFirst;
    first.assign(static_cast<std::size_t>(std::max(nodes, 0) + 2), 0);
    auto enters = [](const SaturationLine& s, int d) { return static_cast<std::size_t>(d == 0 ? s.b : s.a); };
    for (const auto& stretch : kept.saturations.rows.stretches) {
        for (const SaturationLine& s : stretch.rows) {
            for (const int d : {1, 0}) ++first[enters(s, d) + 1];
        }
    }
    for (std::size_t n = 1; n < first.size(); ++n) first[n] += first[n - 1];
    kept.entering.resize(first.back());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const auto& stretch : kept.saturations.rows.stretches) {
        for (const SaturationLine& s : stretch.rows) {
            for (const int d : {1, 0}) kept.entering[next[enters(s, d)]++] = {&s, d};
        }
    }
}

bool ReadSaturationRows(Context& ctx, KeptRows<SaturationLine>& kept, KeptIntersectionRows& keptRows,
                        int nodes, int links);

bool ReadSaturations(Context& ctx, int interval, const IntervalLinkChanges& changes) {
    const int nodes = ctx.model.network.NodeCount;
    const int links = ctx.model.network.LinkCount;
    KeptRows<SaturationLine>& kept = ctx.run.handOvers.intersectionRows->saturations;
    KeptIntersectionRows& keptRows = *ctx.run.handOvers.intersectionRows;
    const std::string path = ctx.files.Resolve(TempFolder(ctx) + "Saturate.tmp");
    // The rows of the file whose kept text they hold, while it is the one written.
    const bool lent = kept.held && kept.lent && kept.nodes == nodes && kept.links == links && WorkTextLent(ctx, path);
    if (!lent && !ReadSaturationRows(ctx, kept, keptRows, nodes, links)) return false;
    // Each worker takes the records of a range of nodes: the directions that enter
    // them, in file order, B to A before A to B.
    const auto& records = ctx.model.Intersections;
    const WorkRanges ranges(static_cast<std::size_t>(nodes + 1), NetworkWorkerCount(ctx), kLeastRecords);
    return RunRanges(ctx, ranges.Count(), [&](int k) {
        for (std::size_t node = ranges.First(k); node < ranges.First(k + 1); ++node) {
            if (records[node] == nullptr) continue;
            for (std::size_t e = keptRows.enteringFirst[node]; e < keptRows.enteringFirst[node + 1]; ++e) {
                const KeptIntersectionRows::Entering& entering = keptRows.entering[e];
                ApplySaturation(ctx, *entering.row, entering.direction, interval, changes);
            }
        }
    });
}

// A text kept for "Saturate.tmp" (the network wrote the file anew) that is the
// text the kept rows were read from is taken into the rows at once, before the
// movements' records are made: the rows' old text goes, and the two are not held
// side by side while the records are made; the rows of another text go, as the
// reading after the movements reads that text anew. Nothing is read or stopped
// here, so the stops come in their order.
void TakeSameSaturationText(Context& ctx) {
    KeptRows<SaturationLine>& kept = ctx.run.handOvers.intersectionRows->saturations;
    if (!kept.held) return;
    const std::string path = ctx.files.Resolve(TempFolder(ctx) + "Saturate.tmp");
    const std::string* held = HeldText(ctx, path);
    if (held == nullptr) return;
    if (!kept.Holds(ctx, *held, ctx.model.network.NodeCount, ctx.model.network.LinkCount)) {
        // The rows of another text are read anew after the movements: they go now.
        KeptIntersectionRows& keptRows = *ctx.run.handOvers.intersectionRows;
        kept.held = false;
        kept.lent = false;
        std::string().swap(kept.text);
        decltype(kept.rows.stretches)().swap(kept.rows.stretches);
        std::vector<std::size_t>().swap(keptRows.enteringFirst);
        std::vector<KeptIntersectionRows::Entering>().swap(keptRows.entering);
        return;
    }
    std::string text;
    if (!LendWorkText(ctx, path, text)) return;
    kept.text = std::move(text);
    kept.lent = true;
}

// The rows of "Saturate.tmp" kept (read, or those of the same text read
// last time); a text kept in memory for the file is taken out of the held texts
// into the rows, so that it is held once.
bool ReadSaturationRows(Context& ctx, KeptRows<SaturationLine>& kept, KeptIntersectionRows& keptRows,
                        int nodes, int links) {
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "Saturate.tmp", true)) return false;
    const std::string& path = file.Path();
    auto check = [&](const SaturationLine& s, std::int64_t number) {
        if (s.link < 1 || s.link > links || s.a < 1 || s.a > nodes || s.b < 1 || s.b > nodes) {
            return file.FailAt(number);
        }
        // B to A (the end at the A node) first, then A to B.
        for (const int d : {1, 0}) {
            if (!IsGeometryCode(s.geometry[d])) {
                return StopOnLinkCodeError(ctx, 207, s.geometry[0], s.geometry[1], s.link);
            }
            if (!IsProgressionCode(s.progression[d])) {
                return StopOnLinkCodeError(ctx, 209, s.progression[0], s.progression[1], s.link);
            }
        }
        return true;
    };
    const bool fromMemory = HeldText(ctx, path) != nullptr;
    if (!kept.Holds(ctx, file.Text(), nodes, links)) {
        if (!kept.Read(ctx, file, nodes, links, ParseSaturationLine, check, !fromMemory)) return false;
        IndexEnteringDirections(keptRows, nodes);
    }
    // The text read from the file stays a copy; the one kept in memory moves.
    std::string text;
    if (fromMemory && LendWorkText(ctx, path, text)) {
        kept.text = std::move(text);
        kept.lent = true;
    } else {
        kept.lent = false;
    }
    return true;
}

}  // namespace

std::string MovementFileName(const Context& ctx, int interval) {
    return TempFolder(ctx) + (ctx.run.DynamicRun ? "Move1" + std::to_string(interval) : std::string("Move1")) + ".tmp";
}

bool BuildIntersectionRecords(Context& ctx, int interval, const IntervalLinkChanges& changes, bool& movementData) {
    movementData = false;
    std::vector<bool> tagLinks;
    if (!ReadTagLinks(ctx, tagLinks)) return false;
    auto& records = ctx.model.Intersections;
    records.clear();
    records.resize(static_cast<std::size_t>(std::max(ctx.model.network.NodeCount, 0) + 1));
    records[0] = NewRecord(kScratchLaneGroups);
    if (ctx.Stopped()) return false;
    TakeSameSaturationText(ctx);
    if (!ReadMovements(ctx, interval, tagLinks, movementData)) return false;
    if (!ReadSaturations(ctx, interval, changes)) return false;
    return ExtendUpstreamChains(ctx);
}

bool ReadCycleFile(Context& ctx) {
    const int nodes = ctx.model.network.NodeCount;
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "Cycle.tmp", true)) return false;
    auto parse = [](FieldLine& line, CycleLine& c) {
        if (!line.Int(c.node)) return false;
        for (double& x : c.v) {
            if (!line.Real(x)) return false;
        }
        return true;
    };
    auto apply = [&](const CycleLine& c) {
        IntersectionRecord* record = ctx.model.Intersections[static_cast<std::size_t>(c.node)].get();
        if (record == nullptr) return;
        record->CycleLength = c.v[0];
        record->MinimumCapacity = c.v[1];
        record->UnitExtension = c.v[2];
        record->UnitExtensionL = c.v[3];
        record->YellowTot = c.v[4];
        record->RedTot = c.v[5];
    };
    // The rows of the same text for the same nodes are those read last time.
    KeptRows<CycleLine>& kept = ctx.run.handOvers.intersectionRows->cycles;
    if (!kept.Holds(ctx, file.Text(), nodes, 0)) {
        return kept.Read(ctx, file, nodes, 0, parse, [&](const CycleLine& c, std::int64_t number) {
            if (c.node < 1 || c.node > nodes) return file.FailAt(number);
            apply(c);
            return true;
        });
    }
    for (const auto& stretch : kept.rows.stretches) {
        for (const CycleLine& c : stretch.rows) apply(c);
    }
    return true;
}

// The records are not kept for the next build to fill again: they are many small
// blocks made between the writer's other work, and kept from one pass to the next
// they hold the heap open under the next pass's paths, raising a large network's
// peak by several times their own size.
void DisposeIntersections(Context& ctx) { std::vector<IntersectionPointer>().swap(ctx.model.Intersections); }

}  // namespace kez
