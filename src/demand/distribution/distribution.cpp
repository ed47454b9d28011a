// The distribution driver: the zone and transit inputs of the step, the mode
// hours, the trip distances and friction tables, the gravity passes of every
// distributed purpose, the mode split, and the class-1 vehicle trip table with
// the trip-length report. Work files it consumes go on the run's end list:
// later steps of the run still read them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/distribution/auto_trip_files.h"
#include "demand/distribution/distribution.h"
#include "demand/distribution/friction.h"
#include "demand/distribution/gravity.h"
#include "demand/generation/purpose_names.h"
#include "demand/generation/trip_end_reports.h"
#include "demand/generation/zone_inputs.h"
#include "demand/mode_split/mode_split.h"
#include "demand/vehicle_factors.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// Each distance occupies exactly 10 characters, so a row of 300 zones needs at least 3000
// characters; values are cut by column because wide values touch.
constexpr std::size_t kDistanceField = 10;

// Every read failure in this step throws FileError with message 119 and the path; nothing in this
// file catches it.
[[noreturn]] void Unreadable(const Context& ctx, const std::string& path) {
    throw FileError(path, LoadMessage(ctx, 119) + path);  // "Unable to read file: "
}

// "Splits.tmp": per zone 1..ZoneCount the split factor, 8 captivities and the two transit zone values.
void ReadTransitSplits(Context& ctx, std::vector<TransitSplit>& splits) {
    const int zones = ctx.model.network.ZoneCount;
    const std::string path = ctx.files.Resolve(TemporaryPath(ctx, "Splits.tmp"));
    TextReader in;
    if (!in.Open(path)) Unreadable(ctx, path);
    // Index 0 stays unused so zone numbers index directly.
    splits.assign(static_cast<std::size_t>(zones) + 1, TransitSplit{});
    for (int z = 1; z <= zones; ++z) {
        TransitSplit& s = splits[static_cast<std::size_t>(z)];
        double values[11];
        // Each zone needs all 11 values in order; a missing or non-numeric value is an unreadable
        // file.
        for (double& v : values) {
            if (in.ReadReal(v) != TextReader::Status::Ok) Unreadable(ctx, path);
        }
        s.Factor = values[0];
        for (std::size_t p = 1; p <= 8; ++p) s.Captivity[p] = values[p];
        s.ValueA = values[9];
        s.ValueB = values[10];
        // Anything after the 11 values on the zone's line is skipped.
        in.ReadLn();
    }
    // The file is only queued for deletion at run end, because later steps of the run still read
    // it.
    if (ctx.params.Intermediate == 'N' && PassesDone(ctx)) DeleteAtRunEnd(ctx, path);
}

// The trip-length percentages of purpose p, its average length and the spin-up sums.
void SumTripLengths(Context& ctx, int p, double& spinWithin, double& spinAll) {
    DemandState& d = *ctx.demand;
    const auto purpose = static_cast<std::size_t>(p);
    // The total and the average below are added to, not reset here.
    double& total = d.TripLengthTotals[purpose];
    // Elapsed run minutes at this interval; for example, interval 3 of 15 minutes gives 45.
    const double elapsed = static_cast<double>(ctx.run.CurrentInterval) * ctx.params.IntervalMinutes;
    for (std::size_t t = 0; t < d.TripLengthTable.size(); ++t) {
        const double trips = d.TripLengthTable[t][purpose];
        total += trips;
        // spinWithin counts each trip's minutes only up to the elapsed time, while spinAll counts
        // them in full. A 60-minute trip at 45 elapsed adds 45 and 60; Finish takes their ratio.
        spinWithin += trips * std::min(elapsed, static_cast<double>(t));
        spinAll += trips * static_cast<double>(t);
    }
    double& average = ctx.run.pass.AverageTripLength[purpose];
    for (std::size_t t = 0; t < d.TripLengthTable.size(); ++t) {
        double& cell = d.TripLengthTable[t][purpose];
        // Each cell becomes a percent of the purpose's trips: 50 of 200 trips at minute 10 gives
        // 25 and adds 2.5 minutes to the average. With no trips, every cell becomes 0.
        if (total > 0) {
            cell = cell / total * 100;
            average += static_cast<double>(t) * cell / 100;
        } else {
            cell = 0;
        }
    }
}

