// The steps of traffic assignment and equilibrium that the run drivers call:
// loading the classes, averaging the passes, the loaded networks, the micro
// trips and the select-zone flags. The zone-spread micro trips are stand-ins until
// they are built.
#pragma once

#include <string>

#include "model/context.h"

namespace kez {

// Loads TripTable of the class onto the path trees of the pass and adds the link
// volumes into the class volumes of CurrentInterval.
void AssignClass(Context& ctx, int VehicleClass);
// Averages the pass's new loading into the working state (interval 0 in a
// single-period run) and sets IntervalRMSChange[interval].
void AverageVolumes(Context& ctx, int interval);
// Writes the loaded network of the interval ("Output.dta", or "OutputFreeFlow.dta" for
// a free-flow call, or "Output" + p + "Perturb.dta" for perturbation pattern p; the
// interval before ".dta" with time intervals): a copy of the network read at the pass
// with congested times and loaded volumes, and the ground-count volume files
// "groundvol" and "bidirectvol" + interval + ".tmp" (assign/network/loaded_network.cpp).
void CreateLoadedNetwork(Context& ctx, int Interval, bool FreeFlow, int Perturbation);
// Empties NodeApproaches at the end of a pass; its records are kept for the next
// reading of the same "Turns.tmp" (KeepApproaches).
void FreeLefts(Context& ctx);
// Free the micro-trip lists that LoadMicroTripsSpread and LoadMicroTrips built.
void FreeMicroTripsSpread(Context& ctx);
void FreeMicroTrips(Context& ctx);
// Read the micro trips of the current interval from "BigMicroODTable.txt".
void LoadMicroTripsSpread(Context& ctx);
void LoadMicroTrips(Context& ctx);
// Sets ZoneSelected from the "<S>" labels of "NodeLabl.txt" and SelectZonesPresent.
void ReadSelectZones(Context& ctx);
// The name of a class volume network: Mask + stem (+ class letter above class 1) + ".dta",
// or + interval + ".DTA" with time intervals.
std::string ClassVolumeNetworkName(const Context& ctx, const std::string& stem, int vehicleClass, int interval);
// Writes Mask + Stem (+ class letter, + interval) + ".dta" with the volumes of the class and interval.
void WriteClassVolumeNetwork(Context& ctx, int Interval, int VehicleClass, const ClassVolumeBlocks& VolumesAB,
                             const ClassVolumeBlocks& VolumesBA, const std::string& Stem);
// Writes "SelMatrix" (+ interval) + ".txt" from the select-link path records of the pass.
void WriteSelectLinkMatrix(Context& ctx);

}  // namespace kez
