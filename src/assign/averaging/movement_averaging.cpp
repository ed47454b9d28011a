// Averaging of the movement files: the averaged movements of the earlier passes
// ("Move1") blended with this pass's ("Move2") line by line into "Move3.tmp", which
// then takes the name of the Move1 file. The intersection records of the network
// update are built from the result.
#include "assign/averaging/movement_averaging.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assign/averaging/averaging.h"
#include "assign/intersection_records.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/network/ordered_pieces.h"
#include "model/project_paths.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/work_file_fields.h"
#include "platform/line_scan.h"

namespace kez {

namespace {

// The ranges of movements each thread blends, about.
constexpr int kPiecesPerThread = 4;

struct MovementLine {
    long long integers[6] = {};
    double left = 0, right = 0, through = 0, base = 0;
    long long aToB = 0;
};

bool ReadMovementLine(FieldLine& line, MovementLine& m) {
    for (long long& v : m.integers) {
        int x = 0;
        if (!line.Int(x)) return false;
        v = x;
    }
    int flag = 0;
    if (!line.Real(m.left) || !line.Real(m.right) || !line.Real(m.through) || !line.Real(m.base) || !line.Int(flag)) {
        return false;
    }
    m.aToB = flag;
    return true;
}

std::string MovementFile(const Context& ctx, const char* stem, int interval) {
    return TempFolder(ctx) + (ctx.run.DynamicRun ? stem + std::to_string(interval) : std::string(stem)) + ".tmp";
}

// The lines of a work file's text with something on them, taken by the workers in
// stretches of the text, and how many lines it holds in all: the k-th line with
// something on it is line k - before[p] of stretch p, the last p with before[p] <= k.
struct TakenLines {
    std::vector<std::vector<FieldLine>> parts;
    std::vector<std::size_t> before;  // one more than parts: before.back() is every line taken
    std::int64_t count = 0;

    std::size_t Size() const { return before.back(); }
    // The stretch of the k-th line (k < Size()).
    std::size_t PartOf(std::size_t k) const {
        return static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), k) - before.begin()) - 1;
    }
};

// The taken lines from the k-th on, in order.
class TakenCursor {
public:
    TakenCursor(const TakenLines& taken, std::size_t k) : taken_(taken), part_(taken.PartOf(k)), at_(k - taken.before[part_]) {}
    const FieldLine& Next() {
        while (at_ == taken_.parts[part_].size()) {
            ++part_;
            at_ = 0;
        }
        return taken_.parts[part_][at_++];
    }

private:
    const TakenLines& taken_;
    std::size_t part_;
    std::size_t at_;
};

// The lines of both texts: each worker takes the lines that begin in its own stretch
// of each text; the stretches follow each other in text order, so the lines are
// those a reading from the start takes. False when a worker failed (the run is
// stopped).
bool TakeLines(Context& ctx, const std::array<std::string_view, 2>& texts, std::array<TakenLines, 2>& taken) {
    std::array<WorkRanges, 2> ranges{WorkRanges(texts[0].size(), NetworkWorkerCount(ctx), kLeastLineBytes),
                                     WorkRanges(texts[1].size(), NetworkWorkerCount(ctx), kLeastLineBytes)};
    std::array<std::vector<std::int64_t>, 2> counts;
    for (std::size_t f = 0; f < 2; ++f) {
        taken[f].parts.assign(static_cast<std::size_t>(ranges[f].Count()), {});
        counts[f].assign(taken[f].parts.size(), 0);
    }
    const bool finished = RunRanges(ctx, std::max(ranges[0].Count(), ranges[1].Count()), [&](int k) {
        for (std::size_t f = 0; f < 2; ++f) {
            if (k >= ranges[f].Count()) continue;
            const std::string_view text = texts[f];
            std::vector<FieldLine>& lines = taken[f].parts[static_cast<std::size_t>(k)];
            std::int64_t& count = counts[f][static_cast<std::size_t>(k)];
            std::size_t pos = ranges[f].First(k);
            const std::size_t end = ranges[f].First(k + 1);
            while (pos < end && !LineStartsAt(text, pos)) ++pos;
            std::int64_t ignored = 0;
            while (pos < end) {
                const std::string_view line = TakeLine(text, pos, ignored);
                ++count;
                if (!FieldLine(line).AtEnd()) lines.emplace_back(line);
            }
        }
    });
    if (!finished) return false;
    for (std::size_t f = 0; f < 2; ++f) {
        TakenLines& t = taken[f];
        t.before.assign(t.parts.size() + 1, 0);
        t.count = 0;
        for (std::size_t k = 0; k < t.parts.size(); ++k) {
            t.before[k + 1] = t.before[k] + t.parts[k].size();
            t.count += counts[f][k];
        }
    }
    return true;
}

// Stops the run naming the line of `path` that Next takes as the (k + 1)-th: the file
// read again from its start, as a reading that stops there would leave it.
bool FailAtLine(Context& ctx, const std::string& path, std::size_t k) {
    WorkFileLines file(ctx);
    if (!file.Open(path, true)) return false;
    FieldLine line;
    for (std::size_t taken = 0; taken <= k; ++taken) {
        if (!file.Next(line)) break;
    }
    return file.Fail();
}