// TripTable from the auto table (kind 0) or, transposed and scaled by the split
// factors at both ends, from the transit table (kind 1).
void LoadTripTableFile(Context& ctx, int kind, const std::vector<TransitSplit>& splits) {
    ODRowState& od = ctx.model.odRows;
    const int zones = ctx.model.network.ZoneCount;
    ODRowFile& file = kind == 0 ? od.ODFile : od.TransitODFile;
    // Kind 0 reads AutoTripPath and kind 1 reads "TranTrip.tmp"; only kind 1 uses the split
    // factors.
    file.Open(ctx.outputs, kind == 0 ? ctx.files.Resolve(AutoTripPath(ctx))
                                   : ctx.files.Resolve(TemporaryPath(ctx, "TranTrip.tmp")));
    std::vector<double> row(static_cast<std::size_t>(zones) + 1, 0.0);
    TripTableArray& table = ctx.model.TripTable;
    for (int i = 1; i <= zones; ++i) {
        ReadODRow(ctx, row, i, kind);
        for (int j = 1; j <= zones; ++j) {
            const double v = row[static_cast<std::size_t>(j)];
            if (kind == 0) {
                table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(v);
            } else {
                // File row i fills column i of TripTable, scaled by both zones' split factors: 100
                // trips with factors 0.5 and 0.8 gives 40.
                table[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = static_cast<float>(
                    v * splits[static_cast<std::size_t>(i)].Factor * splits[static_cast<std::size_t>(j)].Factor);
            }
        }
    }
    file.Close();
}

// Run then Finish, each called once by DistributeTrips; Run leaves the per-purpose working arrays
// and the spin-up sums that Finish reads.
class Distribution {
public:
    explicit Distribution(Context& ctx) : ctx_(ctx), p_(ctx.params), d_(*ctx.demand) {}
    // The steps up to the last mode split; Finish the steps that run whatever the stop flag.
    void Run();
    void Finish();

private:
    // Loops test this between steps, so a stop raised anywhere ends them early.
    bool Clear() const { return !ctx_.Stopped(); }
    bool CheckModel();
    bool Prepare();
    bool OpenPersonTrips();
    void DistributePurpose(int p);
    void DistributeZoneRow(int i, int p, bool last);

    Context& ctx_;
    const ParameterStore& p_;
    DemandState& d_;
    SplitInputs inputs_;
    // Filled only for the sets that some zone uses for friction factors.
    std::array<FrictionFactorTable, kParameterSetCount + 1> friction_;
    // Per-zone arrays of the current purpose, index 0 unused, sized ZoneCount + 1 by
    // DistributePurpose; T_ carries one pass's trips into the next pass's balancing.
    std::vector<double> P_, A_, Abal_, T_;
    std::vector<std::int16_t> tau_;
    // The largest highway time, which caps composite times so they stay inside the friction and
    // length tables.
    int maxTime_ = 0;
    // "AddPTrips.txt", open from its check to the end of the purposes.
    TextReader personTrips_;
    bool addPersons_ = false;
    // Trip-minutes within the elapsed run time, and in all.
    double spinWithin_ = 0, spinAll_ = 0;
};

bool ReadDistancesStep(Context& ctx) {
    // Without TripDistance 'Y' the file is not read; an allocated table is only resized in place
    // with a fill of 0.
    if (ctx.params.TripDistance != 'Y') {
        ZoneTable<float>& table = ctx.model.skims.TripDistances;
        if (!table.Empty()) table.Resize(table.Zones(), 0.0f);
        return true;
    }
    return ReadTripDistances(ctx);
}

bool Distribution::CheckModel() {
    const char model = p_.Model;
    if (model != 'E' && model != 'P' && model != 'C' && model != 'F') {
        return RefuseParameter(ctx_, ParameterKeyId::Model, "not one of E, P, F, C; no trip distribution has this model");
    }
    // Only composite times need the check: for each distributed purpose that mode 1 serves, each
    // mode-split set in use must have a coefficient above 0 (NaN fails too).
    if (p_.Composite != 'Y') return true;
    // A composite time divides by the coefficient of every origin's mode-split set.
    constexpr auto splitKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit));
    for (std::size_t p = 1; p <= 8; ++p) {
        if (!d_.PurposeDistributed[p] || !ctx_.model.PurposeModes[1][p - 1]) continue;
        for (std::size_t s = 1; s <= kParameterSetCount; ++s) {
            if (!d_.ParameterSetsUsed[s][splitKind]) continue;
            if (!(p_.CompositeCoeff[s][p] > 0)) {
                return RefuseParameter(ctx_, ParameterKeyId::CompositeCoeff,
                                       {static_cast<int>(s), static_cast<int>(p), 0, 0},
                                       "a composite time divides by it; it must be above 0");
            }
        }
    }
    return true;
}

