// Trip generation, the first demand step of every pass: the zone inputs and
// parameter sets, the rate files of the sets in use, the OD files of the pass,
// the skims, the production and attraction models, and the trip-end additions,
// checks, balancing and report. Work files it has consumed go on the run's end
// list: later steps of the run still read several of them.
#include <algorithm>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/distribution/auto_trip_files.h"
#include "demand/generation/interval_rates.h"
#include "demand/generation/parameter_sets.h"
#include "demand/generation/rate_files.h"
#include "demand/generation/trip_ends.h"
#include "demand/generation/trip_models.h"
#include "demand/generation/zone_inputs.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/run_end_files.h"
#include "model/tables/skim_tables.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// The trip tables of modes 3..8 (slots 2..7) in the reports folder.
constexpr std::array<const char*, 8> kModeTripTables = {"", "", "TrdMdTrp", "FourthMdTrp", "FifthMdTrp",
                                                        "SixthMdTrp", "SeventhMdTrp", "EighthMdTrp"};

class TripGeneration {
public:
    explicit TripGeneration(Context& ctx) : ctx_(ctx), p_(ctx.params), d_(*ctx.demand) {}

    void Run();

private:
    bool Clear() const { return !ctx_.Stopped(); }
    // Intermediate 'N': the work files consumed are deleted (at the run's end).
    bool DeleteWorkFiles() const { return p_.Intermediate == 'N'; }
    // A consumed work file: deleted when the run ends, unless work files are kept.
    void Consumed(const std::string& folder, const std::string& name, bool deleted) {
        if (deleted) DeleteAtRunEnd(ctx_, ctx_.files.Resolve(folder, name));
    }
    bool ReadZoneInputs();
    bool ReadRateFiles();
    bool ReadIntervalRateFiles();
    void OpenODFiles();
    void TransitValues();

    Context& ctx_;
    const ParameterStore& p_;
    DemandState& d_;
    ZoneInputs inputs_;
};

void TripGeneration::Run() {
    if (!ReadZoneInputs()) return;
    ShowStatus(ctx_, 138);  // "Calculating attractions and productions."
    ComputeAttractions(ctx_, inputs_);
    if (Clear()) ComputeProductions(ctx_, inputs_);
    if (Clear()) {
        ExternalStationTrips(ctx_, inputs_);
        SpecialGenerators(ctx_, inputs_, ReadTagTrips(ctx_));
    }
    if (Clear() && p_.AddPsAndAs == 'Y') ReadAddPsAs(ctx_);
    if (Clear()) {
        d_.GenerationTotals.fill(0);
        if (CheckZoneTrips(ctx_) && BalanceTrips(ctx_)) EqualizeProductions(ctx_);
    }
    if (Clear() && p_.ProdAttr == 'Y') WritePsAndAs(ctx_);
    if (Clear()) Consumed(TempFolder(ctx_), "Tag.tmp", DeleteWorkFiles());
}

