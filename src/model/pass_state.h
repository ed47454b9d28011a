// The state one pass builds and the steps after it read: the added-time slots and
// clock hour of the interval, the adjacency blocks of the prepared network, the
// link tag codes and class link volumes of the loading, and the names, factors and
// flags that the main sequence sets for the demand and report steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/model_state.h"

namespace kez {

struct PassState {
    // ---- Pass preparation ----
    int CurrentHour = 0;                 // hour of the day at which the current interval starts
    int ExtraTimeSlots = 0;              // slots of LinkExtraTimes in use (time intervals)
    int ClockTimeSlots = 0;              // slots of LinkClockTimes in use (time intervals)
    bool QueueDelaysActive = false;      // queue delays are added to the clock times
    // Adjacency of the prepared network: positions 1 .. 2 x LinkCount (element 0
    // unused) each, from RunDestroyList; the rest of the prepared network is the
    // path builders' own (Context::prep).
    int* AdjacentLinks = nullptr;
    int* AdjacentNodes = nullptr;
    int* AdjacentRanks = nullptr;

    // ---- Main sequence ----
    // One tag code per link (2 x LinkCount + 2 bytes from RunDestroyList), set by the loading.
    std::uint8_t* LinkTagCodes = nullptr;
    // The loaded link volumes of the pass by class and interval, A to B and B to A:
    // of all trips, of the trips of the select zones and of the select links. Taken
    // at interval 1 of the pass for every class in use, given back after the pass.
    ClassVolumeBlocks ClassVolumesAB, ClassVolumesBA;
    ClassVolumeBlocks SelectZoneVolumesAB, SelectZoneVolumesBA;
    ClassVolumeBlocks SelectLinkVolumesAB, SelectLinkVolumesBA;
    bool ODFilesOpen = false;            // the demand step holds the OD files open
    std::array<bool, 8> ModeClassAssigned{};  // [mode 0..7]: a class carries the mode's trips
    std::array<std::string, 9> DefaultPurposeNames{};  // [1..8], at most 4 characters
    std::array<std::string, 2> ModeWords{};            // "automobile", "transit"
    std::array<double, 256> IntervalHourFactors{};     // [1..255]
    std::array<double, 14> ClockTimeDifferences{};
    std::array<double, 9> AverageTripLength{};         // [1..8], set by distribution
    std::array<double, 14> VolHourClassFactors{};      // by functional class, set by the loading
    double SpinUpFactor = 1;
    // Hours of the period of the last mode whose vehicle factors were computed.
    int PeriodHours = 0;
    // [interval 1..255][class 1..10]: factors of the added tables with IntervalAddVTrips 'T'.
    std::array<std::array<double, 11>, 256> IntervalClassFactors{};

    // Forget every block above that came from RunDestroyList: once its ReleaseAll
    // has freed them, a pointer left here would name freed memory.
    void ForgetRegistryBlocks() {
        AdjacentLinks = AdjacentNodes = AdjacentRanks = nullptr;
        LinkTagCodes = nullptr;
    }
    // The six tables of link volumes above.
    std::array<ClassVolumeBlocks*, 6> VolumeTables() {
        return {&ClassVolumesAB, &ClassVolumesBA, &SelectZoneVolumesAB, &SelectZoneVolumesBA, &SelectLinkVolumesAB,
                &SelectLinkVolumesBA};
    }
    // True while the pass holds link volumes of some class.
    bool HoldsClassVolumes() {
        for (const ClassVolumeBlocks* table : VolumeTables()) {
            if (table->Holds()) return true;
        }
        return false;
    }
    // Every table of link volumes gives its volumes back.
    void ReleaseClassVolumes() {
        for (ClassVolumeBlocks* table : VolumeTables()) table->Release();
    }
};

}  // namespace kez