bool Distribution::Prepare() {
    ModelState& m = ctx_.model;
    auto& demand = ctx_.model.loadedDemand;
    // The vehicle trip totals of the length report start at 0 each pass.
    demand.VehicleTripsDirect.fill(0);
    demand.VehicleTripsReverse.fill(0);

    ShowStatus(ctx_, 108);  // "Computing friction factors."
    ZoneInputs zonal;
    ReadZonalValues(ctx_, zonal);
    inputs_.Zonal = std::move(zonal.Values);
    // The file is queued for deletion at run end, not deleted now.
    if (p_.Intermediate == 'N') DeleteAtRunEnd(ctx_, ctx_.files.Resolve(TemporaryPath(ctx_, "Zonal.tmp")));
    if (ctx_.run.TransitModelled) ReadTransitSplits(ctx_, inputs_.Splits);
    if (!CheckModeHours(ctx_)) return false;

    // User time tables: highway, transit, then the modes with their own tables.
    if (p_.AddHTimes == 'Y') ReadUserTimeTable(ctx_, 0);
    if (Clear() && p_.AddTTimes == 'Y') ReadUserTimeTable(ctx_, 1);
    for (int kind = 2; kind <= 7 && Clear(); ++kind) {
        if (d_.ModeUserTimes[static_cast<std::size_t>(kind)]) ReadUserTimeTable(ctx_, kind);
    }
    // Distances are read only after the user time tables, and not at all once the run has stopped.
    if (!Clear() || !ReadDistancesStep(ctx_)) return false;

    // Every time of the tables indexes the friction and length tables, also the
    // 7200 of a row that no skim file filled.
    const int zones = m.network.ZoneCount;
    // This refers to the shared MaxTripTime and only grows, so a larger earlier value is kept.
    int& maxTime = m.skims.MaxTripTime;
    for (int i = 1; i <= zones; ++i) {
        const std::int16_t* row = m.skims.HighwayTimes.Row(i);
        maxTime = std::max<int>(maxTime, *std::max_element(row + 1, row + 1 + zones));
    }
    maxTime_ = maxTime;
    // One row per whole minute 0..maxTime, since DistributeZoneRow indexes it by each highway
    // time.
    d_.TripLengthTable.assign(static_cast<std::size_t>(maxTime) + 1, std::array<double, 9>{});
    if (!CheckModel()) return false;
    constexpr auto frictionKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::FrictionFactors));
    // Friction columns are computed out to maxTime for each set in use, so every reachable time
    // has a factor.
    for (int s = 1; s <= kParameterSetCount; ++s) {
        if (d_.ParameterSetsUsed[static_cast<std::size_t>(s)][frictionKind] &&
            !ComputeFrictionFactors(ctx_, s, maxTime, friction_[static_cast<std::size_t>(s)])) {
            return false;
        }
    }
    if (!Clear()) return false;
    // The person-trip file is opened only with GetPersonTrips 'Y'.
    return p_.GetPersonTrips != 'Y' || OpenPersonTrips();
}

