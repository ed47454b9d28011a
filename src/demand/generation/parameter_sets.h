// Settling the parameter set of every zone for each of the seven parameter kinds:
// the zone codes of the network, the user's "AddParam.txt", and the defaults of
// the study area's urban size class.
#pragma once

#include "demand/generation/zone_inputs.h"

namespace kez {

struct Context;
struct ParameterStore;

// Sets from each modelled zone's code (its value 10, when the network's zones
// carry a parameter-set code): characters 1..6 (1..7 in a time-interval run
// without InterpolateRates 'Y') are the sets of kinds 1..6 (1..7): '1'..'9', 'A'
// or 'a' for 10; any other character leaves the kind unset. Zones of kind 6 take no code.
void ApplyZoneCodes(Context& ctx, const ZoneInputs& inputs);
// "AddParam.txt" of the project folder: labelled tables of zones by parameter-kind
// name (matched without regard to case, each table by its own columns), each value
// a set 0..10 that replaces the zone's set of the kind. False after a fatal error
// (messages 565-572).
bool ReadAddParam(Context& ctx);
// ParameterSetsUsed from the sets of zones 1..ZoneCount.
void MarkParameterSetsUsed(Context& ctx);
// The urban size class 1..4 of `urbanSize` by Break1..Break3.
int AreaClassOf(const ParameterStore& params, double urbanSize);
// The defaults: AreaClass for hour and production rates, set 1 for the other
// kinds, for every zone whose set of a kind is still 0 (and marked used); with
// interpolated interval rates every zone's interval-rate set follows its hour-rate set.
void ApplyDefaultParameterSets(Context& ctx);

}  // namespace kez
