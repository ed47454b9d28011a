// Stand-ins for the steps of the travel demand models that are not built yet.
#include "demand/demand_services.h"

namespace kez {

// Stand-in until the user trip tables are built: adds no vehicle trips, K
// factors, growth-factor or refined tables to the class-1 table.
void AddClassOneTables(Context&) {}
// Stand-in until the user trip tables are built: changes no time.
void ReadUserTimeTable(Context&, int) {}
// Stand-in until the demand models are built: writes nothing.
void WriteDistrictTrips(Context&, int) {}

}  // namespace kez