// "AddPTrips.txt": one section per purpose 1..8, read once to mark the purposes
// with added trips, then from its start again for the purposes in turn.
bool Distribution::OpenPersonTrips() {
    const std::string path = ctx_.files.Resolve(ProjectFilePath(ctx_, "AddPTrips.txt"));
    if (!personTrips_.Open(path)) {
        // "Cannot find ADDPTRIPS.TXT!"
        CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 584), SwitchFileDetail(path, "GetPersonTrips"), 0);
        return false;
    }
    for (int p = 1; p <= 8; ++p) {
        // The scan-only read marks the purposes that have sections and leaves the trip table
        // unchanged.
        AddUserTripTable(ctx_, personTrips_, {.factor = 1.0, .tableClass = 1, .purpose = p, .mark = true, .scanOnly = true});
        if (!Clear()) return false;
    }
    personTrips_.Close();
    // Closing and reopening rewinds the file, so the sections are read again from purpose 1 in
    // turn.
    if (!personTrips_.Open(path)) {
        CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 584), SwitchFileDetail(path, "GetPersonTrips"), 0);
        return false;
    }
    addPersons_ = true;
    return true;
}

void Distribution::DistributeZoneRow(int i, int p, bool last) {
    ModelState& m = ctx_.model;
    const int zones = m.network.ZoneCount;
    const int internal = m.InternalZoneCount;
    // An external origin reaches only internal zones, matching the zeroed block between external
    // stations; an internal origin reaches every zone.
    const int lastZone = i > internal ? internal : zones;
    const auto origin = static_cast<std::size_t>(i);
    const std::int16_t* highway = m.skims.HighwayTimes.Row(i);
    const std::int16_t* tau = highway;
    if (p_.Composite == 'Y' && m.PurposeModes[1][static_cast<std::size_t>(p - 1)]) {
        const auto& sets = d_.ZoneParameterSets[origin];
        // The coefficient of the origin's mode-split set is negated. CheckModel has already
        // refused values not above 0.
        const double w = -p_.CompositeCoeff[sets[static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit))]]
                                           [static_cast<std::size_t>(p)];
        // The third mode counts only if it serves the purpose and its time table was allocated;
        // otherwise 7200 stands in its place with mode3 false.
        const bool mode3 = m.PurposeModes[2][static_cast<std::size_t>(p - 1)] && m.skims.ModeTableAllocated[2];
        const std::int16_t* transit = m.skims.TransitTimes.Row(i);
        const std::int16_t* third = mode3 ? m.skims.ModeTimes[2].Row(i) : nullptr;
        // Split factors weight the composite only with AreaSplitComposite 'Y' and split values
        // read; otherwise the weight is 1.
        const bool weighted = p_.AreaSplitComposite == 'Y' && !inputs_.Splits.empty();
        for (int j = 1; j <= zones; ++j) {
            const double g = weighted ? inputs_.Splits[origin].Factor * inputs_.Splits[static_cast<std::size_t>(j)].Factor
                                      : 1.0;
            const int t = CompositeTime(highway[j], transit[j], mode3 ? third[j] : 7200, mode3, w, g);
            tau_[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(std::min(t, maxTime_));
        }
        tau = tau_.data();
    }
    const auto set = d_.ZoneParameterSets[origin][static_cast<std::size_t>(KindIndex(ParameterSetKind::FrictionFactors))];
    const double* F = friction_[set].Column(p);
    const double P = P_[origin];
    // Sum over destinations 1..lastZone of the friction factors at tau times the balanced
    // attractions.
    const double sum = GravityRowSum(tau, F, Abal_.data(), lastZone);
    // An origin with productions but a zero sum cannot place its trips, which is fatal. An origin
    // without productions and a zero sum goes on.
    if (sum == 0 && P != 0) {
        // "Cannot perform distribution!", "Origin zone is" and why: no destination
        // with attractions has a friction factor at the time it takes to reach it.
        int nearest = -1;
        // nearest becomes the smallest time to a zone with positive balanced attractions, or stays
        // -1 when no zone has any.
        for (int j = 1; j <= lastZone; ++j) {
            if (Abal_[static_cast<std::size_t>(j)] > 0 && (nearest < 0 || tau[j] < nearest)) nearest = tau[j];
        }
        std::string detail = LoadMessage(ctx_, 107) + " " + std::to_string(i) + ": no destination within the friction table";
        detail += nearest < 0 ? " (no zone attracts purpose " + std::to_string(p) + ")"
                              : " at the times found (purpose " + std::to_string(p) + ", set " + std::to_string(set) +
                                    ", nearest at " + std::to_string(nearest) + " min)";
        // The reason outgrows the 70 characters of the table messages' detail.
        CloseODFiles(ctx_);
        ShowFatalError(ctx_, LoadMessage(ctx_, 106), detail, 0);
        return;
    }
    // Passes before the last only fill T_, which the next pass's BalanceAttractions reads;
    // TripTable is left alone.
    if (!last) {
        GravityRowTrips(tau, F, Abal_.data(), lastZone, P, sum, T_.data(), nullptr);
        return;
    }
    float* row = ctx_.model.TripTable[origin].data();
    GravityRowTrips(tau, F, Abal_.data(), lastZone, P, sum, T_.data(), row);
    // Trips are binned by highway time, not composite time: 12 trips at 7 minutes add 12 to row 7.
    for (int j = 1; j <= lastZone; ++j) d_.TripLengthTable[static_cast<std::size_t>(highway[j])][static_cast<std::size_t>(p)] += row[j];
}

