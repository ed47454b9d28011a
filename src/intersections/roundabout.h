// Roundabout entries of some-way intersections ('O' a two-lane entry, 'o' one
// lane): entry capacities against the circulating flow and the entry delay. The
// entry flow of a roundabout approach is its right-turn volume.
#pragma once

namespace kez {

struct Context;
struct ParameterStore;

// Entry capacity of a roundabout lane against circulating flow vc (veh/h), with
// critical gap tc, follow-up tf and intra-bunch headway h (seconds); F from 4800
// veh/h of circulating flow on, never below F.
double RoundaboutEntryCapacity(double vc, double tc, double tf, double h, double F);

struct RoundaboutEntry {
    double right = 0;    // the right-hand lane (the one lane of 'o')
    double through = 0;  // the left-hand lane of 'O'; 0 for 'o'
};
// The entry's lane capacities against circulating flow vc on `circulating` (1 or 2) lanes.
RoundaboutEntry RoundaboutEntryCapacities(const ParameterStore& p, char code, int circulating, double vc, double F);
// The entry delay of flow R (seconds per vehicle): control delay of each lane plus
// the speed-change delay `scd` of the vehicles that must stop; T the analysis period.
double RoundaboutEntryDelay(const ParameterStore& p, char code, double R, double cR, double cT, double scd, double T);

// The follow-up times the entries divide by.
bool CheckRoundaboutKeys(Context& ctx);

}  // namespace kez
