// Process-wide model state shared by the steps of a run: the intersection and
// turning-movement records, path labels and timed turn penalties, trip ends and
// trip tables, district and micro-trip tables, the transit tables and the queue
// results. The highway network as read is its member `network`.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/class_volumes.h"
#include "model/emission_state.h"
#include "model/network/network_state.h"
#include "model/tables/od_rows.h"
#include "model/tables/skim_tables.h"

namespace kez {

// ---- Enumerations (ordinal values from 0) ----
// FunctionalClasses, LinkEnds and direction belong to the network records.

enum class TripPurpose : std::uint8_t { hbw, hbnw, hbq, nhb, hb4, hb5, hb6, hb7 };
inline constexpr int kPurposeCount = 8;

enum class Modes : std::uint8_t { Auto, Transit, ThirdMode, FourthMode, FifthMode, SixthMode, SeventhMode, EighthMode };
inline constexpr int kModeCount = 8;

// Movement of a queue result.
enum class ThruLeft : std::uint8_t { Thru, Left };

// ---- Tables of the trips ----

// A zones x zones table of Single, used from index 1 (origin, then destination).
using TripTableArray = std::vector<std::vector<float>>;

// Trip ends of one zone, one value per TripPurpose.
struct PsRecord {
    std::array<double, kPurposeCount> Productions{};
};
struct AsRecord {
    std::array<double, kPurposeCount> Attractions{};
};
using PsBigRecord = std::vector<PsRecord>;
using AsBigRecord = std::vector<AsRecord>;

// ---- Intersections and turning movements ----

// One lane group of an intersection.
struct LaneGroupRecord {
    double Saturation = 0, Left = 0, Right = 0, Through = 0, Delay = 0, Speed = 0, LLength = 0, WholeDelay = 0,
           TotalBase = 0, HVProportion = 0, GreenTR = 0, GreenL = 0, DelayL = 0, DelayTR = 0, GreenTRMax = 0,
           GreenLMax = 0;
    int ThroughCode = 0, UpStreamNode = 0, Approach = 0, ImmRight = 0, ALeft = 0, UpStreamLink = 0, AToB = 0,
        OrigLeft = 0;
    std::array<int, 2> Opposing{};
    char Exclusive = 0, Progression = 0, FunctClass = 0, CrossSection = 0;
    std::uint8_t abdirect = 0;
};

// One controlled intersection. Intersections holds one per node (null without an
// intersection); element 0 is the scratch copy the delay methods work on.
struct IntersectionRecord {
    int NumberApproaches = 0, NumberLaneGroups = 0, SignTotal = 0;
    double CycleLength = 0, MinimumCapacity = 0, UnitExtension = 0, UnitExtensionL = 0, YellowTot = 0, RedTot = 0,
           ComputedCycleLength = 0;
    std::vector<LaneGroupRecord> App;  // lane groups, used from 1
};
using IntersectionPointer = std::unique_ptr<IntersectionRecord>;

// Turning volumes of one approach of a node.
struct ApproachRecord {
    std::vector<double> Left, RightTurn, Through;  // one volume per time slice
    double TotalBase = 0;                          // base volume
    std::array<std::uint8_t, 13> ApproachCross{};  // crossing code toward approaches 1..12
    int ApproachList = 0;                          // the approach link
    int ThroughCode = 0;
    int AtoB = 0;
};

// Turning movements of one node. NodeApproaches holds one per node; node 0 is a scratch record.
struct LeftRecord {
    int ApproachCount = 0;
    std::vector<ApproachRecord> App;  // approaches 1..12
};
using LeftPointer = std::unique_ptr<LeftRecord>;
using LeftsArray = std::vector<LeftPointer>;

// One turning movement in a worker's hash chain.
struct TurnRecord {
    int FirstLink = 0, SecondLink = 0, theclass = 0;
    double Volume = 0;
    TurnRecord* NextTurn = nullptr;  // next in the chain; owned by the same TurnHashArray
};
using TurnPointer = TurnRecord*;
// The 100 chain heads of one worker and the records they chain (how the heads
// are indexed in two dimensions is the loading step's choice).
struct TurnHashArray {
    std::array<TurnPointer, 100> Heads{};
    std::deque<TurnRecord> Turns;  // owns the records; a deque keeps their addresses
};
using TurnHashThreadArray = std::vector<TurnHashArray>;

// ---- Path building ----

// Path label of one link; index 1 for travel from A to B, index 0 from B to A.
struct LabelRecord {
    std::array<int, 2> PreviousLink{};
    std::array<double, 2> TravelTime{}, TravelTimeNoExtra{}, FirstIntervalTime{}, ReliabilityCorrect{},
        ReliabilityTotal{};
    std::array<bool, 2> Labeled{};
    std::array<std::int16_t, 2> FirstInterval{};
};

// A timed turn penalty, held in the array of the link the turn arrives on.
struct LinkPenaltyRecord {
    int OutLink = 0;             // the link turned into
    std::int16_t PInterval = 0;  // interval of the penalty file it came from (1 without intervals)
    double Penalty = 0;          // minutes
    double TrueLeftPenalty = 0;  // delay added unweighted to the clock time of the turn
};
using LinkPenaltyArray = std::vector<LinkPenaltyRecord>;

// Added link times: [class 1..10][direction 0..1][slot 0..254], each a Double per link 0..LinkCount.
using LinkTimeSlotTable = std::vector<std::array<std::array<std::vector<double>, 255>, 2>>;

// ---- Micro trips ----

struct MicroTripRecord {
    int DestinationPosition = 0;  // destination loading-node position (spread layout)
    int DestinationZone = 0;
    double Trips = 0;
};
// The micro trips of one class and origin.
struct TTripList {
    int OriginNode = 0;  // origin loading node of the list
    std::vector<MicroTripRecord> Items;
};
using TListArray = std::vector<TTripList>;

// ---- Queue results ----

// One queue result of a link direction and interval.
struct QueueLengthItem {
    ThruLeft LorT = ThruLeft::Thru;
    int AtoB = 0;       // 0 A to B, 1 B to A
    int intervalq = 0;  // report interval
    int linknumber = 0;
    int intnode = 0;    // node of the link end
    double qdelay = 0;  // queue delay in hours (the pass preparation multiplies by 60)
    bool used = false;
    std::array<int, 9> lefts{};  // [1..8]: links of the left turns that get an added penalty
    int numberlefts = 0;
};

// ---- Transit tables ----

// The counts and header values of the transit network the transit step read.
struct TransitTables {
    int TransitNodeCount = 0;
    int TransitLinkCount = 0;
    // Header values of the transit network: service hours and the fare.
    double TransitStartHour = 0;
    double TransitEndHour = 0;
    double TransitFare = 0;
};

// ---- The model state ----

inline constexpr int kCountRangeCount = 24;

// Error statistics of the loaded volumes against the ground counts, by count range 1..24.
struct CountRangeStatistics {
    std::array<double, 25> RangeObservations{}, RangeSquaredError{}, RangeCountTotal{}, RangeVolumeTotal{},
        RangeRMSE{};
    std::array<int, 25> RangeLinkCount{};
};

// What the demand steps of the pass leave for the loaded network and its hour
// factors (filled by distribution, the mode split and the user trip tables). The
// hour factors read the hour rates and the auto period from the demand state itself.
struct LoadedNetworkDemand {
    // Intrazonal trips of zone k (1-based), zones in the order of their node records.
    std::vector<double> IntrazonalTrips;
    // Vehicle trips of the period by purpose 0..7, direct and reverse.
    std::array<double, 8> VehicleTripsDirect{}, VehicleTripsReverse{};
    // A user trip table replaced the trip table.
    bool UserTripTableRead = false;
};

// Vehicle-minutes by time ratio in tenths (10..100) and functional class (0..13).
using TimeRatioTable = std::array<std::array<double, 14>, 101>;
// Vehicle distance or vehicle-minutes by functional class (0..13).
using ClassTotals = std::array<double, 14>;

struct ModelState {
    ModelState();
    // Share of the period's traffic in each hour of the day (0 outside the period),
    // set by the hour factors. The class factors beside them are PassState::VolHourClassFactors.
    std::array<double, 24> HourFractions{};
    // The loaded volumes against the ground counts, by count range (the loaded
    // network's writer fills them, the reports read them).
    CountRangeStatistics countRanges;
    // What the demand steps of the pass leave for the loaded network and its hour factors.
    LoadedNetworkDemand loadedDemand;
    // Zones 1..InternalZoneCount are the internal zones in "NodeLabl.txt" order,
    // InternalZoneCount + e external station e; the network's ZoneCount is their
    // sum ("KezContl.txt", read by trip generation).
    int InternalZoneCount = 0;

