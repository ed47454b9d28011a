// How path building reads what the network preparation leaves: the adjacency
// blocks by position, the turn penalties loaded for an in-link, and the zone
// polygons.
#pragma once

#include <cstddef>
#include <span>

#include "model/context.h"

namespace kez {

// Adjacency positions run from 1 and index the blocks directly (element 0 unused).
inline std::size_t AdjacencyIndex(int position) { return static_cast<std::size_t>(position); }

// The valid turn-penalty entries of in-link `link` (empty when none are loaded).
inline std::span<const LinkPenaltyRecord> TurnPenaltiesOf(const Context& ctx, int link) {
    const auto& all = ctx.model.LinkPenalties;
    if (link < 0 || static_cast<std::size_t>(link) >= all.size()) return {};
    return all[static_cast<std::size_t>(link)];
}

// No turn penalties loaded.
inline void ClearTurnPenalties(Context& ctx) { std::vector<LinkPenaltyArray>().swap(ctx.model.LinkPenalties); }

// ---- Stand-ins until the network preparation is built (prep_stand_ins.cpp) ----
int PointInPolygon(int x, int y, const vertexarray& vertices, int count);
void WritePolygons(Context& ctx);
void LoadTurnPenalties(Context& ctx);

// The zone's polygon holds the point (boundary included).
inline bool ZoneHoldsPoint(const NodeRecord& zone, int x, int y) {
    return zone.VertexCount > 0 && PointInPolygon(x, y, zone.Vertices, zone.VertexCount) != 0;
}

}  // namespace kez
