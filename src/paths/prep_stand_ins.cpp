// Stand-ins until the network preparation is built.
#include "paths/prepared_network.h"

namespace kez {

// Stand-in: no polygon holds any point.
int PointInPolygon(int, int, const vertexarray&, int) { return 0; }
// Stand-in: writes nothing.
void WritePolygons(Context&) {}
// Stand-in: loads no penalties.
void LoadTurnPenalties(Context&) {}

}  // namespace kez
