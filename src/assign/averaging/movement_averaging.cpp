// Averaging of the movement files: the averaged movements of the earlier passes
// ("Move1") blended with this pass's ("Move2") line by line into "Move3.tmp", which
// then takes the name of the Move1 file. The intersection records of the network
// update are built from the result.
#include "assign/averaging/movement_averaging.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assign/averaging/averaging.h"
#include "assign/intersection_records.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/project_paths.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/work_file_fields.h"
#include "platform/line_scan.h"

namespace kez {

namespace {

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

// The lines of a work file's text with something on them, and how many lines it
// holds in all.
struct TakenLines {
    std::vector<FieldLine> lines;
    std::int64_t count = 0;
};

// With workers, each takes the lines that begin in its own stretch of the text, and
// the stretches are joined in order: the lines a reading from the start takes.
// False when a worker failed (the run is stopped).
bool TakeLines(Context& ctx, std::string_view text, TakenLines& taken) {
    const WorkRanges ranges(text.size(), NetworkWorkerCount(ctx), kLeastLineBytes);
    std::vector<TakenLines> parts(static_cast<std::size_t>(ranges.Count()));
    const bool finished = RunRanges(ctx, ranges.Count(), [&](int k) {
        TakenLines& part = parts[static_cast<std::size_t>(k)];
        std::size_t pos = ranges.First(k);
        const std::size_t end = ranges.First(k + 1);
        while (pos < end && !LineStartsAt(text, pos)) ++pos;
        std::int64_t ignored = 0;
        while (pos < end) {
            const std::string_view line = TakeLine(text, pos, ignored);
            ++part.count;
            if (!FieldLine(line).AtEnd()) part.lines.emplace_back(line);
        }
    });
    if (!finished) return false;
    taken = std::move(parts[0]);
    for (std::size_t k = 1; k < parts.size(); ++k) {
        taken.lines.insert(taken.lines.end(), parts[k].lines.begin(), parts[k].lines.end());
        taken.count += parts[k].count;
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
    TakenLines oldTaken, newTaken;
    if (!TakeLines(ctx, oldLines.Text(), oldTaken) || !TakeLines(ctx, newLines.Text(), newTaken)) return false;
    const std::vector<FieldLine>& olds = oldTaken.lines;
    const std::vector<FieldLine>& news = newTaken.lines;
    const std::size_t pairs = std::min(olds.size(), news.size());
    const WorkRanges ranges(pairs, NetworkWorkerCount(ctx), kLeastFormattedLines);
    std::vector<AveragedRange> parts(static_cast<std::size_t>(ranges.Count()));
    RunRanges(ctx, ranges.Count(), [&](int k) {
        AveragedRange& part = parts[static_cast<std::size_t>(k)];
        MovementLine x1, x2;
        for (std::size_t i = ranges.First(k); i < ranges.First(k + 1); ++i) {
            FieldLine a = olds[i];
            FieldLine b = news[i];
            part.badFile = !ReadMovementLine(a, x1) ? 1 : (!ReadMovementLine(b, x2) ? 2 : 0);
            if (part.badFile != 0) {
                part.bad = i;
                return;
            }
            AppendAveragedMovement(part.text, x1, x2, w);
        }
    });
    if (ctx.Stopped()) return false;
    for (const AveragedRange& part : parts) {
        if (part.badFile != 0) return FailAtLine(ctx, part.badFile == 1 ? averaged : fresh, part.bad);
    }
    // One file ends before the other: it is named at its end.
    if (olds.size() < news.size()) return oldLines.FailAt(oldTaken.count);
    if (news.size() < olds.size()) return newLines.FailAt(newTaken.count);
    const std::string work = TempFolder(ctx) + "Move3.tmp";
    // The averaged movements are read next by the records' builder: a single
    // period keeps them in memory.
    const bool keep = !ctx.run.DynamicRun;
    std::string whole;
    if (keep) {
        std::size_t size = 0;
        for (const AveragedRange& part : parts) size += part.text.size();
        whole.reserve(size);
        for (AveragedRange& part : parts) {
            whole += part.text;
            std::string().swap(part.text);
        }
    }
    const std::string averagedPath = ctx.files.Resolve(averaged);
    DropWorkText(ctx, averagedPath);
    BufferedOutput file;
    bool written = file.Create(ctx.files.Resolve(work));
    if (written) {
        if (keep) {
            file.Write(whole);
        } else {
            for (const AveragedRange& part : parts) file.Write(part.text);
        }
        written = file.Close();
    }
    ctx.files.Invalidate(TempFolder(ctx));
    if (!written) {
        file.Discard();
        ShowFatalError(ctx, "Cannot write file!", work, 0);
        return false;
    }
    ctx.files.Remove(averagedPath);
    if (!ctx.files.Rename(ctx.files.Resolve(work), averaged)) {
        ShowFatalError(ctx, LoadMessage(ctx, 3), work, 0);  // "Cannot find "
        return false;
    }
    ctx.files.Invalidate(TempFolder(ctx));
    if (keep) HoldWorkText(ctx, ctx.files.Resolve(averaged), std::move(whole));
    return true;
}

}  // namespace kez
