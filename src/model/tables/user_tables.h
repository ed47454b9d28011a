// The user's trip tables by zone label ("AddVTrips" files) and the per-class
// highway time tables that path building leaves in the "HTimes" files: the
// inputs of the class split of trips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/tables/skim_tables.h"

namespace kez {

struct Context;

// A trip table (single precision) and a time table (whole minutes).
using ODTableArray = ZoneTable<float>;
using TimeTableArray = ZoneTable<std::int16_t>;

// The zone labels of "NodeLabl.txt" and the zone-used flags of the step that reads user tables.
struct UserTableZones {
    std::vector<std::string> labels;  // [1..N], as read
    std::vector<bool> used;           // [0..N]: the zone is a row or column of a stored value
    std::unordered_map<std::string, int> firstZone;  // trimmed label -> lowest zone with it

    int Zones() const { return static_cast<int>(labels.size()) - 1; }
    // Read the N zone labels from "NodeLabl.txt" of the reports folder (FileError
    // when it is missing or holds fewer zones) and clear the used flags.
    void Load(Context& ctx, int zones);
    // Set labels directly (zone i gets labels[i - 1]); clears the used flags.
    void Assign(const std::vector<std::string>& zoneLabels);
};

// The first zone 1..zoneCount whose label equals `label`, both without trailing blanks.
std::optional<int> MatchZoneLabel(const UserTableZones& zones, std::string_view label, int zoneCount);

// Read "AddVTrips" + code (+ interval with IntervalAddVTrips 'M') + ".txt" of the
// project folder: every value of a table of class `classIndex`, times `factor`,
// replaces its cell of `table` and marks both zones used. A missing file is no
// error. Format errors stop the run with messages 81-90.
void ReadUserTripTable(Context& ctx, double factor, int classIndex, std::string_view code, ODTableArray& table,
                       UserTableZones& zones);

// A per-interval file of class `vehicleClass` (2..10) spelled with the interval
// before the letter ("AddVTrips3B.txt"), standing in the project folder: no step
// reads it (every one reads UserTripFileName, "AddVTripsB3.txt"), and the run
// names it and the name it reads (a finding of the run's end, exit status 5).
void NoteUnreadTripFileSpelling(Context& ctx, std::string_view stem, int vehicleClass, int interval);

// The letter of a class's own path files, or "" when it shares class 1's.
std::string HighwayTimeCode(const Context& ctx, int classIndex);
// Fill `times` from the class's "HTimes" files of the temporary folder (workers
// 0..ThreadCount). A missing or unreadable file raises FileError.
void ReadHighwayTimeTables(Context& ctx, int classIndex, TimeTableArray& times);

}  // namespace kez
