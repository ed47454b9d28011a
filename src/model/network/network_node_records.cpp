#include "model/network/network_node_records.h"

#include <array>

#include "model/context.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/network/network_text.h"
#include "model/text/text_format.h"

namespace kez {

bool NodeRecords::Read(Context& ctx, const NetworkState& net, const NetworkLayout& layout, std::string_view text,
                       std::size_t start, std::int64_t line, std::size_t expected) {
    chain_.clear();
    resume_ = {start, line};
    // Without an expected length the stretches cover the rest of the text, links
    // and all; those in the link section stop at once. With one, a little more than
    // it, so that the last stretch most likely meets the section's end.
    std::size_t split = text.size() - std::min(start, text.size());
    if (expected > 0) split = std::min(split, expected + expected / 32 + kLeastLineBytes);
    const WorkRanges ranges(split, NetworkWorkerCount(ctx), kLeastLineBytes);
    if (ranges.Count() <= 1) return true;

    // The records that begin before `until`, read as the reading from the start reads
    // them; the reading halts at a record it would stop at, note, or end the section with.
    auto readFrom = [&](NetworkCursor f, std::size_t until, Stretch& out) {
        std::array<double, kMaxRecordValues + 1> values{};
        for (;;) {
            NodeRecordRead rec;
            NodeRecordLine& r = rec.record;
            if (!NextRecordLine(f, until, out, r, rec.start, rec.line,
                                [&](NetworkCursor& c, NodeRecordLine& into) { ReadNodeRecordLine(c, net, into); })) {
                return;
            }
            if (r.number > kMaxNodeNumber || r.valueCount < 0 || r.valueCount > kMaxRecordValues || r.type < 0 ||
                r.type > 255) {
                return;
            }
            f.ReadLn();
            // A record line that runs on over line ends is left to the reading from
            // the start: its messages name the line where that record line ends.
            if (f.Line() != rec.line + 1) return;
            rec.label = f.ReadText(30);
            f.ReadLn();
            if (f.IoResult() != 0 || f.Eof()) return;
            const bool zoneWidths = r.type == 2 || r.type == 6;
            values.fill(0.0);
            rec.values = out.values.size();
            for (int i = 1; i <= r.valueCount; ++i) {
                double x = 0;
                if (zoneWidths && net.ZoneAttributeWidths[static_cast<std::size_t>(i)] > 0) {
                    x = String8ToDouble(PadRight(f.ReadText(8), 8));
                    f.ReadLn();
                } else if (!ConvertValueLine(f.ReadLine(), x)) {
                    return;
                }
                if (f.IoResult() != 0 || f.Eof()) return;
                out.values.push_back(x);
                values[static_cast<std::size_t>(i)] = x;
            }
            rec.formed = out.lines.size();
            if (r.number > 0 && r.type == 1) {
                AppendCycleValues(out.lines, r.number, values, net.LinkClassExtended, net.LinkClassWide);
            } else if (r.number > 0 && zoneWidths) {
                if (r.type == 6 && !layout.ExternalClassWide) {
                    for (std::size_t k = 13; k <= 20; ++k) values[k] = 0;
                }
                AppendZonalValues(out.lines, values, net.ZoneAttributeWidths, r.X, r.Y);
            }
            rec.formedLength = out.lines.size() - rec.formed;
            rec.next = f.Position();
            rec.nextLine = f.Line();
            out.halted = false;
            out.records.push_back(rec);
        }
    };
    ChainStop chained;
    if (!ReadChainedStretches(
            ctx, text, start, line, ranges, stretches_, [&](NetworkCursor c) { return IsNodeRecordLine(c, net); },
            readFrom,
            [&](const Stretch& s, NodeRecordRead& r, std::int64_t at) {
                r.nextLine += at - r.line;
                r.line = at;
                chain_.push_back({&s, &r});
                return true;
            },
            chained)) {
        return false;
    }
    // The last record is left to the reading from the start, which then holds its
    // values and label as a whole reading leaves them.
    if (chain_.empty()) return true;
    resume_ = {chain_.back().record->start, chain_.back().record->line};
    chain_.pop_back();
    return true;
}

std::string_view NodeRecords::Formed(std::size_t k) const {
    const NodeRecordRead& r = *chain_[k].record;
    return std::string_view(chain_[k].stretch->lines).substr(r.formed, r.formedLength);
}

}  // namespace kez
