// The zone-to-zone times of a run held for the demand models: highway and
// transit times loaded from the text skims that path building and the transit
// step wrote, the mode time tables and the trip distances.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kez {

struct Context;

// Time of a pair that cannot be reached; the skim writers cap their times here.
inline constexpr std::int16_t kUnreachableTime = 7200;

// A (zones + 1) x (zones + 1) table used from index 1 (origin, then destination).
template <class T>
class ZoneTable {
public:
    void Resize(int zones, T fill) {
        zones_ = zones;
        cells_.assign(static_cast<std::size_t>(zones + 1) * static_cast<std::size_t>(zones + 1), fill);
    }
    void Release() {
        zones_ = 0;
        std::vector<T>().swap(cells_);
    }
    bool Empty() const { return cells_.empty(); }
    int Zones() const { return zones_; }
    T& operator()(int i, int j) { return cells_[Index(i, j)]; }
    const T& operator()(int i, int j) const { return cells_[Index(i, j)]; }
    // Row i, entries 0..zones.
    T* Row(int i) { return cells_.data() + Index(i, 0); }

private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(zones_ + 1) + static_cast<std::size_t>(j);
    }
    int zones_ = 0;
    std::vector<T> cells_;
};

// The highway times and trip distances of the last path building of class 1,
// exactly as its "HTimes" files and "Distance.txt" hold them (whole minutes; each
// distance the value of its 10-character field), kept for the next
// LoadSkimTables and ReadTripDistances in place of reading the files back. Held
// only when every origin's row is there, and used only while no hook library has
// had a turn since (a hook may rewrite the files); taken (moved out) by the first
// reader, so a second one reads the files as before. One of the run's
// hand-overs (model/hand_overs.h).
struct HandedSkims {
    ZoneTable<std::int16_t> times;
    bool timesHeld = false;
    int timesFiles = -1;  // the ThreadCount whose "HTimes" files hold the times
    ZoneTable<float> distances;
    bool distancesHeld = false;
    std::uint64_t turn = 0;  // RunState::LibraryHookTurns when they were handed over
    void Drop() {
        times.Release();
        distances.Release();
        timesHeld = distancesHeld = false;
        timesFiles = -1;
    }
};

struct SkimTableState {
    ZoneTable<std::int16_t> HighwayTimes;  // minutes from origin i to zone j
    ZoneTable<std::int16_t> TransitTimes;  // set up only while TransitModelled
    // Times of modes 3..8 in slots 2..7; a slot is set up for a mode some purpose uses.
    std::array<ZoneTable<std::int16_t>, 8> ModeTimes;
    std::array<bool, 8> ModeTableAllocated{};
    ZoneTable<float> TripDistances;  // set up when TripDistance is 'Y' (filled elsewhere)
    bool SkimTablesReady = false;
    int MaxTripTime = 0;  // largest highway time loaded
};

// Set the tables up for `zones` zones, every time starting unreachable (7200);
// with `load`, fill the highway times from "HTimes" k ".tmp" (k = 0..ThreadCount),
// or from the times handed over by path building when they are held for the same
// zones and files,
// and, when TransitModelled, the transit times from "TTimes.TMP" of the
// temporary folder. A file that cannot be read, or an origin outside 1..zones,
// is a fatal error naming the file.
void LoadSkimTables(Context& ctx, int zones, bool load);
// Release what LoadSkimTables set up.
void FreeSkimTables(Context& ctx, int zones);

}  // namespace kez