void Distribution::DistributePurpose(int p) {
    ModelState& m = ctx_.model;
    const int zones = m.network.ZoneCount;
    const int internal = m.InternalZoneCount;
    const auto purpose = static_cast<std::size_t>(p);
    // The purpose's length sums and mode split below run only once this is true.
    m.TableColumnsRead = false;
    if (d_.PurposeDistributed[purpose]) {
        m.TableColumnsRead = true;
        // External stations exchange no trips with each other.
        for (int i = internal + 1; i <= zones; ++i) {
            auto& row = m.TripTable[static_cast<std::size_t>(i)];
            std::fill(row.begin() + internal + 1, row.begin() + zones + 1, 0.0f);
        }
        // The working arrays are re-zeroed for every distributed purpose.
        const auto n = static_cast<std::size_t>(zones) + 1;
        P_.assign(n, 0);
        A_.assign(n, 0);
        Abal_.assign(n, 0);
        T_.assign(n, 0);
        tau_.assign(n, 0);
        for (int z = 1; z <= zones; ++z) {
            // Production and attraction arrays are indexed from 0, hence purpose - 1.
            P_[static_cast<std::size_t>(z)] = m.ZoneProductions[static_cast<std::size_t>(z)].Productions[purpose - 1];
            A_[static_cast<std::size_t>(z)] = m.ZoneAttractions[static_cast<std::size_t>(z)].Attractions[purpose - 1];
        }
        const int passes = d_.PurposePasses[purpose];
        for (int k = 1; k <= passes && Clear(); ++k) {
            std::string text = LoadMessage(ctx_, 110) + ctx_.run.pass.DefaultPurposeNames[purpose] +
                               LoadMessage(ctx_, 111) + std::to_string(k) + LoadMessage(ctx_, 112);
            ShowStatusText(ctx_, text);
            // ErrorText keeps at most the first 50 characters of the status line.
            if (text.size() > 50) text.resize(50);
            d_.ErrorText = text;
            // Each pass rebalances the attractions from the targets in A_ and the trips of the
            // previous pass in T_.
            BalanceAttractions(k, zones, A_.data(), Abal_.data(), T_.data());
            for (int i = 1; i <= zones && Clear(); ++i) {
                // Host messages are handled between rows, and Clear is tested before each row.
                ctx_.host.ProcessPendingMessages();
                // Only the last pass writes the origin's row of TripTable.
                DistributeZoneRow(i, p, k == passes);
            }
        }
    }
    if (addPersons_ && Clear()) {
        // A purpose that was not distributed starts from an empty table, so its rows hold the
        // added person trips alone; a distributed purpose gets them on top of the gravity trips.
        if (!d_.PurposeDistributed[purpose]) {
            for (int i = 1; i <= zones; ++i) {
                auto& row = m.TripTable[static_cast<std::size_t>(i)];
                std::fill(row.begin() + 1, row.begin() + zones + 1, 0.0f);
            }
        }
        ShowStatusText(ctx_, LoadMessage(ctx_, 113) + ctx_.run.pass.DefaultPurposeNames[purpose] +
                                 LoadMessage(ctx_, 114));  // "Adding ", " person trips."
        AddUserTripTable(ctx_, personTrips_, {.factor = 1.0, .tableClass = 1, .purpose = p, .mark = true});
    }
    // After a stop, neither the length sums nor the mode split run for the purpose.
    if (Clear() && m.TableColumnsRead) {
        SumTripLengths(ctx_, p, spinWithin_, spinAll_);
        SplitPurposeByMode(ctx_, p, inputs_);
    }
}

