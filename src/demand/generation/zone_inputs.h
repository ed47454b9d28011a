// The zone inputs of trip generation: the work files that the network read and
// path building leave for the pass ("KezContl.txt", "NodeLabl.txt", "Zonal.tmp",
// "External.tmp", "TagLink.tmp", "Tag.tmp"). A file that is missing, short or
// corrupt raises FileError naming it (the step turns it into a fatal error); the
// readers never index past what the control file's counts allow.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kez {

struct Context;

inline constexpr int kZoneValueCount = 100;

// [value 1..102]: the zone's values 1..100, then the two further numbers of its line.
using ZoneValues = std::array<double, kZoneValueCount + 3>;
// [1..16]: productions of purposes 1..8, then attractions of purposes 1..8.
using TripEndValues = std::array<double, 17>;

// The working data of one generation, read from the work files.
struct ZoneInputs {
    std::vector<ZoneValues> Values;           // [internal zone 1..InternalZoneCount]
    std::vector<TripEndValues> Externals;     // [station 1..ExternalCount]
    std::vector<int> TagZones;                // [tag 1..PATagCount]: the zone of the tag
};

// "KezContl.txt" of the project folder: urban size, RatesByIncome, the highway
// hours, the network file name and the zone and tag counts. Counts that the
// network's zones cannot hold are refused.
void ReadControlFile(Context& ctx);
// "NodeLabl.txt" of the reports folder: the kind of every internal zone ('C' 2,
// 'G' 6, 'H' 12; any other letter means a corrupt file); ZoneCount is set and
// every zone's kind and parameter sets are sized.
void ReadZoneKinds(Context& ctx);
// "Zonal.tmp": one line per internal zone; a text attribute is read as its 8-character code.
void ReadZonalValues(Context& ctx, ZoneInputs& inputs);
// "External.tmp": one line per external station, 8 productions then 8 attractions.
void ReadExternalStations(Context& ctx, ZoneInputs& inputs);
// "TagLink.tmp": the zone of every production/attraction tag, each within 1..ZoneCount.
void ReadTagLinks(Context& ctx, ZoneInputs& inputs);
// "Tag.tmp": the trips of every tag, 8 productions then 8 attractions.
std::vector<TripEndValues> ReadTagTrips(Context& ctx);

}  // namespace kez
