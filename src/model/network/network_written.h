// Readers of the network-format files a run writes ("Output", "OutputFreeFlow",
// "Working" and the perturbed networks, per interval): they take link times,
// volumes and capacities back by value position and pass over everything else.
// A file that is missing, cut short or not a copy of the network read at this pass
// is the fatal error "Problem reading network file." naming the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/network/link_value_slots.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;

// One stored link record of a written network: its index n (1-based), type, value
// count v and values 1..v (value 1, the code, reads 0), the end coordinates and the
// shape points (x, y).
struct WrittenLink {
    int n = 0;
    int type = 0;
    int valueCount = 0;
    const double* values = nullptr;  // values[1..valueCount]
    int AX = 0, AY = 0, BX = 0, BY = 0;
    const std::vector<std::pair<int, int>>* shapes = nullptr;
    double value(int k) const { return (k >= 1 && k <= valueCount) ? values[k] : 0.0; }
    // The loaded volume of direction d (0 A to B, 1 B to A) where the run writes it
    // (LoadedVolumeSlots); 0 where the record holds none.
    double volume(int d) const { return value(LoadedVolumeSlots(type, valueCount).Of(d)); }
};

// What the readers below take of a written link record besides its volumes (their
// highest value of each link type; what each reads and its table go together):
// ReadOutputVolumes, a one-way link's capacity (5) and with capacity changes its
// change (13-15), a two-way link's capacity A to B (7), extended B to A (9), with
// capacity changes the changes (21-24);
inline constexpr LinkValueReach kOutputVolumesValues{
    "the queue lengths' loaded network", {{{}, {5, 0, 15, 0}, {7, 9, 24, 0}, {}, {7, 9, 24, 0}, {}, {}, {}}}};
// ReadLinkVolumes, nothing;
inline constexpr LinkValueReach kLinkVolumesValues{"the link volumes read back", {}};
// ReadFreeFlowNetwork and ReadPerturbedNetwork, the time of a one-way link (3), the
// times of a two-way link or connector (3, 4);
inline constexpr LinkValueReach kWrittenTimesValues{
    "the free-flow and perturbed times", {{{}, {3}, {4}, {4}, {4}, {}, {}, {}}}};
// ReadWorkingTimes, the speed and times (2-4), extended the length of a one-way
// (8) or two-way link (10).
inline constexpr LinkValueReach kWorkingTimesValues{
    "the interval networks' times", {{{}, {3, 8, 0, 0}, {4, 10, 0, 0}, {4}, {4, 10, 0, 0}, {}, {}, {}}}};

// The reading skeleton shared by the readers: sets the version flags from the tag,
// passes over the application and node sections and hands every stored link to
// `onLink`, which answers false to stop the read (it has shown its own error).
// False, with the fatal error shown, when the file is cut short or malformed, or
// holds more than `maxLinks` stored links.
bool ReadWrittenNetwork(Context& ctx, TextReader& file, int maxLinks,
                        const std::function<bool(const WrittenLink&)>& onLink);

// "Output.dta" of interval k into volumes and capacities by link.
void ReadOutputVolumes(Context& ctx, int Interval, std::vector<double>& VolumesAB, std::vector<double>& VolumesBA,
                       std::vector<double>& CapacitiesAB, std::vector<double>& CapacitiesBA);
// "Output.dta" (FromOutput) or "Working.dta" of the interval into volumes by link;
// Directions counts the link directions filled.
void ReadLinkVolumes(Context& ctx, int Interval, std::vector<double>& VolumesAB, std::vector<double>& VolumesBA,
                     bool FromOutput, int& Directions);
// "OutputFreeFlow.dta" of the interval into FreeTimeAB and FreeTimeBA of the links.
void ReadFreeFlowNetwork(Context& ctx, int Interval);
// "OutputFreeFlow.dta" (Sample 0) or "Output<Sample>Perturb.dta" of the interval.
void ReadPerturbedNetwork(Context& ctx, int Interval, int Sample, std::vector<double>& TimeAB,
                          std::vector<double>& TimeBA, std::vector<double>& VolumeAB, std::vector<double>& VolumeBA);
// "working<CurrentInterval + Offset>.dta" into entry Offset of the links' TimeAB and TimeBA.
void ReadWorkingTimes(Context& ctx, int Offset);

// The name of a written network file of an interval: "Output.dta" with k >= 1 is "Output<k>.dta".
std::string IntervalFileName(const std::string& stem, int interval);

}  // namespace kez
