#include "model/messages/outside_stop.h"

#include <mutex>

#include "model/context.h"

namespace kez {

void StopRunFor(Context& ctx, const std::string& line) {
    ctx.StopRun();
    FatalRecord& record = ctx.run.FirstFatal;
    const std::lock_guard<std::mutex> guard(record.Lock);
    if (!record.Open || record.Kept) return;
    record.Kept = true;
    record.Line = line;
}

}  // namespace kez
