// Stand-ins for the steps of the reports and time-interval results.
#include "reports/reports_services.h"

namespace kez {

// Stand-in until the emission tables are built: adds nothing.
void AddLinkEmissions(Context&, double, double, double, int, int) {}
// Stand-in until the emission tables are built: clears nothing.
void ClearEmissions(Context&) {}
// Stand-in until the reports are built: adds nothing.
void AddQueuePenalties(Context&) {}
// Stand-in until the reports are built: computes nothing.
void ComputeQueueLengths(Context&) {}
// Stand-in until the reports are built: writes nothing.
void LabelDelayReports(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void LabelDistrictReports(Context&) {}
// Stand-in until the reports are built: writes nothing.
void LabelODFactors(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void LabelTripEndReports(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void LabelVolumeReports(Context&, int) {}
// Stand-in until the reports are built: reads no table and answers True, as when
// the project has no emission-factor files.
bool LoadEmissionFactors(Context&) { return true; }
// Stand-in until the reports are built: merges nothing.
void MergeIntervalOutputs(Context&) {}
// Stand-in until the reports are built: splits nothing.
void SplitRecordsByInterval(Context&, bool) {}
// Stand-in until the reports are built: writes nothing.
void WriteLinkRMSE(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void WriteMOEReport(Context&, const ClassTotals&, const ClassTotals&, double, double, int) {}
// Stand-in until the reports are built: writes nothing.
void WriteTimeRatioReport(Context&, const TimeRatioTable&, int) {}
// Stand-in until the reports are built: writes nothing.
void WriteAddSplits(Context&) {}
// Stand-in until the reports are built: writes nothing.
void WriteCycleLengthReport(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void WriteDelayTables(Context&) {}
// Stand-in until the reports are built: writes nothing.
void WriteMovementReport(Context&, int) {}
// Stand-in until the reports are built: writes nothing.
void WriteQueueLengthReport(Context&) {}

}  // namespace kez
