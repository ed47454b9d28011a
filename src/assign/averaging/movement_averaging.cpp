// Averaging of the movement files: the averaged movements of the earlier passes
// ("Move1") blended with this pass's ("Move2") line by line into "Move3.tmp", which
// then takes the name of the Move1 file. The intersection records of the network
// update are built from the result.
#include "assign/averaging/movement_averaging.h"

#include <string>

#include "assign/averaging/averaging.h"
#include "assign/intersection_records.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "model/tables/work_file_fields.h"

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
    std::string out;
    FieldLine a, b;
    MovementLine x1, x2;
    for (;;) {
        const bool more1 = oldLines.Next(a);
        const bool more2 = newLines.Next(b);
        if (!more1 && !more2) break;
        // The two files list the same movements in the same order.
        if (!more1) return oldLines.Fail();
        if (!more2) return newLines.Fail();
        if (!ReadMovementLine(a, x1)) return oldLines.Fail();
        if (!ReadMovementLine(b, x2)) return newLines.Fail();
        for (const long long v : x1.integers) {
            AppendInt(out, v);
            out += ' ';
        }
        for (const double v : {Blend(x1.left, x2.left, w), Blend(x1.right, x2.right, w),
                               Blend(x1.through, x2.through, w), x2.base}) {
            AppendReal16(out, v);
            out += ' ';
        }
        AppendInt(out, x2.aToB);
        out += "\r\n";
    }
    const std::string work = TempFolder(ctx) + "Move3.tmp";
    BufferedOutput file;
    const bool written = file.Create(ctx.files.Resolve(work)) && (file.Write(out), file.Close());
    ctx.files.Invalidate(TempFolder(ctx));
    if (!written) {
        file.Discard();
        ShowFatalError(ctx, "Cannot write file!", work, 0);
        return false;
    }
    ctx.files.Remove(ctx.files.Resolve(averaged));
    if (!ctx.files.Rename(ctx.files.Resolve(work), averaged)) {
        ShowFatalError(ctx, LoadMessage(ctx, 3), work, 0);  // "Cannot find "
        return false;
    }
    ctx.files.Invalidate(TempFolder(ctx));
    return true;
}

}  // namespace kez
