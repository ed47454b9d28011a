// The demand state of a pass: what trip generation settles for the demand steps
// after it (distribution, mode split, occupancy, hour factors, land use) — the
// zone numbering and kinds, the parameter set of every zone for each parameter
// kind, the sets in use, the rate tables read for them, and the purpose flags.
// Rebuilt by every pass; nothing carries over between passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kez {

inline constexpr int kParameterSetCount = 10;
inline constexpr int kParameterSetKindCount = 7;

// The seven kinds of parameter set a zone has, in this order (1-based ordinals);
// their names are the column labels of "AddParam.txt".
enum class ParameterSetKind : std::uint8_t {
    HourRates = 1,
    Occupancy,
    FrictionFactors,
    ProductionRates,
    AttractionRates,
    ModeSplit,
    IntervalRates
};
inline constexpr std::array<const char*, kParameterSetKindCount + 1> kParameterSetKindNames = {
    "",           "Hour Rates", "Occupancy",  "Friction Factors", "Production Rates", "Attraction Rates",
    "Mode Split", "Interval Rates"};
constexpr int KindIndex(ParameterSetKind kind) { return static_cast<int>(kind); }

// Kinds of zone: modelled zones (2 from 'C', 12 from 'H') and zones with fixed trips
// (6 from 'G', and every external station). Kinds 6 and 12 are held out of balancing.
inline constexpr std::uint8_t kModelledZone = 2;
inline constexpr std::uint8_t kFixedTripZone = 6;
inline constexpr std::uint8_t kHeldOutModelledZone = 12;

// One row of a production-rate table.
struct ProductionRateRow {
    double Key = 0;                // income or autos per household (RatesByIncome)
    double TripsPerHousehold = 0;  // person trips per household
    std::array<double, 9> Percentages{};  // [purpose 1..8], percent of the trips
};
inline constexpr int kMaxProductionRateRows = 100;

// Hour rates of a set: rows 0..23 production to attraction (PtoA) of hours 0..23,
// rows 24..47 attraction to production (AtoP); [row][purpose 1..8].
using HourRateTable = std::array<std::array<double, 9>, 48>;
// Occupancy adjustment per hour: [hour 0..23][purpose 1..8].
using HourAdjustmentTable = std::array<std::array<double, 9>, 24>;
// Interval rates of a set: rows 0..254 production to attraction (PtoA) of
// intervals 1..255, rows 255..509 attraction to production (AtoP); [row][purpose 1..8].
using IntervalRateTable = std::array<std::array<double, 9>, 510>;
inline constexpr int kMaxIntervals = 255;

struct DemandState {
    // ---- Zone numbering of the pass ("KezContl.txt") ----
    // (The count of internal zones is ModelState::InternalZoneCount.)
    int ExternalCount = 0;
    int PATagCount = 0;
    double UrbanSize = 0;        // of the study area
    int AreaClass = 1;           // 1..4 from UrbanSize and Break1..Break3
    bool RatesByIncome = false;  // production-rate tables keyed by income, not autos per household

    // [zone 1..ZoneCount]: 2, 6 or 12 (see above).
    std::vector<std::uint8_t> ZoneKind;
    // [zone 1..ZoneCount][kind 1..7]: the parameter set 1..10 (0 only while not settled).
    std::vector<std::array<std::uint8_t, kParameterSetKindCount + 1>> ZoneParameterSets;
    // [set 1..10][kind 1..7]: some zone uses the set for the kind (plus the defaults).
    std::array<std::array<bool, kParameterSetKindCount + 1>, kParameterSetCount + 1> ParameterSetsUsed{};

    // ---- Purposes [1..8] ----
    std::array<bool, 9> PurposeDistributed{};  // DoPurpose, cleared for a purpose without trips
    std::array<int, 9> PurposePasses{};        // gravity passes: Iterations, or 1 with BalanceCode 'N'
    // [set 1..10][purpose 1..8]: persons per vehicle (1 with TripType 'V'), and the
    // transit fare in minutes (while transit is modelled).
    std::array<std::array<double, 9>, kParameterSetCount + 1> TripOccupancy{};
    std::array<std::array<double, 9>, kParameterSetCount + 1> FareTime{};

    // ---- Rate tables of the sets in use [set 1..10] ----
    std::array<std::vector<ProductionRateRow>, kParameterSetCount + 1> ProductionRates;
    std::array<HourRateTable, kParameterSetCount + 1> HourRates{};
    std::array<HourAdjustmentTable, kParameterSetCount + 1> HourAdjustments{};
    // [set 1..10] of a time-interval run (empty otherwise): the interval rates of
    // the sets used for interval rates, read from "TRATES" or interpolated from
    // the set's hour rates.
    std::vector<IntervalRateTable> IntervalRates;

    // ---- Modes ----
    // [0..7]: UserHTimes, UserTTimes, DoThirdMode .. DoEighthMode are 'Y'.
    std::array<bool, 8> ModeOptionFlags{};
    // [mode 0..7], entries 2..7 (the third to the eighth mode): the mode's times
    // come from a class or an added table.
    std::array<bool, 8> ModeUserTimes{};

    // ---- Hours of the modes [mode 1..8] (set by distribution) ----
    // One range, or two for a period that wraps past midnight: [mode][range 0..1].
    std::array<int, 9> ModeHourRanges{};
    std::array<std::array<int, 2>, 9> ModeStartHour{}, ModeEndHour{};

    // ---- Distribution ----
    // Trips by whole minute of highway time 0..MaxTripTime and purpose 1..8; the
    // gravity model adds trips, then each purpose's column becomes percentages.
    std::vector<std::array<double, 9>> TripLengthTable;
    // [purpose 1..8]: the user's person trip tables add trips to the purpose.
    std::array<bool, 9> PurposeAddedTrips{};

    // ---- Totals ----
    std::array<double, 9> TripLengthTotals{};  // [purpose 1..8], filled by distribution
    // Production totals of purposes 1..8 at 0..7, attraction totals at 8..15.
    std::array<double, 16> GenerationTotals{};
    // The text of the last check failure (at most 50 characters).
    std::string ErrorText;
};

}  // namespace kez
