// The steps of the travel demand models are all built; no stand-in is left here.
#include "demand/demand_services.h"
