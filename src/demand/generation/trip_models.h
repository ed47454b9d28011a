// The production and attraction models: each fills ZoneProductions or
// ZoneAttractions of the internal zones for the eight purposes from the zone's
// values, its parameter set (kind 4 for productions, kind 5 for attractions)
// and the user's rates, coefficients or expressions. Zones of kind 6 carry
// fixed trips among their values instead (productions of purposes 1..4 in
// values 1..4 and 5..8 in 13..16; attractions 1..4 in 5..8 and 5..8 in 17..20).
#pragma once

#include <vector>

#include "demand/demand_state.h"
#include "demand/generation/zone_inputs.h"

namespace kez {

struct Context;

// Attractions by expression (UserAttrs 'Y') or linear in the zone's values.
void ComputeAttractions(Context& ctx, const ZoneInputs& inputs);
// Productions by expression (UserProds 'Y'), else by DefaultProd: 'C'
// cross-classification, 'N' rate curve (income brackets with RatesByIncome),
// 'Y' constant rate, any other letter none; then, unless by expression, the
// linear production term. False after the fatal error of an Inflation that
// income brackets cannot divide by.
bool ComputeProductions(Context& ctx, const ZoneInputs& inputs);
// The external stations become zones of kind 6 with their productions and attractions.
void ExternalStationTrips(Context& ctx, const ZoneInputs& inputs);
// Each tag's trips ([tag 1..PATagCount], 8 productions then 8 attractions) added to its zone.
void SpecialGenerators(Context& ctx, const ZoneInputs& inputs, const std::vector<TripEndValues>& tagTrips);

// The trips per household and purpose percentages of the rate-curve table at
// `x` autos per household: a row whose key equals x, the straight line between
// the two rows whose keys enclose x, the first row below the first key, else the last row.
ProductionRateRow CurveRate(const std::vector<ProductionRateRow>& table, double x);
// The income bracket of `x` (income over Inflation): the first row whose key
// exceeds x, the next row when x lies between two keys, else the last row.
const ProductionRateRow& IncomeBracketRate(const std::vector<ProductionRateRow>& table, double x);

}  // namespace kez
