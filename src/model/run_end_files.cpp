// The run's end list of consumed work files.
#include "model/run_end_files.h"

#include "model/context.h"
#include "platform/files.h"

namespace kez {

void DeleteAtRunEnd(Context& ctx, const std::string& path) {
    std::vector<std::string>& list = ctx.run.RunEndDeletions;
    // Normalising first and comparing without regard to case keep one entry for spellings that
    // differ only in separators or case.
    const std::string name = NormalisePath(path);
    for (const std::string& listed : list) {
        if (EqualsNoCase(listed, name)) return;
    }
    list.push_back(name);
}

void DeleteRunEndFiles(Context& ctx) {
    for (const std::string& path : ctx.run.RunEndDeletions) ctx.outputs.Remove(path);
    // Emptied afterwards, so a second call removes nothing again.
    ctx.run.RunEndDeletions.clear();
}

}  // namespace kez
