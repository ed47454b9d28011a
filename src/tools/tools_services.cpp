// What the run drivers call of the file tools.
#include "tools/tools_services.h"

#include "tools/file_conversions.h"

namespace kez {

void RunAutoConversions(Context& ctx) { RunAutoConversions(ctx, ProgramConverters()); }

}  // namespace kez
