// The program's own services of the writers of loaded networks.
#include "assign/network/loaded_network_state.h"
#include "intersections/intersections_services.h"
#include "refine/refine_services.h"
#include "reports/reports_services.h"

namespace kez {

// Binds each listed service to the kez function of the same name, so a writer holding this object
// reaches the intersection delays, ramp delay, emissions, the reports and split-link reading
// through these members.
NetworkWriterServices::NetworkWriterServices()
    : ComputeIntersectionDelays(kez::ComputeIntersectionDelays),
      AverageRampDelay(kez::AverageRampDelay),
      ClearEmissions(kez::ClearEmissions),
      AddLinkEmissions(kez::AddLinkEmissions),
      WriteTimeRatioReport(kez::WriteTimeRatioReport),
      WriteMOEReport(kez::WriteMOEReport),
      WriteLinkRMSE(kez::WriteLinkRMSE),
      ReadSplitLinks(kez::ReadSplitLinks),
      WriteMovementReport(kez::WriteMovementReport) {}

}  // namespace kez
