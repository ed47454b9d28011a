// Zone polygons: the one point-in-polygon test of the preparation, the loading
// nodes of every zone and the zone of every node, the zone and nearest loading
// node of a longitude/latitude point, and the polygon work file of path building.
#pragma once

#include <vector>

#include "model/context.h"

namespace kez {

// Where a point lies against a polygon: 0 outside, 1 on the boundary, 2 inside.
// A crossing count along the ray toward increasing x, with the rules of vertices
// that are local extremes and of horizontal runs of edges.
int PointInPolygon(int x, int y, const VertexPoint* vertices, int count);
inline int PointInPolygon(int x, int y, const vertexarray& vertices, int count) {
    return PointInPolygon(x, y, vertices.data(), count);
}

// CentroidNumber of every node that is not a centroid or external station (the
// lowest zone whose polygon holds it, 0 when none), and NumberIntersections and
// IntersectionList of every zone with a polygon: its loading nodes (nodes of
// type 1 or 4 with a link and a nonzero AreaWeight inside or on its polygon, only
// with ZoneSpread 'Y') in ascending node number.
void FindZoneNodes(Context& ctx);

// The zone of a point (degrees): `zoneNode` is the centroid node of the first zone
// whose longitude/latitude polygon holds the point, 0 when none. The result is 0
// without a zone; otherwise 1 without zone spreading, and with ZoneSpread 'Y' the
// position (1-based) in the zone's IntersectionList of the nearest loading node of
// positive AreaWeight, 0 when the zone has none.
int LocateZone(const Context& ctx, double longitude, double latitude, int& zoneNode);

// A lookup of zones by point for many LocateZone calls: the zones whose bounding
// box holds a point, in ascending zone number. Built from the polygons of the
// network as read; LocateZone builds one per call.
class ZoneLocator {
public:
    explicit ZoneLocator(const Context& ctx);
    int Locate(double longitude, double latitude, int& zoneNode) const;

private:
    const Context& ctx_;
    std::vector<int> zones_;      // zone numbers by cell, cells in row order
    std::vector<int> cellStart_;  // first entry of each cell in zones_, one more at the end
    long long minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
    int columns_ = 0, rows_ = 0;
};

// "polygons.tmp" (temporary folder): per zone 1 .. ZoneCount the centroid node
// and vertex count, then the longitude/latitude vertices.
void WritePolygons(Context& ctx);

}  // namespace kez