    NetworkState network;

    LinkTimeSlotTable LinkExtraTimes, LinkClockTimes;

    std::vector<IntersectionPointer> Intersections;  // by node
    LeftsArray NodeApproaches;                       // by node, NodeCount + 1 at the first interval
    std::vector<LinkPenaltyArray> LinkPenalties;     // by link

    PsBigRecord ZoneProductions;  // by zone
    AsBigRecord ZoneAttractions;
    TripTableArray TripTable;  // the trip table of the class in hand

    // The OD-row files and the skim tables (highway, transit and mode times, trip distances).
    ODRowState odRows;
    SkimTableState skims;
    // [mode 0..7][purpose 0..7]: the mode is available to the purpose (filled by the pass preparation).
    std::array<std::array<bool, 8>, 8> PurposeModes{};

    // District tables of the refinement step.
    std::vector<std::vector<double>> DistrictTrips;
    std::vector<int> DistrictZoneCounts, DistrictZoneList, DistrictFirstZone, ZoneDistrict;
    std::vector<double> ZoneOriginWeights, ZoneDestinationWeights;

    // Micro trips by class and origin (sub-lists by origin loading node in the spread layout).
    std::vector<TListArray> MicroTripLists;
    std::vector<std::vector<TListArray>> MicroTripSubLists;
    std::vector<std::vector<int>> MicroTripCounts;

    std::vector<bool> ZoneSelected;  // zones carrying the select-zone tag

    // Heavy-vehicle values of the interval's class volumes, [direction][link].
    std::array<std::vector<double>, 2> LinkHVPce, LinkHVShare, LinkClassVolume;

    TransitTables transit;
    // Emission-factor tables and the totals of the loaded network being written.
    EmissionState emissions;

    // Results that the run drivers read: queue results of a time-interval run, the
    // RMS change of link volumes by interval (element 0 in a single-period run;
    // never reset when a run starts) and whether the delay step wrote its details.
    std::vector<QueueLengthItem> QueueLengthList;
    std::array<double, 256> IntervalRMSChange{};
    bool DelayDetailsWritten = false;
    // Set by the labelled-table readers once a table's columns are read.
    bool TableColumnsRead = false;
};

}  // namespace kez
