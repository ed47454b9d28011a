// The networks of the averaging: the averaged network of the earlier passes
// ("Working.dta") and the loading of this pass ("Output.dta") are read into the
// averaging frame, and the network update writes the averaged network whose times
// the next pass's paths use, with the root-mean-square change of the link volumes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/network/link_value_slots.h"

namespace kez {

// What one call of the averaging shares between its steps (one interval).
struct AveragingFrame {
    int interval = 0;  // 0 in a single-period run, else 1..255
    int n = 0;         // passes done
    double w = 1;      // the weight of this pass
    bool compatible = true;
    // The Working network (0) and the Output network (1).
    std::array<std::string, 2> files;
    std::array<int, 2> linkCount{}, zoneCount{}, nodeCount{};
    // Total volumes (base volume included) of link l by network and direction A to B (0), B to A (1).
    std::array<std::array<std::vector<double>, 2>, 2> volumes;
    // Of the Working network: capacity A to B, and the type of a timed link (1 to 4; 0 for the others).
    std::vector<double> workingCapacity;
    std::vector<unsigned char> workingType;
    // Intrazonal trips of zone z (1-based, zones in node order) of both networks.
    std::array<std::vector<double>, 2> zoneValues;
    // The averaged link volumes of the lettered classes in use (2..10) by direction,
    // zero until the averaging of their class volume networks fills them; the network
    // update reads them for the emissions by class and the heavy-vehicle shares.
    std::array<DirectedLinkVolumes, 11> classVolumes;
    // Sum of squared volume changes and the link directions averaged (main update).
    double squaredChange = 0;
    long long directions = 0;

    // The slot k of the interval's files and factors: the interval, or 1 in a single-period run.
    int Slot() const { return interval < 1 ? 1 : interval; }
    // The averaged total volume of link l in direction d.
    double Average(int l, int d) const;
    // The averaged intrazonal trips of zone z.
    double AverageZone(int z) const;
};

// What the averaging takes of a link record besides its volumes: a one-way link's
// base volume (4) and capacity (5), a two-way link's base volumes (5, 6) and
// capacity A to B (7).
inline constexpr LinkValueReach kAveragingValues{"the averaging", {{{}, {5}, {7}, {}, {7}, {}, {}, {}}}};

// Takes the per-link and per-zone arrays of the frame, sized from the network of the pass.
void SizeAveragingArrays(const Context& ctx, AveragingFrame& frame);
// Reads the Working network of the frame's interval, then its Output network (with
// workers, both texts by stretches on all of them, joined in text order: the frame
// is the same for any number of workers). A file that cannot be read stops the run
// with message 3 and its name (the Output network is not looked for when the
// Working one is missing); a network that does not parse, or a link of the Output
// network that does not match the Working one, clears `compatible`.
void LoadAveragingNetworks(Context& ctx, AveragingFrame& frame);
// Returns the arrays of the frame.
void ReleaseAveragingArrays(AveragingFrame& frame);
// The class factors and hour fractions of the update: one hour (the start hour)
// with factors 1 when the period is one hour, otherwise those the run's loaded
// networks used (HandOvers::hourFactors), or where none were kept "VolHour.txt" of
// the project (its absence or a bad line stops the run naming the file).
void ReadAveragingVolHour(Context& ctx);
// The network update: the averaged network "Output.dta" (freeFlow false, perturbation
// 0), "OutputFreeFlow.dta" or "Output" + p + "Perturb.dta", a copy of the Working
// network with averaged volumes and times recomputed from them. The main update also
// rewrites "LinkVols.txt" (LinkVols 'Y'), sets IntervalRMSChange and writes the
// History line of the RMS change.
void WriteAveragedNetwork(Context& ctx, AveragingFrame& frame, bool freeFlow, int perturbation);

}  // namespace kez
