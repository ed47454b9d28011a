// The mode split of one purpose: every zone pair's person trips divided over
// the modes by the nested logit model in both directions, turned into vehicle
// or period trips, and added into the OD row files of the modes.
#pragma once

#include <array>
#include <vector>

#include "demand/generation/zone_inputs.h"

namespace kez {

struct Context;

// The transit data of a zone from "Splits.tmp".
struct TransitSplit {
    double Factor = 1;               // the zone's transit split factor
    std::array<double, 9> Captivity{};  // [purpose 1..8]
    double ValueA = 0, ValueB = 0;   // the two transit zone values
};

// What the distribution step hands the split.
struct SplitInputs {
    std::vector<ZoneValues> Zonal;        // [internal zone 1..InternalZoneCount], "Zonal.tmp"
    std::vector<TransitSplit> Splits;     // [zone 1..ZoneCount]; empty when transit is not modelled
    int LastPurpose = 1;                  // the last purpose that has a table to split
};

// The split of purpose p with its trips in TripTable. A fatal error (91, 97)
// stops the run; the rows of the origin in hand are then not written.
void SplitPurposeByMode(Context& ctx, int p, const SplitInputs& inputs);

}  // namespace kez
