// The node section of a network copy on the run's workers: each copies the records
// that begin in its stretch of the source, and the calling thread joins the
// stretches in order, as a copy from the section's start meets the records.
#include <algorithm>
#include <atomic>

#include "model/context.h"
#include "model/network/network_copy.h"
#include "model/network/ordered_pieces.h"

namespace kez {

namespace {

// Stretches a thread over the rest of the source (the node section's end is not
// known before the chain reaches it), and the fewest lines a stretch takes.
constexpr std::size_t kStretchesPerThread = 64;
constexpr std::size_t kLeastStretchLines = 64;

}  // namespace

// The node records a stretch copied into its text: each record's line (a line
// index), where its text begins and where its value line goes (npos: nowhere).
struct NetworkCopy::NodeStretch {
    struct Record {
        NodeRecordLine r;
        std::size_t start = 0;
        std::size_t text = 0;
        std::size_t value = std::string::npos;
    };
    std::vector<Record> records;
    std::string text;
    // Where the stretch's reading stopped (a line index): at the first record that
    // begins past the stretch, or, `halted`, at a record left to the copy itself.
    std::size_t stop = std::string::npos;
    bool halted = false;
};

void NetworkCopy::CopyNodeStretch(std::size_t from, std::size_t until,
                                  const std::function<int(const NodeRecordLine&)>& valueLine, NodeStretch& s) const {
    s.records.clear();
    s.text.clear();
    s.halted = false;
    s.text.reserve(LinesBytes(from, until) + 2 * (until - from));
    NetworkCopy copy(ctx_, *this, from, s.text);
    NodeRecordLine r;
    for (;;) {
        const std::size_t start = copy.next_;
        s.stop = start;
        if (start >= until) return;
        const std::size_t mark = s.text.size();
        std::size_t value = std::string::npos;
        bool copied = copy.NextNode(r);
        if (copied) {
            const int at = std::min(valueLine(r), r.valueCount);
            copy.CopyLines(at <= 0 ? r.valueCount + 1LL : at);  // the label and the values before line `at`
            if (at > 0) {
                (void)copy.TakeLine();
                value = s.text.size();
                copy.CopyLines(r.valueCount - at);
            }
            copied = copy.Ok();
        }
        if (!copied) {
            s.text.resize(mark);
            s.halted = true;
            return;
        }
        s.records.push_back({r, start, mark, value});
    }
}

bool NetworkCopy::CopyNodesOnWorkers(const std::function<int(const NodeRecordLine&)>& valueLine,
                                     const std::function<bool(const NodeRecordLine&, double&)>& take) {
    const int workers = NetworkWorkerCount(ctx_);
    if (failed_ || !indexed_ || stretch_ != nullptr || workers <= 0) return !failed_;
    const std::size_t first = next_, lines = lines_->Count();
    const std::size_t size = std::max(kLeastStretchLines, (lines - std::min(first, lines)) /
                                                              (static_cast<std::size_t>(workers + 1) * kStretchesPerThread));
    if (lines < first + 2 * size) return true;
    const std::size_t count = (lines - first + size - 1) / size;
    const int threads = WorkRanges(lines - first, workers, size).Count();
    auto until = [&](std::size_t k) { return std::min(first + (k + 1) * size, lines); };
    std::vector<NodeStretch> stretches(count);
    // A stretch that begins in the link section: the threads leave those after it unread.
    std::atomic<std::size_t> inLinks{count};
    auto begin = [&](std::size_t k) {
        if (k > inLinks.load()) return kUnreadStretch;
        if (k == 0) return first;
        bool linkLine = false;
        const std::size_t from = NodeRecordLineFrom(first + k * size, until(k), linkLine);
        if (!linkLine) return from;
        for (std::size_t was = inLinks.load(); k < was && !inLinks.compare_exchange_weak(was, k);) {
        }
        return kUnreadStretch;
    };
    auto copyStretch = [&](std::size_t from, std::size_t to, NodeStretch& s, bool) {
        CopyNodeStretch(from, to, valueLine, s);
    };
    // The calling thread writes each stretch's records from where the chain stands,
    // each value line as take gives it.
    ChainStop chain{first, 0};
    std::string value;
    auto join = [&](NodeStretch& s, std::vector<NodeStretch::Record>::iterator record, std::int64_t, ChainStop& at) {
        const std::string_view text = s.text;
        std::size_t written = record != s.records.end() ? record->text : text.size();
        for (; record != s.records.end(); ++record) {
            double x = 0;
            if (!take(record->r, x)) break;
            if (record->value == std::string::npos) continue;
            out_.Write(text.substr(written, record->value - written));
            value.clear();
            AppendLongReal(value, x);
            value += "\r\n";
            out_.Write(value);
            written = record->value;
        }
        const bool whole = record == s.records.end();
        out_.Write(text.substr(written, (whole ? text.size() : record->text) - written));
        const bool goOn = whole && !s.halted;
        at.at = whole ? s.stop : record->start;
        s = NodeStretch{};
        if (out_.Failed()) {
            WriteFailure();
            return false;
        }
        return goOn && !ctx_.Stopped();
    };
    // The lines held before the nodes go first (the workers format them).
    WriteHeld();
    if (failed_) return false;
    const bool finished = JoinStretchesInOrder(ctx_, threads, stretches, chain, begin, until, copyStretch, join);
    if (!failed_) {
        next_ = chain.at;
        in_.line = static_cast<std::int64_t>(chain.at);
    }
    return finished && !failed_ && !ctx_.Stopped();
}

}  // namespace kez
