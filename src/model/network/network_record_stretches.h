// The records of a section of a network text read by the run's workers, a stretch
// of the text each. A worker cannot know where the records of its stretch begin:
// it begins at the first line that reads as a record line and reads on as a
// reading from the start would. The stretches are then chained from the section's
// start on the calling thread: a stretch whose reading met the place where the one
// before it stopped goes on from there (a reading from a place is the same, whoever
// does it), one that did not is read again from that place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/network/network_text.h"
#include "model/network/ordered_pieces.h"
#include "platform/line_scan.h"

namespace kez {

// A line that reads as a node (link) record line on its own: a stretch may begin there.
inline bool IsNodeRecordLine(NetworkCursor c, const NetworkState& net) {
    NodeRecordLine r;
    ReadNodeRecordLine(c, net, r);
    return r.flag == RecordFlag::True && c.IoResult() == 0 && c.Line() == 1;
}
inline bool IsLinkRecordLine(NetworkCursor c, const NetworkState& net) {
    LinkRecordLine r;
    ReadLinkRecordLine(c, net, r);
    return r.flag == RecordFlag::True && c.IoResult() == 0 && c.Line() == 1;
}

// Where a stretch's reading stopped: at the first record that begins past the
// stretch, or `halted` at a record left to the reading from the start (the end of
// the section, a failure, anything it would note).
struct StretchStop {
    std::size_t stop = 0;
    std::int64_t stopLine = 1;
    bool halted = false;
};

// Reads on from the cursor to the next record line of a stretch, past the section's
// other lines, noting in `out` where the reading stands (`start`, `line`). True at a
// record line read whole; false where the stretch's reading ends: at a line that
// begins at or past `until`, or, halted, at the text's end, a line that cannot be
// read, or the section's end.
template <class RecordLine, class ReadRecordLine>
bool NextRecordLine(NetworkCursor& f, std::size_t until, StretchStop& out, RecordLine& r, std::size_t& start,
                    std::int64_t& line, ReadRecordLine readRecordLine) {
    for (;;) {
        start = f.Position();
        line = f.Line();
        out.stop = start;
        out.stopLine = line;
        if (start >= until) return false;
        out.halted = true;
        if (f.Eof()) return false;
        readRecordLine(f, r);
        const bool bad = f.IoResult() != 0 || f.Eof();
        if (r.flag != RecordFlag::Other) return r.flag == RecordFlag::True && !bad;
        f.ReadLn();
        out.halted = false;
    }
}

// The first line at or after `from` and before `until` for which `isRecordLine`
// (given a cursor at its start) holds; `until` when none.
template <class IsRecordLine>
std::size_t FirstRecordLine(std::string_view text, std::size_t from, std::size_t until, IsRecordLine isRecordLine) {
    std::size_t pos = from;
    while (pos < until && !LineStartsAt(text, pos)) ++pos;
    while (pos < until) {
        if (isRecordLine(NetworkCursor(text, pos))) return pos;
        NetworkCursor next(text, pos);
        next.ReadLn();
        pos = next.Position();
    }
    return until;
}

// Stretch k of `ranges` over the text from `start`: the first begins at `start`,
// the others at their first line that isRecordLine accepts.
template <class IsRecordLine>
std::size_t StretchBegin(std::string_view text, std::size_t start, const WorkRanges& ranges, int k,
                         IsRecordLine& isRecordLine) {
    if (k == 0) return start;
    return FirstRecordLine(text, start + ranges.First(k), start + ranges.First(k + 1), isRecordLine);
}

// The join of a chain of stretches that takes their records one by one:
// take(stretch, record, line) for every record a reading from the start meets, in
// order, until take refuses one (the chain stops at it) or a stretch halted.
template <class Take>
auto TakeRecords(Take& take) {
    return [&take](auto& s, auto first, std::int64_t shift, ChainStop& chain) {
        for (auto it = first; it != s.records.end(); ++it) {
            if (!take(s, *it, it->line + shift)) {
                chain = {it->start, it->line + shift};
                return false;
            }
        }
        chain = {s.stop, s.stopLine + shift};
        return !s.halted;
    };
}

// Each range of `ranges` over the text from `start` read on the workers into its
// stretch (StretchBegin; readFrom(cursor, until, stretch) reads the records that
// begin before `until`), without chaining them. False when the run stopped.
template <class Stretch, class IsRecordLine, class ReadFrom>
bool ReadStretches(Context& ctx, std::string_view text, std::size_t start, const WorkRanges& ranges,
                   std::vector<Stretch>& stretches, IsRecordLine isRecordLine, ReadFrom readFrom) {
    stretches.assign(static_cast<std::size_t>(ranges.Count()), Stretch{});
    return RunRanges(ctx, ranges.Count(), [&](int k) {
        readFrom(NetworkCursor(text, StretchBegin(text, start, ranges, k, isRecordLine)), start + ranges.First(k + 1),
                 stretches[static_cast<std::size_t>(k)]);
    });
}

// Stretches read by ReadStretches chained from `start` (on line `line`), as
// ChainStretch chains them, their records taken by take(stretch, record, line)
// (TakeRecords). Where the chain stopped.
template <class Stretch, class ReadFrom, class Take>
ChainStop ChainStretches(std::string_view text, std::size_t start, std::int64_t line, const WorkRanges& ranges,
                         std::vector<Stretch>& stretches, ReadFrom readFrom, Take take) {
    ChainStop chain{start, line};
    auto read = [&](std::size_t from, std::size_t until, Stretch& s, bool) { readFrom(NetworkCursor(text, from), until, s); };
    auto join = TakeRecords(take);
    for (int k = 0; k < ranges.Count(); ++k) {
        if (!ChainStretch(stretches[static_cast<std::size_t>(k)], start + ranges.First(k + 1), chain, read, join)) break;
    }
    return chain;
}

// The stretches of `ranges` read on the workers and chained from `start` (on line
// `line`) as each is read (JoinStretchesInOrder), their records taken by take
// (TakeRecords); `chain` is left where the chain stopped. False when the run stopped.
template <class Stretch, class IsRecordLine, class ReadFrom, class Take>
bool ReadChainedStretches(Context& ctx, std::string_view text, std::size_t start, std::int64_t line,
                          const WorkRanges& ranges, std::vector<Stretch>& stretches, IsRecordLine isRecordLine,
                          ReadFrom readFrom, Take take, ChainStop& chain) {
    stretches.assign(static_cast<std::size_t>(ranges.Count()), Stretch{});
    chain = {start, line};
    return JoinStretchesInOrder(
        ctx, ranges.Count(), stretches, chain,
        [&](std::size_t k) { return StretchBegin(text, start, ranges, static_cast<int>(k), isRecordLine); },
        [&](std::size_t k) { return start + ranges.First(static_cast<int>(k) + 1); },
        [&](std::size_t from, std::size_t until, Stretch& s, bool) { readFrom(NetworkCursor(text, from), until, s); },
        TakeRecords(take));
}

}  // namespace kez
