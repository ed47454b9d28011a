/*
 * Classifies the switch keys of the parameters by how the steps test their value, using three
 * constant lists of key ids. A lookup searches the lists in a fixed order and returns the first
 * match as a SwitchReading. Keys in no list read as NotASwitch. The both-ways list is also exposed
 * as a span for callers that must refuse values other than 'Y' or 'N'. No state is kept beyond the
 * constant arrays.
 */
#include "params/parameter_switches.h"

#include <algorithm>
#include <array>

namespace kez {
namespace {

using Id = ParameterKeyId;

// The switches the steps test against 'N' only.
constexpr std::array kNoOnlyForN = {
    Id::Flip, Id::NodeLabl, Id::LinkLabl, Id::DistLabl, Id::ForceVines, Id::AllowClass, Id::AssumeVolHour,
    Id::LoadTraffic,
};

// The switches some steps test against 'Y' and others against 'N'.
constexpr std::array kAskedBothWays = {
    Id::Full24,    Id::ZoneSpread,    Id::Output,     Id::Intermediate, Id::District,
    Id::LabelFiles, Id::GetVehicleTrips, Id::GetPersonTrips, Id::AverageTable, Id::AddPsAndAs,
    Id::AddHTimes, Id::AddTTimes,     Id::AddParams,  Id::AddODKFactors, Id::UniformLinkWeights,
};

// The switches the steps test against 'Y' only.
constexpr std::array kYesOnlyForY = {
    Id::DoHourAdjust,     Id::DoPurpose,         Id::EqualizeArray,     Id::Equalize,
    Id::AdjustService,    Id::AdjustResidential, Id::UserProds,         Id::UserAttrs,
    Id::UserOccups,       Id::UserHTimes,        Id::UserTTimes,        Id::Resultt,
    Id::Lengthds,         Id::ProdAttr,          Id::LinkVols,          Id::TurnMove,
    Id::VehTrips,         Id::TransitResult,     Id::TransferLabels,    Id::RouteLabels,
    Id::TranLinkLoads,    Id::TransferVolumes,   Id::Revenue,           Id::SystemStat,
    Id::TranDist,         Id::TranTrip,          Id::LeftHand,          Id::Select,
    Id::AddBase,          Id::AddPenalty,        Id::StationLoads,      Id::DelayInfo,
    Id::Composite,        Id::Disutilities,      Id::NDivideRight,      Id::AreaSplitComposite,
    Id::Attract,          Id::LandUse,           Id::LengthLU,          Id::HResultt,
    Id::SummarySt,        Id::Capture,           Id::PopConstraint,     Id::ServiceConstraint,
    Id::Deterrence,       Id::DoLandUse,         Id::SelectZones,       Id::DefactoLaneCheck,
    Id::AddTransitRoutes, Id::AddToTable,        Id::VHTClasses,        Id::TripDistance,
    Id::LeftTurnPenalties, Id::IgnoreOneWayLanes, Id::TwoWayDisutilities, Id::DoThirdMode,
    Id::DoFourthMode,     Id::DoFifthMode,       Id::DoSixthMode,       Id::DoSeventhMode,
    Id::DoEighthMode,     Id::AddThirdMode,      Id::AddFourthMode,     Id::AddFifthMode,
    Id::AddSixthMode,     Id::AddSeventhMode,    Id::AddEighthMode,     Id::HaltAtTimes,
    Id::DoDynamics,       Id::UseQueueDelays,    Id::SpinUpWeight,      Id::InterpolateRates,
    Id::SpreadNodeTimes,  Id::AddRTrips,         Id::AddDTrips,         Id::AddMTrips,
    Id::AddFTrips,        Id::AddCounts,         Id::AddCapacity,       Id::AddTiming,
    Id::AddETimes,        Id::AddCTimes,         Id::AddODMask,         Id::AddSplits,
    Id::MatchTimes,       Id::ForceGivenIntrazonals, Id::TurnPenalty,   Id::IntervalETimes,
    Id::IntervalCTimes,   Id::AllowFactor,       Id::SmearVolumes,      Id::BaseInMOE,
    Id::ClassAddVTripsName, Id::TimeAdjust,      Id::ReliabilityImpedance,
};

// This is a plain linear search with std::find, so each lookup costs at most one pass over the
// list.
template <std::size_t N>
bool Holds(const std::array<Id, N>& keys, Id key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// The lists are tested in this order, so a key placed in more than one list gets the first reading
// found. A key in none of them, such as Model, yields NotASwitch.
SwitchReading SwitchReadingOf(ParameterKeyId key) {
    if (Holds(kYesOnlyForY, key)) return SwitchReading::YesOnlyForY;
    if (Holds(kNoOnlyForN, key)) return SwitchReading::NoOnlyForN;
    if (Holds(kAskedBothWays, key)) return SwitchReading::AskedBothWays;
    return SwitchReading::NotASwitch;
}

// The span views a namespace-scope constexpr array with static storage, so it stays valid for the
// whole program.
std::span<const ParameterKeyId> SwitchesAskedBothWays() { return kAskedBothWays; }

}  // namespace kez