// The averaged line of a movement: its integers, the blended turns, this pass's
// base and A-to-B flag.
void AppendAveragedMovement(std::string& out, const MovementLine& x1, const MovementLine& x2, double w) {
    for (const long long v : x1.integers) {
        AppendInt(out, v);
        out += ' ';
    }
    for (const double v : {Blend(x1.left, x2.left, w), Blend(x1.right, x2.right, w), Blend(x1.through, x2.through, w),
                           x2.base}) {
        AppendReal16(out, v);
        out += ' ';
    }
    AppendInt(out, x2.aToB);
    out += "\r\n";
}

// The averaged lines of one range of movements, or where the range met the first
// line that cannot be read.
struct AveragedRange {
    std::string text;
    std::size_t bad = 0;
    int badFile = 0;  // 1 the averaged movements, 2 this pass's; 0 none
};

}  // namespace

bool AverageMovementFiles(Context& ctx, int interval, double w) {
    if (ctx.Stopped()) return false;
    const std::string averaged = MovementFile(ctx, "Move1", interval);
    const std::string fresh = MovementFile(ctx, "Move2", interval);
    // Without movements at the first pass there is nothing to blend; the builder of
    // the records reports a missing file.
    if (!ctx.files.Exists(ctx.files.Resolve(averaged))) return true;
    WorkFileLines oldLines(ctx), newLines(ctx);
    if (!oldLines.Open(averaged, true) || !newLines.Open(fresh, true)) return false;
    // The two files list the same movements in the same order: the k-th lines of
    // the two are blended, by the workers in ranges joined in order. The first line
    // that cannot be read, the averaged file's before this pass's, stops the run.
    std::array<TakenLines, 2> taken;
    if (!TakeLines(ctx, {oldLines.Text(), newLines.Text()}, taken)) return false;
    const TakenLines& oldTaken = taken[0];
    const TakenLines& newTaken = taken[1];
    const std::size_t pairs = std::min(oldTaken.Size(), newTaken.Size());
    // More ranges than threads: the calling thread writes the blended ranges in
    // order as they come, beside the blending of the ranges after them.
    const WorkRanges threads(pairs, NetworkWorkerCount(ctx), kLeastFormattedLines);
    const WorkRanges ranges(pairs, threads.Count() == 1 ? 0 : threads.Count() * kPiecesPerThread - 1,
                            kLeastFormattedLines);
    std::vector<AveragedRange> parts(static_cast<std::size_t>(ranges.Count()));
    const auto blend = [&](std::size_t r) {
        const auto k = static_cast<int>(r);
        AveragedRange& part = parts[r];
        MovementLine x1, x2;
        const std::size_t first = ranges.First(k);
        if (first == ranges.First(k + 1)) return;
        TakenCursor olds(oldTaken, first), news(newTaken, first);
        for (std::size_t i = first; i < ranges.First(k + 1); ++i) {
            FieldLine a = olds.Next();
            FieldLine b = news.Next();
            part.badFile = !ReadMovementLine(a, x1) ? 1 : (!ReadMovementLine(b, x2) ? 2 : 0);
            if (part.badFile != 0) {
                part.bad = i;
                return;
            }
            AppendAveragedMovement(part.text, x1, x2, w);
        }
    };
    const std::string work = TempFolder(ctx) + "Move3.tmp";
    // The averaged movements are read next by the records' builder: a single
    // period keeps them in memory.
    const bool keep = !ctx.run.DynamicRun;
    std::string whole;
    BufferedOutput file;
    // A file that cannot be created is named once the lines are known to be sound.
    if (file.Create(ctx.outputs, ctx.files.Resolve(work), Overwrite::InPlace) && keep) {
        const std::size_t size = newLines.Text().size();
        whole.reserve(size + size / 8);
        file.Keep(&whole);
    }
    // The joins end at the first range with a line that cannot be read.
    const AveragedRange* badPart = nullptr;
    JoinPiecesInOrder(ctx, threads.Count(), parts.size(), blend, [&](std::size_t r) {
        AveragedRange& part = parts[r];
        if (part.badFile != 0) {
            badPart = &part;
            return false;
        }
        file.Write(part.text);
        std::string().swap(part.text);
        return true;
    });
    // What the file holds is dropped when the averaging stops before renaming it.
    const auto discard = [&] {
        file.Discard();
    };
    if (ctx.Stopped()) {
        discard();
        return false;
    }
    if (badPart != nullptr) {
        discard();
        return FailAtLine(ctx, badPart->badFile == 1 ? averaged : fresh, badPart->bad);
    }
    // One file ends before the other: it is named at its end.
    if (oldTaken.Size() != newTaken.Size()) {
        discard();
        return oldTaken.Size() < newTaken.Size() ? oldLines.FailAt(oldTaken.count) : newLines.FailAt(newTaken.count);
    }
    const bool written = file.Close();
    const int error = errno;
    file.Keep(nullptr);
    const std::string averagedPath = ctx.files.Resolve(averaged);
    DropWorkText(ctx, averagedPath);
    if (!written) {
        discard();
        ShowFatalError(ctx, "Cannot write file!", NotWritten(work, error), 0);
        return false;
    }
    if (!ctx.outputs.Rename(ctx.files.Resolve(work), averaged)) {
        ShowFatalError(ctx, LoadMessage(ctx, 3), work, 0);  // "Cannot find "
        return false;
    }
    if (keep) HoldWorkText(ctx, ctx.files.Resolve(averaged), std::move(whole));
    return true;
}

}  // namespace kez