bool TripGeneration::ReadZoneInputs() {
    ModelState& m = ctx_.model;
    ReadControlFile(ctx_);
    Consumed(NormaliseFolder(ctx_.run.ProjectFolder), "KezContl.txt", DeleteWorkFiles());
    // Every zone starts the pass without trips: tags and additions add to them.
    const auto slots = static_cast<std::size_t>(std::max(m.network.NetworkZoneCount, 0)) + 1;
    m.ZoneProductions.assign(slots, PsRecord{});
    m.ZoneAttractions.assign(slots, AsRecord{});

    for (std::size_t p = 1; p <= 8; ++p) {
        d_.PurposeDistributed[p] = p_.DoPurpose[p] == 'Y';
        d_.PurposePasses[p] = p_.BalanceCode[p] == 'N' ? 1 : p_.Iterations;
    }
    for (std::size_t s = 1; s <= kParameterSetCount; ++s) {
        for (std::size_t p = 1; p <= 8; ++p) d_.TripOccupancy[s][p] = p_.TripType == 'V' ? 1.0 : p_.Occupancy[s][p];
    }

    ReadZoneKinds(ctx_);
    // The zone labels serve the Add files of this step, the label reports and the
    // user tables of the steps after it.
    const bool labelsUnused = p_.LabelFiles == 'N' && p_.NodeLabl == 'N' && !ctx_.run.TransitModelled &&
                              p_.GetPersonTrips == 'N' && p_.GetVehicleTrips == 'N' && p_.AddHTimes == 'N' &&
                              p_.AddTTimes == 'N' && p_.AddODKFactors == 'N' && p_.AddParams == 'N' &&
                              p_.AddPsAndAs == 'N';
    Consumed(ReportsFolder(ctx_), "NodeLabl.txt", labelsUnused);
    Consumed(ReportsFolder(ctx_), "DistLabl.txt", p_.DistLabl == 'N' && p_.LabelFiles == 'N');

    ReadZonalValues(ctx_, inputs_);
    ApplyZoneCodes(ctx_, inputs_);
    if (p_.AddParams == 'Y' && !ReadAddParam(ctx_)) return false;
    if (!Clear()) return false;
    MarkParameterSetsUsed(ctx_);

    ReadExternalStations(ctx_, inputs_);
    Consumed(TempFolder(ctx_), "External.tmp", DeleteWorkFiles());
    d_.AreaClass = AreaClassOf(p_, d_.UrbanSize);
    ApplyDefaultParameterSets(ctx_);
    if (!ReadRateFiles()) return false;

    OpenODFiles();
    if (!Clear()) return false;
    LoadSkimTables(ctx_, m.network.ZoneCount, true);
    if (DeleteWorkFiles()) {
        for (int k = 0; k <= ctx_.run.ThreadCount; ++k) {
            Consumed(TempFolder(ctx_), "HTimes" + std::to_string(k) + ".tmp", true);
        }
        Consumed(TempFolder(ctx_), "TTimes.tmp", ctx_.run.TransitModelled && PassesDone(ctx_));
    }
    if (!Clear()) return false;
    ReadTagLinks(ctx_, inputs_);
    Consumed(TempFolder(ctx_), "TagLink.tmp", DeleteWorkFiles());
    TransitValues();
    return true;
}

bool TripGeneration::ReadRateFiles() {
    const auto& used = d_.ParameterSetsUsed;
    constexpr auto hourKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::HourRates));
    constexpr auto occupancyKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
    constexpr auto productionKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::ProductionRates));
    for (int s = 1; s <= kParameterSetCount; ++s) {
        const auto set = static_cast<std::size_t>(s);
        if (p_.DefaultProd == 'N' && used[set][productionKind] && !ReadProductionRates(ctx_, s)) return false;
    }
    for (int s = 1; s <= kParameterSetCount; ++s) {
        const auto set = static_cast<std::size_t>(s);
        if (p_.Full24 == 'N' && used[set][hourKind] && !ReadHourRates(ctx_, s)) return false;
    }
    for (auto& classes : ctx_.run.pass.IntervalClassFactors) classes.fill(1.0);
    d_.IntervalRates.clear();
    if (ctx_.run.DynamicRun && !ReadIntervalRateFiles()) return false;
    if (p_.TripType == 'P' && p_.DoHourAdjust == 'Y' && p_.Full24 == 'N') {
        for (int s = 1; s <= kParameterSetCount; ++s) {
            if (used[static_cast<std::size_t>(s)][occupancyKind] && !ReadHourAdjust(ctx_, s)) return false;
        }
    } else {
        for (auto& table : d_.HourAdjustments) {
            for (auto& hour : table) hour.fill(0);
        }
    }
    return Clear();
}

// The interval rates of every set used for them, interpolated from the set's hour
// rates or read from its "TRATES" file, and the class factors of "CRATES.TXT"
// (with interpolation only when an added table is factored by them).
bool TripGeneration::ReadIntervalRateFiles() {
    constexpr auto intervalKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::IntervalRates));
    const bool interpolate = p_.InterpolateRates == 'Y';
    const NetworkState& net = ctx_.model.network;
    const IntervalClock clock{p_.IntervalMinutes, ctx_.run.IntervalCount, net.ClockStartHour, net.ClockStartMinute,
                              p_.ReportIntervalBegin};
    d_.IntervalRates.assign(kParameterSetCount + 1, IntervalRateTable{});
    for (int s = 1; s <= kParameterSetCount; ++s) {
        const auto set = static_cast<std::size_t>(s);
        if (!d_.ParameterSetsUsed[set][intervalKind]) continue;
        if (!interpolate) {
            if (!ReadIntervalRates(ctx_, s, d_.IntervalRates[set])) return false;
        } else if (!InterpolateIntervalRates(d_.HourRates[set], clock, d_.IntervalRates[set])) {
            // The hour is not a whole number of intervals: refused as the run start
            // refuses a value, a fatal error whose line says why.
            return RefuseParameter(ctx_, ParameterKeyId::IntervalMinutes,
                                   "does not divide 60, the interval rates cannot be interpolated (" +
                                       ElementValue(ctx_, ParameterKeyId::InterpolateRates) + ")");
        }
    }
    if (interpolate && p_.IntervalAddVTrips != 'T' && p_.IntervalAddFTrips != 'T') return true;
    return ReadClassFactors(ctx_);
}

