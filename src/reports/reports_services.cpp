// Stand-ins for the steps of the reports and time-interval results.
#include "reports/reports_services.h"

namespace kez {

// Stand-in until the reports are built: merges nothing.
void MergeIntervalOutputs(Context&) {}
// Stand-in until the reports are built: writes nothing.
void WriteDelayTables(Context&) {}

}  // namespace kez
