#include "model/network/network_link_records.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "model/context.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/network/network_link_rules.h"
#include "model/network/network_record_stretches.h"
#include "model/network/network_text.h"
#include "model/network/ordered_pieces.h"
#include "model/tables/label_tag.h"

namespace kez {

namespace {

// The least a worker takes: links processed.
constexpr std::size_t kLeastLinks = 64;
// Pieces of links a thread.
constexpr int kPiecesPerThread = 4;

// A link record as read, its numbers kept in its stretch.
struct ReadLink {
    std::size_t start = 0;    // where its record line begins
    std::int64_t line = 0;    // that line, counted from the stretch's first
    LinkRecordLine record;
    std::string_view label;   // the label line's first 30 characters
    std::string_view code;    // the code line's first 8 characters, when value 1 is a code
    std::size_t values = 0;   // its values 1 .. valueCount from here in the stretch's values
    std::size_t shapes = 0;   // its shape points' numbers (2 or 4 each) from here in the stretch's shapes
};

// The records read from one place on.
struct Stretch : StretchStop {
    std::vector<ReadLink> records;
    std::vector<double> values;
    std::vector<int> shapes;
};

// Read the records that begin before `until`, from the cursor's place on (on line
// 1), as the reading from the start reads them; halt at a record it would stop at,
// write a History line for, or that ends the section.
void ReadStretch(NetworkCursor f, std::size_t until, const NetworkState& net, const NetworkLayout& layout,
                 Stretch& out) {
    const bool positions = net.NetworkIs108 || net.NetworkIs109;
    for (;;) {
        ReadLink link;
        LinkRecordLine& r = link.record;
        if (!NextRecordLine(f, until, out, r, link.start, link.line,
                            [&](NetworkCursor& c, LinkRecordLine& into) { ReadLinkRecordLine(c, net, into); })) {
            return;
        }
        if (r.valueCount < 0 || r.valueCount > kMaxRecordValues || r.shapeCount < 0 || r.shapeCount > kMaxShapePoints ||
            r.type < 0 || r.type > 255) {
            return;
        }
        if (r.ANode >= 1 && (r.ANode > net.NodeCount || r.BNode < 1 || r.BNode > net.NodeCount)) return;
        // A record line or shape point that runs on over line ends is the reading
        // from the start's to refuse.
        if (f.Line() != link.line) return;
        f.ReadLn();
        link.label = f.ReadText(30);
        f.ReadLn();
        if (f.IoResult() != 0 || f.Eof()) return;
        const bool codeFirst = layout.LinkCodeIsText && r.type != 9;
        link.values = out.values.size();
        for (int i = 1; i <= r.valueCount; ++i) {
            double x = 0;
            if (i == 1 && codeFirst) {
                link.code = f.ReadText(8);
                f.ReadLn();
            } else if (!ConvertValueLine(f.ReadLine(), x)) {
                return;
            }
            if (f.IoResult() != 0 || f.Eof()) return;
            out.values.push_back(x);
        }
        link.shapes = out.shapes.size();
        for (int k = 1; k <= r.shapeCount; ++k) {
            const std::int64_t at = f.Line();
            out.shapes.push_back(f.ReadInt());
            out.shapes.push_back(f.ReadInt());
            if (positions) {
                out.shapes.push_back(f.ReadInt());
                out.shapes.push_back(f.ReadInt());
            }
            if (f.IoResult() != 0 || f.Eof() || f.Line() != at) return;
            f.ReadLn();
        }
        out.halted = false;
        out.records.push_back(link);
    }
}

// A record the workers process: its stretch, its place there, its line and link.
struct Chained {
    const Stretch* stretch;
    const ReadLink* link;
    std::int64_t line;
    int number;  // its link number, 0 when not stored
};

// What one range of links gave.
struct RangeResult {
    LinkLines lines;
    bool selectLinks = false;
    std::optional<std::size_t> failed;  // the first link that refused the read
    LinkCodeNote refusedCode, unknownControl;  // the notes of its links, in their order
    LinkValuesNote valuesNotCarried;
};

}  // namespace

bool ReadLinkRecordsOnWorkers(Context& ctx, LinkSectionRead& read, std::string_view text, std::size_t start,
                              std::int64_t line, LinkSectionResume& resume) {
    NetworkState& net = read.net;
    resume = {start, line};
    const WorkRanges stretches(text.size() - std::min(start, text.size()), NetworkWorkerCount(ctx), kLeastLineBytes);
    if (stretches.Count() <= 1) return true;

    // Each worker reads the records that begin in its stretch; the stretches are
    // chained in text order, the links numbered on the way.
    auto readFrom = [&](NetworkCursor f, std::size_t until, Stretch& s) { ReadStretch(f, until, net, read.layout, s); };
    std::vector<Stretch> read1;
    std::vector<Chained> chain;
    int links = net.LinksRead;
    ChainStop chained;
    if (!ReadChainedStretches(
            ctx, text, start, line, stretches, read1, [&](NetworkCursor c) { return IsLinkRecordLine(c, net); },
            readFrom,
            [&](const Stretch& s, const ReadLink& l, std::int64_t at) {
                int number = 0;
                if (l.record.ANode >= 1) {
                    // The link past the most is the reading from the start's to refuse.
                    if (links == kMaxLinks) return false;
                    number = ++links;
                }
                chain.push_back({&s, &l, at, number});
                return true;
            },
            chained)) {
        return false;
    }
    // The last record is left to the reading from the start, which then holds its
    // values and label as a whole reading leaves them.
    if (chain.empty()) return true;
    const std::size_t processed = chain.size() - 1;

    const LinkContext c{ctx, net, read.layout, read.firstPass};
    const bool positions = net.NetworkIs108 || net.NetworkIs109;
    int stored = net.LinksRead;
    for (std::size_t k = 0; k < processed; ++k) stored = std::max(stored, chain[k].number);
    net.NetworkLinks.resize(static_cast<std::size_t>(stored) + 1);
    // The links in pieces, more than the threads: the calling thread joins them in
    // order as they are done.
    const int workers = NetworkWorkerCount(ctx);
    const WorkRanges threads(processed, workers, kLeastLinks);
    const WorkRanges ranges(processed, (workers + 1) * kPiecesPerThread - 1, kLeastLinks);
    std::vector<RangeResult> results(static_cast<std::size_t>(ranges.Count()));
    auto process = [&](std::size_t piece) {
        const auto r = static_cast<int>(piece);
        RangeResult& out = results[piece];
        std::array<double, kMaxRecordValues + 1> values{};
        std::string code;
        std::vector<ShapePointRecord> shapes;
        for (std::size_t k = ranges.First(r); k < ranges.First(r + 1); ++k) {
            const Chained& e = chain[k];
            const ReadLink& l = *e.link;
            const LinkRecordLine& rl = l.record;
            const bool codeFirst = read.layout.LinkCodeIsText && rl.type != 9;
            values.fill(0.0);
            std::copy_n(e.stretch->values.begin() + static_cast<std::ptrdiff_t>(l.values), rl.valueCount,
                        values.begin() + 1);
            code = codeFirst ? PadRight(l.code, 8) : std::string();
            const auto before = out.lines.Lengths();
            const bool metered = out.lines.meteredRamps;
            const int districts = out.lines.districtLinks;
            const bool select = out.selectLinks;
            if (!l.label.empty()) {
                const int tag = LabelTagCode(l.label);
                if (tag == 2 || tag == 3) out.selectLinks = true;
                if (e.number != 0) {
                    std::string labelLine = PadRight(l.label, 30);
                    labelLine += ' ';
                    AppendIntWidth(labelLine, e.number, 8);
                    out.lines.LinkLabl += labelLine;
                    out.lines.LinkLabl += "\r\n";
                }
            }
            if (e.number == 0) continue;
            LinkRecord& rec = net.NetworkLinks[static_cast<std::size_t>(e.number)];
            rec.TimeAB.assign(static_cast<std::size_t>(net.LinkTimeSlots), 0.0);
            rec.TimeBA.assign(static_cast<std::size_t>(net.LinkTimeSlots), 0.0);
            rec.ANode = rl.ANode;
            rec.BNode = rl.BNode;
            rec.LinkType = static_cast<std::uint8_t>(rl.type);
            rec.NShapes = rl.shapeCount;
            shapes.resize(static_cast<std::size_t>(rl.shapeCount) + 2);
            const int* numbers = e.stretch->shapes.data() + l.shapes;
            for (int p = 1; p <= rl.shapeCount; ++p) {
                ShapePointRecord& point = shapes[static_cast<std::size_t>(p)];
                point.x = *numbers++;
                point.y = *numbers++;
                if (positions) {
                    point.longitude = *numbers++;
                    point.lat = *numbers++;
                }
            }
            LinkFailure failure;
            if (!ProcessLink(c, rec, e.number, rl.type, LinkValues{values, code, l.label}, shapes, out.lines,
                             failure)) {
                // The reading from the start reads this link again and stops there.
                out.lines.CutTo(before);
                out.lines.meteredRamps = metered;
                out.lines.districtLinks = districts;
                out.selectLinks = select;
                out.failed = k;
                return;
            }
            // The code is value 1, two lines after the record line.
            TakeLinkCodeNotes(out.lines, e.number, e.line + 2, l.label, out.refusedCode, out.unknownControl);
            // The label is on the line after the record line.
            TakeValuesNotCarried(rl.type, rl.valueCount, e.number, e.line + 1, l.label, out.valuesNotCarried);
        }
    };
    // Join the pieces in link order up to the first link that refused the read.
    std::size_t done = processed;
    auto join = [&](std::size_t r) {
        RangeResult& out = results[r];
        WriteLinkLines(read.files, out.lines);
        net.MeteredRampsPresent = net.MeteredRampsPresent || out.lines.meteredRamps;
        net.DistrictLinkCount += out.lines.districtLinks;
        net.SelectLinksPresent = net.SelectLinksPresent || out.selectLinks;
        JoinLinkCodeNote(net.RefusedLinkCode, out.refusedCode);
        JoinLinkCodeNote(net.UnknownControlLetter, out.unknownControl);
        JoinValuesNotCarried(net.ValuesNotCarried, out.valuesNotCarried);
        if (!out.failed) return true;
        done = *out.failed;
        return false;
    };
    if (!JoinPiecesInOrder(ctx, threads.Count(), results.size(), process, join)) return false;
    for (std::size_t k = 0; k < done; ++k) {
        const Chained& e = chain[k];
        if (e.number == 0) continue;
        net.LinksRead = e.number;
        if (positions) {
            const int* numbers = e.stretch->shapes.data() + e.link->shapes;
            for (int p = 0; p < e.link->record.shapeCount; ++p, numbers += 4) {
                read.shapePositions.push_back({numbers[2], numbers[3]});
            }
        }
        read.shapeStart.push_back(read.shapePositions.size());
    }
    // As a reading from the start: the count is set by the links stored, if any.
    if (net.LinksRead > 0) net.LinkCount = net.LinksRead;
    net.NetworkLinks.resize(static_cast<std::size_t>(net.LinksRead) + 1);
    resume = {chain[done].link->start, chain[done].line};
    return !ctx.Stopped();
}

}  // namespace kez
