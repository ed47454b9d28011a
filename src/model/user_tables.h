// The user's trip tables by zone label ("AddVTrips" files) and the per-class
// highway time tables that path building leaves in the "HTimes" files: the
// inputs of the class split of trips.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kez {

struct Context;

// A zones x zones table indexed by zone numbers 1..N (row 0 and column 0 hold nothing).
template <class T>
class ZoneTable {
public:
    ZoneTable() = default;
    explicit ZoneTable(int zones) { Resize(zones); }
    void Resize(int zones) {
        zones_ = std::max(zones, 0);
        cells_.assign(static_cast<std::size_t>(zones_ + 1) * static_cast<std::size_t>(zones_ + 1), T{});
    }
    void Clear() { std::fill(cells_.begin(), cells_.end(), T{}); }
    int Zones() const { return zones_; }
    T& operator()(int o, int d) { return cells_[Index(o, d)]; }
    const T& operator()(int o, int d) const { return cells_[Index(o, d)]; }

private:
    std::size_t Index(int o, int d) const {
        return static_cast<std::size_t>(o) * static_cast<std::size_t>(zones_ + 1) + static_cast<std::size_t>(d);
    }
    int zones_ = 0;
    std::vector<T> cells_;
};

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

// The letter of a class's own path files, or "" when it shares class 1's.
std::string HighwayTimeCode(const Context& ctx, int classIndex);
// Fill `times` from the class's "HTimes" files of the temporary folder (workers
// 0..ThreadCount). A missing or unreadable file raises FileError.
void ReadHighwayTimeTables(Context& ctx, int classIndex, TimeTableArray& times);

}  // namespace kez
