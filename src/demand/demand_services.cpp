// Stand-ins for the steps of the travel demand models that are not built yet.
#include "demand/demand_services.h"

namespace kez {

// Stand-in until the demand models are built: adds nothing.
void AddFratarTrips(Context&, int, int, TripTableArray&) {}
// Stand-in until the demand models are built: reads nothing, changes nothing.
void AddUserTripTable(Context&, TextReader&, double, int, int, int, bool, bool, bool) {}
// Stand-in until the demand models are built: does nothing.
void DistributeTrips(Context&) {}
// Stand-in until the demand models are built: writes nothing.
void WriteDistrictTrips(Context&, int) {}

}  // namespace kez
