// What the run drivers call of the file tools.
#include "ui/ui_services.h"

#include "ui/file_convert/file_conversions.h"

namespace kez {

void RunAutoConversions(Context& ctx) { RunAutoConversions(ctx, ProgramConverters()); }

}  // namespace kez
