/*
 * Builds a line index of a text in two parallel passes over byte ranges. In the first pass, each
 * range counts the lines that start in it. A running sum turns those counts into each range's
 * first slot, and in the second pass each range fills its slots with start, length and parsed
 * value. A line belongs to the range that holds its first byte, so the index is the same for any
 * number of workers. WorkRanges and RunRanges divide the work, and NetworkLinesOf builds one index
 * and counts it in the network state.
 */
#include "model/network/network_lines.h"

#include <algorithm>
#include <cstdint>

#include "model/context.h"
#include "model/network/network_text.h"
#include "model/run_workers.h"
#include "platform/line_scan.h"

namespace kez {

namespace {

// How many lines begin in [from, to) (to at most the text's size): a plain sweep
// the compiler can widen.
std::size_t CountLineStarts(std::string_view text, std::size_t from, std::size_t to) {
    const char* c = text.data();
    // Byte 0 starts a line when the range is not empty. A later byte p starts a line when the byte
    // before it is LF, or is CR not followed by LF, so CR LF counts once.
    std::size_t n = from == 0 && to > 0 ? 1 : 0;
    for (std::size_t p = std::max<std::size_t>(from, 1); p < to; ++p) {
        // Example: for "a\r\nb", p=2 sees CR followed by LF and is not counted, while p=3 sees LF
        // and is counted, giving two lines in all.
        n += static_cast<std::size_t>((c[p - 1] == '\n') | ((c[p - 1] == '\r') & (c[p] != '\n')));
    }
    return n;
}

}  // namespace

bool RunRanges(Context& ctx, int ranges, const std::function<void(int)>& fn) {
    if (ranges <= 1) {
        fn(0);
        return true;
    }
    // A range is marked done only after its fn returns, so a range whose fn threw stays 0 and
    // makes the result false.
    std::vector<char> done(static_cast<std::size_t>(ranges), 0);
    RunWorkers(ctx, ranges - 1, [&](int k) {
        fn(k);
        done[static_cast<std::size_t>(k)] = 1;
    });
    return std::find(done.begin(), done.end(), 0) == done.end();
}

int NetworkWorkerCount(const Context& ctx) { return WorkerThreadCount(ctx.run.ProcessorCount, ctx.params.MaxThreads); }

WorkRanges::WorkRanges(std::size_t count, int workers, std::size_t least) : count_(count) {
    // most is how many ranges of least items fit, at least 1; a least of 0 is treated as 1.
    // Example: count 5000, least 2048 and 3 workers give most 2, so ranges = min(4, 2) = 2.
    const std::size_t most = std::max<std::size_t>(count / std::max<std::size_t>(least, 1), 1);
    ranges_ = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 0)) + 1, most));
}

void NetworkLines::Build(Context& ctx, std::string_view text) {
    const WorkRanges ranges(text.size(), NetworkWorkerCount(ctx), kLeastLineBytes);
    const auto count = static_cast<std::size_t>(ranges.Count());
    // Worker k takes the lines that begin in its stretch of bytes: it counts them,
    // and once every worker's first line is known, enters them.
    std::vector<std::size_t> found(count + 1, 0);
    auto each = [&](int k, auto&& use) {
        // Bytes are skipped until a line starts, so a line that began in the previous range is
        // left to that range.
        std::size_t pos = ranges.First(k);
        const std::size_t end = ranges.First(k + 1);
        while (pos < end && !LineStartsAt(text, pos)) ++pos;
        std::int64_t ignored = 0;
        // A line that crosses end is still taken whole, because TakeLine moves pos past its line
        // end.
        while (pos < end && pos < text.size()) {
            const std::size_t start = pos;
            use(start, TakeLine(text, pos, ignored));
        }
    };
    RunRanges(ctx, ranges.Count(), [&](int k) {
        found[static_cast<std::size_t>(k) + 1] =
            CountLineStarts(text, ranges.First(k), std::min(ranges.First(k + 1), text.size()));
    });
    // Prefix sum: found[k] becomes the index of range k's first line. For example, counts 3, 2, 4
    // become 0, 3, 5, 9.
    for (std::size_t k = 0; k < count; ++k) found[k + 1] += found[k];
    count_ = found[count];
    // The entries start uninitialised; the second pass writes each range's slots.
    lines_ = std::make_unique_for_overwrite<Entry[]>(count_);
    RunRanges(ctx, ranges.Count(), [&](int k) {
        Entry* out = lines_.get() + found[static_cast<std::size_t>(k)];
        const Entry* end = lines_.get() + found[static_cast<std::size_t>(k) + 1];
        each(k, [&](std::size_t start, std::string_view line) {
            // This keeps a range inside the slots it counted.
            if (out == end) return;
            double x = 0;
            // A line that is not a number gets value 0.
            if (!ConvertValueLine(line, x)) x = 0;
            *out++ = Entry{start, line.size(), x};
        });
    });
}

std::size_t NetworkLines::LineAt(std::size_t pos) const {
    const Entry* first = lines_.get();
    // Binary search by start byte, which works because entries are stored in text order.
    const Entry* it = std::lower_bound(first, first + count_, pos, [](const Entry& e, std::size_t p) { return e.start < p; });
    return static_cast<std::size_t>(it - lines_.get());
}

std::shared_ptr<const NetworkLines> NetworkLinesOf(Context& ctx, std::string_view text) {
    auto lines = std::make_shared<NetworkLines>();
    lines->Build(ctx, text);
    // Each index built is counted in the network state.
    ++ctx.model.network.LineIndexesMade;
    return lines;
}

}  // namespace kez
