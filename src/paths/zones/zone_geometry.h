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

// The bounding box of a polygon's vertices. A point above, below or right of it is
// outside the polygon (PointInPolygon gives 0); one left of it may not be.
struct PolygonBox {
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    static PolygonBox Of(const VertexPoint* vertices, int count);
    bool Empty() const { return maxX < minX; }
    // True when PointInPolygon gives 0 for the point whatever the polygon's shape.
    bool Excludes(int x, int y) const { return Empty() || y < minY || y > maxY || x > maxX; }
};

// A run of grid points of one row that PointInPolygon gives `where` (1 boundary, 2 inside).
struct PolygonRun {
    int x0 = 0, x1 = 0;  // first and last x, inclusive
    int where = 0;
};
// The points x = xLow .. xHigh of row y for which PointInPolygon is not 0, as runs
// in ascending x, found from the row's edge crossings in one sweep.
void ClassifyPolygonRow(const VertexPoint* vertices, int count, int y, int xLow, int xHigh,
                        std::vector<PolygonRun>& runs);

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

// A lookup of zones by point for many LocateZone calls. Zones are found through
// bands of latitude, in ascending zone number; only zones whose box cannot hold
// the point (above, below or right of it) are passed over.
class ZoneLocator {
public:
    explicit ZoneLocator(const Context& ctx);
    int Locate(double longitude, double latitude, int& zoneNode) const;

private:
    const Context& ctx_;
    std::vector<PolygonBox> boxes_;  // by zone 1 .. CentroidCount
    std::vector<int> bandZones_;     // zone numbers, band after band
    std::vector<int> bandStart_;     // first entry of each band in bandZones_, one more at the end
    long long minY_ = 0, bandHeight_ = 1;
    int bands_ = 0;
};

// "polygons.tmp" (temporary folder): per zone 1 .. ZoneCount the centroid node
// and vertex count, then the longitude/latitude vertices.
void WritePolygons(Context& ctx);

}  // namespace kez
