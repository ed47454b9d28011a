// The steps of the network preparation and path building that the pass
// preparation calls: adjacency, zone nodes and turn ranks, micro trips, the zone
// split, the tag and district lists, complex intersections and the turns file,
// the added link times and up-nodes (each in the header of its own), and the paths
// of every class.
#pragma once

#include "model/context.h"
#include "paths/preparation/added_times.h"
#include "paths/preparation/adjacency.h"
#include "paths/preparation/intersection_turns.h"
#include "paths/preparation/micro_trips.h"
#include "paths/preparation/tag_lists.h"
#include "paths/zones/zone_geometry.h"
#include "paths/zones/zone_split.h"

namespace kez {

// Shortest-path trees and zone-to-zone times of every class in use.
void BuildAllPaths(Context& ctx);
// The path workers' slots go, with their searches' arrays: BuildAllPaths keeps
// them from one interval's path building to the next and lets them go after the
// pass's last; the pass drivers call this also before the averaging, for a pass
// whose path buildings were stopped.
void ReleasePathWorkerSlots(Context& ctx);

}  // namespace kez
