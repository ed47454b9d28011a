// Stand-in for the file tools that the run drivers call.
#include "ui/ui_services.h"

namespace kez {

// Stand-in until the file-conversion tools are built: converts nothing.
void RunAutoConversions(Context&) {}

}  // namespace kez
