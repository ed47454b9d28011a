// How path building reads what the network preparation leaves: the adjacency
// blocks by position and the turn penalties loaded for an in-link.
#pragma once

#include <cstddef>
#include <span>

#include "model/context.h"
#include "paths/preparation/network_prep_state.h"

namespace kez {

// Adjacency positions run from 1 and index the blocks directly (element 0 unused).
inline std::size_t AdjacencyIndex(int position) { return static_cast<std::size_t>(position); }

// The loaded turn-penalty entries of in-link `link` (empty when none are loaded).
inline std::span<const LinkPenaltyRecord> TurnPenaltiesOf(const Context& ctx, int link) {
    const auto& all = ctx.model.LinkPenalties;
    const auto& counts = ctx.prep->LinkPenaltyCounts;
    const auto l = static_cast<std::size_t>(link);
    if (link < 0 || l >= all.size() || l >= counts.size() || counts[l] <= 0) return {};
    return {all[l].data(), std::min(all[l].size(), static_cast<std::size_t>(counts[l]))};
}

// No turn penalties loaded: every in-link's count 0.
inline void ClearTurnPenalties(Context& ctx) {
    std::vector<LinkPenaltyArray>().swap(ctx.model.LinkPenalties);
    ctx.prep->LinkPenaltyCounts.assign(static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0)) + 1, 0);
}

}  // namespace kez