void TripGeneration::OpenODFiles() {
    ModelState& m = ctx_.model;
    RunState& run = ctx_.run;
    ODRowState& od = m.odRows;
    const int zones = m.network.ZoneCount;
    d_.ModeOptionFlags = {p_.UserHTimes == 'Y',  p_.UserTTimes == 'Y',   p_.DoThirdMode == 'Y',
                          p_.DoFourthMode == 'Y', p_.DoFifthMode == 'Y',  p_.DoSixthMode == 'Y',
                          p_.DoSeventhMode == 'Y', p_.DoEighthMode == 'Y'};
    od.RecordsPerRow = RecordsPerRowFor(std::max(zones, 1));
    std::fill(od.ODRow.begin(), od.ODRow.end(), 0.0);
    d_.TripLengthTotals.fill(0);
    run.pass.AverageTripLength.fill(0);

    // The trip tables the conversion list offers are written afresh: a stopped
    // run never leaves one with rows of an earlier run behind its own.
    od.ODFile.Create(ctx_.outputs, AutoTripPath(ctx_), Overwrite::Afresh);
    const bool transitFile = run.TransitModelled && (!run.DynamicRun || run.CurrentInterval == p_.TransitInterval);
    if (transitFile) {
        od.TransitODFile.Create(ctx_.outputs, ctx_.files.Resolve(TempFolder(ctx_), "TranTrip.tmp"), Overwrite::Afresh);
    }
    const std::array<char, 8> addMode = {0, 0, p_.AddThirdMode, p_.AddFourthMode, p_.AddFifthMode,
                                         p_.AddSixthMode, p_.AddSeventhMode, p_.AddEighthMode};
    std::vector<int> modeFiles;
    for (std::size_t mode = 2; mode <= 7; ++mode) {
        const auto& purposes = m.PurposeModes[mode];
        if (std::none_of(purposes.begin(), purposes.end(), [](bool b) { return b; })) continue;
        d_.ModeUserTimes[mode] = run.pass.ModeClassAssigned[mode] || addMode[mode] == 'Y';
        const std::string interval = run.DynamicRun ? std::to_string(run.CurrentInterval) : std::string();
        od.ModeODFiles[mode].Create(
            ctx_.outputs, ctx_.files.Resolve(ReportsFolder(ctx_), kModeTripTables[mode] + interval + ".bin"));
        modeFiles.push_back(static_cast<int>(mode));
    }

    run.pass.ODFilesOpen = true;
    // Every table starts with a zero row per zone, so that a table no purpose
    // fills still reads as a whole table.
    const std::vector<double> zero(static_cast<std::size_t>(zones) + 1, 0.0);
    for (int row = 1; row <= zones; ++row) {
        WriteODRow(ctx_, zero, row, 0);
        if (transitFile) WriteODRow(ctx_, zero, row, 1);
        for (const int mode : modeFiles) WriteODRow(ctx_, zero, row, mode);
    }
    od.ODFile.Close();
    if (transitFile) od.TransitODFile.Close();
}

void TripGeneration::TransitValues() {
    if (!ctx_.run.TransitModelled) return;
    TransitTables& transit = ctx_.model.transit;
    transit.TransitStartHour = static_cast<double>(RoundHalfEven(transit.TransitStartHour));
    transit.TransitEndHour = static_cast<double>(RoundHalfEven(transit.TransitEndHour));
    for (std::size_t s = 1; s <= kParameterSetCount; ++s) {
        for (std::size_t p = 1; p <= 8; ++p) {
            // A value of time of 0 would make every fare infinite: such a fare counts nothing.
            const double value = p_.ValTime[s][p];
            d_.FareTime[s][p] = value != 0 ? transit.TransitFare / value : 0.0;
        }
    }
}

}  // namespace

void GenerateTrips(Context& ctx) {
    if (ctx.Stopped()) return;
    TripGeneration generation(ctx);
    GuardStep(ctx, [&] { generation.Run(); });
    // A stopped run has no mode split to close the mode tables.
    if (ctx.Stopped()) {
        for (ODRowFile& file : ctx.model.odRows.ModeODFiles) file.Close();
        ctx.run.pass.ODFilesOpen = false;
    }
}

}  // namespace kez