void Distribution::Run() {
    // Cleared before Prepare, whose scan of the person-trip file marks purposes again.
    d_.PurposeAddedTrips.fill(false);
    if (!Prepare()) return;
    spinWithin_ = spinAll_ = 0;
    // The highest purpose that is distributed or has added trips, at least 1, is passed on to the
    // mode split.
    inputs_.LastPurpose = 1;
    for (int p = 2; p <= 8; ++p) {
        const auto q = static_cast<std::size_t>(p);
        if (d_.PurposeDistributed[q] || d_.PurposeAddedTrips[q]) inputs_.LastPurpose = p;
    }
    for (int p = 1; p <= 8 && Clear(); ++p) DistributePurpose(p);
}

void Distribution::Finish() {
    // These run whatever the stop flag.
    ODRowState& od = ctx_.model.odRows;
    // The OD files are closed and their flag cleared even when the run stopped.
    od.ODFile.Close();
    od.TransitODFile.Close();
    for (ODRowFile& file : od.ModeODFiles) file.Close();
    ctx_.run.pass.ODFilesOpen = false;
    // The share of trip-minutes within the elapsed time: 900 of 1200 gives 0.75. It is 1 outside
    // time-interval runs or with no trip-minutes.
    ctx_.run.pass.SpinUpFactor = ctx_.run.DynamicRun && spinAll_ > 0 ? spinWithin_ / spinAll_ : 1.0;
    if (Clear()) WriteModeTripEnds(ctx_);
    personTrips_.Close();

    // In a time-interval run the transit table is built only at TransitInterval.
    const bool transitTable =
        ctx_.run.TransitModelled && (!ctx_.run.DynamicRun || ctx_.run.CurrentInterval == p_.TransitInterval);
    if (Clear() && transitTable && !inputs_.Splits.empty()) {
        // The transit table goes through TripTable and its reports first, because loading the auto
        // table next replaces it.
        GuardStep(ctx_, [&] { LoadTripTableFile(ctx_, 1, inputs_.Splits); });
        if (Clear() && p_.TranTrip == 'Y') WriteTripEnds(ctx_, 1);
        if (Clear() && p_.TranDist == 'Y') WriteDistrictTrips(ctx_, 1);
    }
    if (Clear()) GuardStep(ctx_, [&] { LoadTripTableFile(ctx_, 0, inputs_.Splits); });
    // The user's class-1 additions apply to the auto table just loaded and come before it is
    // written.
    if (Clear()) AddClassOneTables(ctx_);
    // Written even after a stop.
    WriteAutoTrip(ctx_);
    if (Clear() && p_.VehTrips == 'Y') WriteTripEnds(ctx_, 0);
    if (Clear()) WriteLengthDistributions(ctx_);
    if (Clear()) {
        const int zones = ctx_.model.network.ZoneCount;
        auto& intrazonal = ctx_.model.loadedDemand.IntrazonalTrips;
        // Intrazonal trips are taken from the diagonal after every addition.
        intrazonal.assign(static_cast<std::size_t>(zones) + 1, 0.0);
        for (int i = 1; i <= zones; ++i) {
            intrazonal[static_cast<std::size_t>(i)] =
                ctx_.model.TripTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
        }
    }
}

}  // namespace

