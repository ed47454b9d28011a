// The lines of a network text found, and their values read, by the run's workers:
// each worker scans its own stretch of the text, and the stretches are joined in
// text order, so that the lines are those a reading from the start finds, whatever
// the number of workers.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kez {

struct Context;

// The least a worker takes: bytes of a text whose lines are found, and lines of a
// copy that are formatted.
inline constexpr std::size_t kLeastLineBytes = 2048;
inline constexpr std::size_t kLeastFormattedLines = 256;

// The threads a step of the pass's network work may start beside the calling one
// (WorkerThreadCount of the run).
int NetworkWorkerCount(const Context& ctx);

// The ranges of `count` items that `workers` + 1 workers take: range k is
// [First(k), First(k + 1)), none shorter than `least` items (fewer ranges then).
class WorkRanges {
public:
    WorkRanges(std::size_t count, int workers, std::size_t least);
    int Count() const { return ranges_; }
    std::size_t First(int k) const { return count_ * static_cast<std::size_t>(k) / static_cast<std::size_t>(ranges_); }

private:
    std::size_t count_;
    int ranges_;
};

// fn(0) .. fn(ranges - 1): on the calling thread alone for one range, else on
// workers (RunWorkers). False when something escaped a worker's fn: the run is
// stopped with its message and that range is unfinished.
bool RunRanges(Context& ctx, int ranges, const std::function<void(int)>& fn);

class NetworkLines {
public:
    // Every line of `text` (line ends CR LF, LF or a lone CR) with the value the
    // line holds as a value line (ConvertValueLine; 0 when it is not a number).
    void Build(Context& ctx, std::string_view text);

    std::size_t Count() const { return count_; }
    std::string_view Line(std::string_view text, std::size_t k) const {
        return text.substr(lines_[k].start, lines_[k].length);
    }
    std::size_t Start(std::size_t k) const { return lines_[k].start; }
    double Value(std::size_t k) const { return lines_[k].value; }
    // The first line that begins at or after byte `pos` (Count() when none).
    std::size_t LineAt(std::size_t pos) const;

private:
    struct Entry {
        std::size_t start;
        std::size_t length;
        double value;
    };
    std::unique_ptr<Entry[]> lines_;
    std::size_t count_ = 0;
};

// The lines of `text`, found now by the run's workers (counted in
// NetworkState::LineIndexesMade). They live as long as the copies that use them:
// the pass's network text keeps none beside it for the whole pass (an index of 24
// bytes a line, several times the text's own size); KeptNetworkLines hands them
// from one copy of the text to the next within a step's reach.
std::shared_ptr<const NetworkLines> NetworkLinesOf(Context& ctx, std::string_view text);

// The lines of a text, kept by one copy of it for a later copy of the same text
// (NetworkCopy::ShareLines).
struct KeptNetworkLines {
    std::string_view text;  // the text they index: its bytes' place and length
    std::shared_ptr<const NetworkLines> lines;
    // They are the lines of `other`: the same bytes in the same place.
    bool Index(std::string_view other) const {
        return lines != nullptr && other.data() == text.data() && other.size() == text.size();
    }
};

}  // namespace kez
