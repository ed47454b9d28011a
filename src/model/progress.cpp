#include "model/progress.h"

#include <algorithm>
#include <mutex>

#include "model/context.h"

namespace kez {

std::int64_t ComputeProgressTotal(const Context& ctx) {
    std::int64_t classes = 1;
    // Class 1 and each class 2..10 with a letter (a letter of class 1 is none of its own).
    for (int i = 2; i <= 10; ++i) {
        const char c = ctx.params.ClassList[static_cast<std::size_t>(i)];
        if (c >= 'A' && c <= 'Z') ++classes;
    }
    return kProgressUnitsPerOrigin * classes * std::int64_t{ctx.run.IntervalCount} *
           std::int64_t{ctx.model.network.NetworkZoneCount} * (std::int64_t{ctx.params.EquilibriumIter} + 1);
}

int ProgressPosition(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done <= 0) return 0;
    // done x 100 may pass 2^63 only for absurd counts; divide first then.
    const std::int64_t position = done <= INT64_MAX / 100 ? done * 100 / total : done / total * 100;
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, 100));
}

void ShowProgress(Context& ctx) { ctx.host.SetProgress(ProgressPosition(ctx.run.ProgressDone, ctx.run.ProgressTotal)); }

void AdvanceProgress(Context& ctx, std::int64_t units, bool show) {
    std::int64_t done = 0;
    std::int64_t total = 0;
    {
        std::lock_guard<std::mutex> lock(ctx.run.ThreadLock);
        ctx.run.ProgressDone += units;
        done = ctx.run.ProgressDone;
        total = ctx.run.ProgressTotal;
    }
    // Only the showing thread posts, one value after another, each read after the
    // last: the positions it posts never go back.
    if (show && total > 0) ctx.host.SetProgress(ProgressPosition(done, total));
}

void CompleteProgress(Context& ctx) {
    RunState& run = ctx.run;
    run.ProgressDone = std::max(run.ProgressDone, run.ProgressTotal);
    ctx.host.SetProgress(100);
}

}  // namespace kez