bool ReadTripDistances(Context& ctx) {
    bool ok = false;
    GuardStep(ctx, [&] {
        const int zones = ctx.model.network.ZoneCount;
        ZoneTable<float>& table = ctx.model.skims.TripDistances;
        HandedSkims& handed = ctx.run.handOvers.skims;
        // A distance table handed over by path building is used only if it is held, has this zone
        // count and comes from the current hook turn; the swap takes it without reading the file.
        if (handed.distancesHeld && handed.distances.Zones() == zones && handed.turn == ctx.run.LibraryHookTurns) {
            // The values of the file's fields, handed over by path building.
            std::swap(table, handed.distances);
            handed.distances.Release();
            handed.distancesHeld = false;
            ok = true;
            return;
        }
        // Otherwise any handed table is released, so a stale one cannot be taken later.
        handed.distances.Release();
        handed.distancesHeld = false;
        if (table.Zones() != zones) table.Resize(zones, 0.0f);
        const std::string path = ctx.files.Resolve(ReportsPath(ctx, "Distance.txt"));
        TextReader in;
        if (!in.Open(path)) Unreadable(ctx, path);
        const std::string_view data = in.Data();
        const std::size_t width = static_cast<std::size_t>(zones) * kDistanceField;
        std::size_t pos = 0;
        for (int i = 1; i <= zones; ++i) {
            std::size_t end = data.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = data.size();
            // A missing line, or one shorter than zones × 10 characters, makes the file
            // unreadable.
            if (pos >= data.size() || end - pos < width) Unreadable(ctx, path);
            float* row = table.Row(i);
            for (int j = 1; j <= zones; ++j) {
                // Fields touch from 100000 up: each is read by its 10 characters.
                std::string_view field = data.substr(pos + static_cast<std::size_t>(j - 1) * kDistanceField, kDistanceField);
                while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
                double value = 0;
                if (!ParseReal(field, value)) Unreadable(ctx, path);
                row[j] = static_cast<float>(value);
            }
            // Moves past CR, LF or CRLF to the next row.
            pos = end;
            if (pos < data.size() && data[pos] == '\r') ++pos;
            if (pos < data.size() && data[pos] == '\n') ++pos;
        }
        ok = true;
    });
    // False also when the guarded step stopped the run.
    return ok && !ctx.Stopped();
}

void WriteLengthDistributions(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (p.Lengthds != 'Y') return;
    const DemandState& d = *ctx.demand;
    const auto& demand = ctx.model.loadedDemand;
    const bool labels = p.LabelFiles == 'Y';
    WorkFile out;
    const std::string name =
        "LengthDs" + (ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string()) + ".txt";
    const std::string path = ctx.files.Resolve(ReportsPath(ctx, name));
    if (!out.Create(ctx.outputs, path)) {
        ShowFatalError(ctx, "Cannot write file!", NotWritten(path, errno), 0);
        return;
    }
    if (labels) {
        // Message lines with blank lines between them; 0 stands for a blank line.
        for (const std::uint16_t id : {99, 0, 100, 0, 101, 0}) out.WriteLine(id == 0 ? "" : LoadMessage(ctx, id));
    }
    const auto totals = [&](std::uint16_t id, const std::array<double, 8>& trips) {
        // Unlabelled total lines start with "   9999" in the 7-column key field; the eight
        // purposes follow at 12 columns and one decimal.
        std::string line = labels ? LoadMessage(ctx, id) : std::string("   9999");
        for (const double v : trips) line += FormatFixed(v, 12, 1);
        out.WriteLine(line);
    };
    totals(102, demand.VehicleTripsDirect);
    totals(103, demand.VehicleTripsReverse);
    if (labels) {
        for (const std::uint16_t id : {0, 104, 0, 105, 0}) out.WriteLine(id == 0 ? "" : LoadMessage(ctx, id));
    }
    for (std::size_t t = 0; t < d.TripLengthTable.size(); ++t) {
        std::string line = std::to_string(t);
        // The minute is right-aligned in 7 columns, followed by the eight percentages at three
        // decimals.
        line.insert(0, line.size() < 7 ? 7 - line.size() : 0, ' ');
        for (std::size_t q = 1; q <= 8; ++q) line += FormatFixed(d.TripLengthTable[t][q], 12, 3);
        out.WriteLine(line);
    }
    // A failed close is as fatal as a failed create.
    if (!out.Close()) ShowFatalError(ctx, "Cannot write file!", NotWritten(path, errno), 0);
}

void DistributeTrips(Context& ctx) {
    if (ctx.Stopped()) return;
    Distribution distribution(ctx);
    // Run and Finish have separate guards, so Finish still gets its own step after Run stops.
    GuardStep(ctx, [&] { distribution.Run(); });
    GuardStep(ctx, [&] { distribution.Finish(); });
}

}  // namespace kez
