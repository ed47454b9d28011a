// The expression variable tables of the mode split.
#include "demand/mode_split/split_variables.h"

#include <cstring>

#include "demand/demand_state.h"
#include "demand/mode_split/mode_split.h"
#include "model/context.h"

namespace kez {
namespace {

// Column of the split-set kind and of the occupancy-set kind in a zone's ZoneParameterSets row:
// the split set picks the fare time and the occupancy set picks the occupancy.
constexpr std::size_t kKindSplit = static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit));
constexpr std::size_t kKindOccupancy = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
// Byte offset of the zone attribute widths in a variable table.
constexpr std::size_t kWidthsOffset = 2428;

}  // namespace

// Fills both tables with the cells that stay the same for every pair of the purpose. StartOrigin
// and SetPair later overwrite only their own cells, so every other cell keeps the 0 from fill.
SplitVariables::SplitVariables(const Context& ctx, const SplitInputs& inputs, int p, const std::array<bool, 9>& uses)
    : ctx_(ctx), inputs_(inputs), purpose_(static_cast<std::size_t>(p)), uses_(uses) {
    const bool transit = uses_[2];
    for (ExpressionVariables& v : tables_) {
        v.fill(0);
        const auto& widths = ctx.model.network.ZoneAttributeWidths;
        auto* bytes = reinterpret_cast<unsigned char*>(v.data());
        // Widths 1..100 go into the bytes of the double array as 32-bit integers, attribute a at
        // byte 2428 + 4(a-1). For example, attribute 3 takes bytes 2436..2439.
        for (std::size_t a = 1; a <= 100; ++a) {
            const auto width = static_cast<std::int32_t>(widths[a]);
            std::memcpy(bytes + kWidthsOffset + (a - 1) * sizeof width, &width, sizeof width);
        }
        v[222] = transit ? ctx.model.transit.TransitStartHour : 0;
        v[223] = transit ? ctx.model.transit.TransitEndHour : 0;
        v[224] = ctx.run.CurrentInterval;
        v[227] = ctx.model.network.ZoneCount;
        v[239] = ctx.model.network.HighwayStartHour;
        v[240] = ctx.model.network.HighwayEndHour;
    }
}

void SplitVariables::ZoneCells(ExpressionVariables& v, std::size_t first, std::size_t further, int zone) const {
    // Zone 0 and any zone above InternalZoneCount get zeros in both the value block and the two
    // further cells.
    if (zone >= 1 && zone <= ctx_.model.InternalZoneCount) {
        const ZoneValues& values = inputs_.Zonal[static_cast<std::size_t>(zone)];
        std::memcpy(&v[first], &values[1], kZoneValueCount * sizeof(double));
        v[further] = values[101];
        v[further + 1] = values[102];
    } else {
        std::memset(&v[first], 0, kZoneValueCount * sizeof(double));
        v[further] = v[further + 1] = 0;
    }
}

void SplitVariables::TimeCells(ExpressionVariables& v, int from, int to) const {
    const SkimTableState& skims = ctx_.model.skims;
    // An empty skim table gives kUnreachableTime, not 0. A mode the purpose does not use gives 0
    // below.
    const auto time = [](const ZoneTable<std::int16_t>& table, int a, int b) -> double {
        return table.Empty() ? kUnreachableTime : table(a, b);
    };
    v[203] = time(skims.HighwayTimes, from, to);
    v[204] = time(skims.HighwayTimes, to, from);
    v[205] = uses_[2] ? time(skims.TransitTimes, from, to) : 0;
    v[206] = uses_[2] ? time(skims.TransitTimes, to, from) : 0;
    v[207] = uses_[3] ? time(skims.ModeTimes[2], from, to) : 0;
    v[208] = uses_[3] ? time(skims.ModeTimes[2], to, from) : 0;
    // Mode m takes cells 229 + 2(m-4) and the next one, so mode 4 takes 229 and 230 and mode 8
    // takes 237 and 238. Its skim is ModeTimes[m-1], as mode 3's is ModeTimes[2].
    for (std::size_t m = 4; m <= 8; ++m) {
        const std::size_t cell = 229 + 2 * (m - 4);
        v[cell] = uses_[m] ? time(skims.ModeTimes[m - 1], from, to) : 0;
        v[cell + 1] = uses_[m] ? time(skims.ModeTimes[m - 1], to, from) : 0;
    }
    const ZoneTable<float>& distances = skims.TripDistances;
    v[220] = distances.Empty() ? 0 : distances(from, to);
    v[221] = distances.Empty() ? 0 : distances(to, from);
    const bool splits = !inputs_.Splits.empty();
    v[209] = splits ? inputs_.Splits[static_cast<std::size_t>(from)].ValueA : 0;
    v[210] = splits ? inputs_.Splits[static_cast<std::size_t>(to)].ValueB : 0;
    v[211] = from;
    v[212] = to;
}

// Must run before the SetPair calls of origin i, because SetPair reads i_ and leaves cells 1..100,
// 213, 214, 219, 225 and 228 of the direct table to this call.
void SplitVariables::StartOrigin(int i) {
    i_ = i;
    const DemandState& d = *ctx_.demand;
    // The origin is the from zone of the direct table and the to zone of the reverse one.
    ZoneCells(tables_[0], 1, 213, i);
    ZoneCells(tables_[1], 102, 215, i);
    const auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(i)];
    const double occupancy = ctx_.params.Occupancy[sets[kKindOccupancy]][purpose_];
    const double fare = d.FareTime[sets[kKindSplit]][purpose_];
    // For an external origin the row ends at the last internal zone, otherwise at the last zone.
    // For example, with 100 internal zones of 120, origin 110 gives 100 and origin 5 gives 120.
    const double last = i > ctx_.model.InternalZoneCount ? ctx_.model.InternalZoneCount : ctx_.model.network.ZoneCount;
    for (ExpressionVariables& v : tables_) {
        v[219] = occupancy;
        v[225] = fare;
        v[228] = last;
    }
}

void SplitVariables::SetPair(int j) {
    const DemandState& d = *ctx_.demand;
    // The reverse table swaps the roles: j is its from zone, so TimeCells gets (j, i_) there.
    ZoneCells(tables_[0], 102, 215, j);
    ZoneCells(tables_[1], 1, 213, j);
    TimeCells(tables_[0], i_, j);
    TimeCells(tables_[1], j, i_);
    const auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(j)];
    const double occupancy = ctx_.params.Occupancy[sets[kKindOccupancy]][purpose_];
    const double fare = d.FareTime[sets[kKindSplit]][purpose_];
    for (ExpressionVariables& v : tables_) {
        // Cell 218 holds j's occupancy and 226 j's fare. Cells 219 and 225 keep i's values from
        // StartOrigin.
        v[218] = occupancy;
        v[226] = fare;
    }
}

}  // namespace kez
