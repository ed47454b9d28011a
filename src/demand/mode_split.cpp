// The mode split of a purpose: per origin, the OD rows of the modes are read (or
// start at 0 for the first purpose of the pass), every destination's trips are
// split in both directions and turned into vehicle trips, and the rows are
// written back. The expressions of the modes and of the occupancy are compiled
// once per mode, purpose and set; the variable tables are filled only when one
// of them is on.
#include "demand/mode_split.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "demand/nested_logit.h"
#include "demand/vehicle_factors.h"
#include "model/context.h"
#include "model/expression.h"
#include "model/messages.h"
#include "model/od_rows.h"
#include "run/main_sequence.h"
#include "run/project_paths.h"

namespace kez {
namespace {

// Column positions of the split, hour-rate and occupancy set kinds in ZoneParameterSets and
// ParameterSetsUsed.
constexpr std::size_t kKindSplit = static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit));
constexpr std::size_t kKindHours = static_cast<std::size_t>(KindIndex(ParameterSetKind::HourRates));
constexpr std::size_t kKindOccupancy = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
// Byte offset of the zone attribute widths in a variable table.
constexpr std::size_t kWidthsOffset = 2428;

// The constructor gathers one purpose's modes, tables, coefficients and compiled expressions. Run
// walks the origins and reads or zeroes their OD rows. SplitZoneRow splits every destination's
// trips, using DirectionShares for each direction. Run then writes the rows back.
class PurposeSplit {
public:
    PurposeSplit(Context& ctx, int p, const SplitInputs& inputs);
    void Run();

private:
    // True until the context is stopped. It is checked before each origin and again after each
    // origin's split.
    bool Clear() const { return !ctx_.Stopped(); }
    bool Uses(int m) const { return uses_[static_cast<std::size_t>(m)]; }
    int Time(int m, int i, int j) const;
    void BuildPairVariables(int i, int j);
    void FillDirection(ExpressionVariables& v, int from, int to, int i, int j);
    bool SplitZoneRow(int i);
    // The times of the pair's modes (kUnreachableTime for a mode without a table).
    void PairTimes(int i, int j);
    // d is 0 for the direct direction and 1 for the reverse; g is the split set. The shares go to
    // s[1..8]. Returns false after a fatal error has been shown.
    bool DirectionShares(int d, int i, int j, int g, double* s);

    Context& ctx_;
    const ParameterStore& p_;
    const DemandState& d_;
    const SplitInputs& inputs_;
    const int p_index_;
    // The 1-based purpose number as an index; p_index_ keeps the same number as an int.
    const std::size_t purpose_;
    const int zones_;
    bool transit_ = false;     // the purpose uses transit and its table is written
    std::array<bool, 9> uses_{};          // [mode 1..8]: the purpose uses the mode
    std::array<const ZoneTable<std::int16_t>*, 9> tables_{};  // [mode 1..8], null without a table
    std::array<double, 9> times_{};       // the pair's times, [mode 1..8]
    bool expressions_ = false; // some mode or occupancy expression is on
    NestStructure nests_;
    std::array<SplitCoefficients, kParameterSetCount + 1> coefficients_;
    // [mode 1..8][set 1..10]: the compiled time expression of a mode switched on.
    std::array<std::array<std::optional<CompiledExpression>, kParameterSetCount + 1>, 9> modeExpressions_;
    std::array<std::optional<CompiledExpression>, kParameterSetCount + 1> occupancyExpressions_;
    // [0] is the direct table (from i to j), [1] the reverse table (from j to i).
    std::array<ExpressionVariables, 2> variables_{};
    // The evaluated expression impedance of each mode, [mode][direction], reset on each call.
    std::array<std::array<double, 2>, 9> impedance_{};
    // The rows of the origin in hand: [kind 0..7] (0 auto, 1 transit, 2..7 modes 3..8).
    std::array<std::vector<double>, 8> rows_;
    std::array<bool, 8> rowUsed_{};
    // Direct and reverse vehicle factors per mode, refreshed by PeriodVehicleFactors.
    VehicleFactors factors_;
};

PurposeSplit::PurposeSplit(Context& ctx, int p, const SplitInputs& inputs)
    : ctx_(ctx), p_(ctx.params), d_(ctx.model.demand), inputs_(inputs), p_index_(p),
      purpose_(static_cast<std::size_t>(p)), zones_(ctx.model.network.ZoneCount) {
    RunState& run = ctx.run;
    for (std::size_t m = 1; m <= 8; ++m) uses_[m] = ctx.model.PurposeModes[m - 1][purpose_ - 1];
    const SkimTableState& skims = ctx.model.skims;
    // The highway table is always set. Transit and modes 3..8 get a table only when their skims
    // are not empty; Time then gives kUnreachableTime for the others.
    tables_[1] = &skims.HighwayTimes;
    if (!skims.TransitTimes.Empty()) tables_[2] = &skims.TransitTimes;
    for (std::size_t m = 3; m <= 8; ++m) {
        if (!skims.ModeTimes[m - 1].Empty()) tables_[m] = &skims.ModeTimes[m - 1];
    }
    // transit_ requires all of these: transit is modelled, the run is not dynamic or is at
    // TransitInterval, the purpose uses mode 2, and split inputs exist. It decides whether
    // TranTrip.tmp and the transit row are used.
    transit_ = run.TransitModelled && (!run.DynamicRun || run.CurrentInterval == p_.TransitInterval) && Uses(2) &&
               !inputs.Splits.empty();
    nests_ = NestStructureOf(p_, p);
    for (int s = 1; s <= kParameterSetCount; ++s) {
        const auto set = static_cast<std::size_t>(s);
        coefficients_[set] = SplitCoefficientsOf(p_, s, p, d_.FareTime[set][purpose_]);
    }
    // An expression is compiled only for a mode whose option flag is on, and only for sets the
    // split kind uses. An empty slot adds no impedance in DirectionShares.
    for (std::size_t m = 1; m <= 8; ++m) {
        if (!d_.ModeOptionFlags[m - 1]) continue;
        expressions_ = true;
        for (std::size_t s = 1; s <= kParameterSetCount; ++s) {
            if (d_.ParameterSetsUsed[s][kKindSplit]) {
                modeExpressions_[m][s] = CompileExpression(p_.ModeImpedanceStrings[m][purpose_][s]);
            }
        }
    }
    if (p_.UserOccups == 'Y') {
        expressions_ = true;
        for (std::size_t s = 1; s <= kParameterSetCount; ++s) {
            if (d_.ParameterSetsUsed[s][kKindOccupancy]) occupancyExpressions_[s] = CompileExpression(p_.OccupString[s][purpose_]);
        }
    }
    rowUsed_[0] = true;
    rowUsed_[1] = transit_;
    // Rows 2..7 (modes 3..8) exist only where a mode table was allocated.
    for (std::size_t kind = 2; kind <= 7; ++kind) rowUsed_[kind] = ctx.model.skims.ModeTableAllocated[kind];
    for (std::size_t kind = 0; kind < 8; ++kind) {
        // zones_ + 1 slots, with slot 0 unused.
        if (rowUsed_[kind]) rows_[kind].assign(static_cast<std::size_t>(zones_) + 1, 0.0);
    }
    // Both variable tables are zeroed. The zone attribute widths 1..100 are then written as raw
    // 32-bit integers into the table's storage: attribute a sits at byte kWidthsOffset + 4(a - 1).
    if (expressions_) {
        for (ExpressionVariables& v : variables_) {
            v.fill(0);
            const auto& widths = ctx.model.network.ZoneAttributeWidths;
            auto* bytes = reinterpret_cast<unsigned char*>(v.data());
            for (std::size_t a = 1; a <= 100; ++a) {
                const auto width = static_cast<std::int32_t>(widths[a]);
                std::memcpy(bytes + kWidthsOffset + (a - 1) * sizeof width, &width, sizeof width);
            }
        }
    }
}

int PurposeSplit::Time(int m, int i, int j) const {
    const ZoneTable<std::int16_t>* table = tables_[static_cast<std::size_t>(m)];
    return table == nullptr ? kUnreachableTime : (*table)(i, j);
}

void PurposeSplit::PairTimes(int i, int j) {
    const bool twoWay = p_.TwoWayDisutilities == 'Y';
    for (int m = 1; m <= 8; ++m) {
        const auto mode = static_cast<std::size_t>(m);
        if (!uses_[mode]) continue;
        const double t = Time(m, i, j);
        // With two-way disutilities the time is the mean of both directions, e.g. 10 and 14 give
        // 12. A mode the purpose does not use keeps its old value, which DirectionShares never
        // reads.
        times_[mode] = twoWay ? (t + Time(m, j, i)) / 2 : t;
    }
}

// from/to set the direction of the table; i and j are always the pair's origin and destination.
// Cells 1..100 hold the from zone's attributes and 102..201 the to zone's. Zones outside
// 1..InternalZoneCount read as 0.
void PurposeSplit::FillDirection(ExpressionVariables& v, int from, int to, int i, int j) {
    const auto zoneValue = [&](int zone, int n) {
        return zone >= 1 && zone <= d_.InternalZoneCount
                   ? inputs_.Zonal[static_cast<std::size_t>(zone)][static_cast<std::size_t>(n)]
                   : 0.0;
    };
    for (int n = 1; n <= 100; ++n) {
        v[static_cast<std::size_t>(n)] = zoneValue(from, n);
        v[static_cast<std::size_t>(101 + n)] = zoneValue(to, n);
    }
    v[203] = Time(1, from, to);
    v[204] = Time(1, to, from);
    v[205] = Uses(2) ? Time(2, from, to) : 0;
    v[206] = Uses(2) ? Time(2, to, from) : 0;
    v[207] = Uses(3) ? Time(3, from, to) : 0;
    v[208] = Uses(3) ? Time(3, to, from) : 0;
    const bool splits = !inputs_.Splits.empty();
    v[209] = splits ? inputs_.Splits[static_cast<std::size_t>(from)].ValueA : 0;
    v[210] = splits ? inputs_.Splits[static_cast<std::size_t>(to)].ValueB : 0;
    v[211] = from;
    v[212] = to;
    v[213] = zoneValue(from, 101);
    v[214] = zoneValue(from, 102);
    v[215] = zoneValue(to, 101);
    v[216] = zoneValue(to, 102);
    const auto& sets = d_.ZoneParameterSets;
    // Both tables take cell 218 from the destination's occupancy set and cell 219 from the
    // origin's, whatever the direction.
    v[218] = p_.Occupancy[sets[static_cast<std::size_t>(j)][kKindOccupancy]][purpose_];
    v[219] = p_.Occupancy[sets[static_cast<std::size_t>(i)][kKindOccupancy]][purpose_];
    const ZoneTable<float>& distances = ctx_.model.skims.TripDistances;
    v[220] = distances.Empty() ? 0 : distances(from, to);
    v[221] = distances.Empty() ? 0 : distances(to, from);
    v[222] = Uses(2) ? ctx_.model.transit.TransitStartHour : 0;
    v[223] = Uses(2) ? ctx_.model.transit.TransitEndHour : 0;
    v[224] = ctx_.run.CurrentInterval;
    v[225] = d_.FareTime[sets[static_cast<std::size_t>(i)][kKindSplit]][purpose_];
    v[226] = d_.FareTime[sets[static_cast<std::size_t>(j)][kKindSplit]][purpose_];
    v[227] = zones_;
    // An external origin sees the internal zone count here; any other origin sees all zones.
    v[228] = i > d_.InternalZoneCount ? d_.InternalZoneCount : zones_;
    // Modes 4..8 fill pairs of cells from 229: mode 4 uses 229/230 and mode 8 uses 237/238.
    for (int m = 4; m <= 8; ++m) {
        const auto cell = static_cast<std::size_t>(229 + 2 * (m - 4));
        v[cell] = Uses(m) ? Time(m, from, to) : 0;
        v[cell + 1] = Uses(m) ? Time(m, to, from) : 0;
    }
    v[239] = ctx_.model.network.HighwayStartHour;
    v[240] = ctx_.model.network.HighwayEndHour;
}

void PurposeSplit::BuildPairVariables(int i, int j) {
    FillDirection(variables_[0], i, j, i, j);
    FillDirection(variables_[1], j, i, i, j);
}

// U = -Multiplier x (time + impedance) + Constant. Transit also adds its constant, the fare time,
// the origin's ValueA and the destination's ValueB, in both directions. Unused modes get
// kNoUtility. An expression impedance is capped at 7200.
bool PurposeSplit::DirectionShares(int d, int i, int j, int g, double* s) {
    const auto set = static_cast<std::size_t>(g);
    const SplitCoefficients& c = coefficients_[set];
    const auto dir = static_cast<std::size_t>(d);
    std::array<double, 9> U{};
    for (int m = 1; m <= 8; ++m) {
        const auto mode = static_cast<std::size_t>(m);
        impedance_[mode][dir] = 0;
        if (!Uses(m)) {
            U[mode] = kNoUtility;
            continue;
        }
        if (modeExpressions_[mode][set]) {
            impedance_[mode][dir] = std::min(modeExpressions_[mode][set]->Evaluate(variables_[dir]), 7200.0);
        }
        const double t = times_[mode];
        if (m == 2) {
            const bool splits = !inputs_.Splits.empty();
            const double a = splits ? inputs_.Splits[static_cast<std::size_t>(i)].ValueA : 0.0;
            const double b = splits ? inputs_.Splits[static_cast<std::size_t>(j)].ValueB : 0.0;
            U[mode] = -c.Multiplier[mode] * (t + impedance_[mode][dir] + c.TransitConstant + c.FareTime + a + b) +
                      c.Constant[mode];
        } else {
            U[mode] = -c.Multiplier[mode] * (t + impedance_[mode][dir]) + c.Constant[mode];
        }
    }
    std::array<double, 9> P{};
    NestedLogitShares(nests_, c, U.data(), P.data());
    // Without the transit adjustment the logit shares are passed on unchanged.
    if (!transit_ || !Uses(2)) {
        for (int m = 1; m <= 8; ++m) s[m] = P[static_cast<std::size_t>(m)];
        return true;
    }
    // The factor is the product of the origin's and the destination's factors. The captivity is
    // the origin's for this purpose.
    const double f = inputs_.Splits[static_cast<std::size_t>(i)].Factor * inputs_.Splits[static_cast<std::size_t>(j)].Factor;
    if (!AdjustTransitShares(f, inputs_.Splits[static_cast<std::size_t>(i)].Captivity[purpose_], P.data(), s)) {
        // "OD transit split greater than 100%!", "Zone is"
        CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 91), LoadMessage(ctx_, 92), i);
        return false;
    }
    return true;
}

bool PurposeSplit::SplitZoneRow(int i) {
    const auto origin = static_cast<std::size_t>(i);
    const auto& sets = d_.ZoneParameterSets;
    // The origin's split, hour-rate and occupancy sets serve the whole row.
    const int gi = sets[origin][kKindSplit];
    const int r1 = sets[origin][kKindHours];
    const int o = sets[origin][kKindOccupancy];
    const TripTableArray& table = ctx_.model.TripTable;
    auto& totals = ctx_.run.loadedNetwork.demand;
    // The factors use the origin's sets in both directions: without an occupancy
    // expression they are the same for every destination.
    if (occupancyExpressions_[static_cast<std::size_t>(o)] == std::nullopt &&
        !PeriodVehicleFactors(ctx_, r1, o, p_index_, kNoExpressionOccupancy, factors_)) {
        return false;
    }
    std::array<double, 9> s0{}, s1{};
    for (int j = 1; j <= zones_; ++j) {
        const auto dest = static_cast<std::size_t>(j);
        // Trips from i to j and from j to i. Both, turned into vehicle trips, are added to origin
        // i's row at destination j.
        const double direct = table[origin][dest];
        const double reverse = table[dest][origin];
        PairTimes(i, j);
        if (expressions_) BuildPairVariables(i, j);
        if (const auto& occupancy = occupancyExpressions_[static_cast<std::size_t>(o)]) {
            if (!PeriodVehicleFactors(ctx_, r1, o, p_index_, occupancy->Evaluate(variables_[1]), factors_)) return false;
        }
        if (!DirectionShares(0, i, j, gi, s0.data())) return false;
        // The reverse direction differs from the direct one only by its set and its
        // variable table: without expressions and with the same set its shares are the same.
        const int gj = sets[dest][kKindSplit];
        if (expressions_ || gj != gi) {
            if (!DirectionShares(1, i, j, gj, s1.data())) return false;
        } else {
            s1 = s0;
        }
        for (int m = 1; m <= 8; ++m) {
            if (!Uses(m)) continue;
            const auto mode = static_cast<std::size_t>(m);
            // Share x vehicle factor x person trips for each direction, also summed into the
            // purpose's loaded-network totals.
            const double there = s0[mode] * factors_.Direct[mode] * direct;
            const double back = s1[mode] * factors_.Reverse[mode] * reverse;
            totals.VehicleTripsDirect[purpose_ - 1] += there;
            totals.VehicleTripsReverse[purpose_ - 1] += back;
            // Mode m goes to row kind m - 1: mode 1 to auto (0), mode 2 to transit (1), modes 3..8
            // to kinds 2..7.
            const std::size_t kind = mode - 1;
            if (rowUsed_[kind]) rows_[kind][dest] += there + back;
        }
    }
    return true;
}

void PurposeSplit::Run() {
    ODRowState& od = ctx_.model.odRows;
    od.ODFile.Open(ctx_.files.Resolve(AutoTripPath(ctx_)));
    if (transit_) od.TransitODFile.Open(ctx_.files.Resolve(TemporaryPath(ctx_, "TranTrip.tmp")));
    // The flag is cleared after the loop, so later purposes read the rows back and add onto them.
    const bool fresh = ctx_.run.pass.ODFilesOpen;
    for (int i = 1; i <= zones_ && Clear(); ++i) {
        for (std::size_t kind = 0; kind < 8; ++kind) {
            if (!rowUsed_[kind]) continue;
            if (fresh) {
                std::fill(rows_[kind].begin(), rows_[kind].end(), 0.0);
            } else {
                ReadODRow(ctx_, rows_[kind], i, static_cast<int>(kind));
            }
        }
        ctx_.host.ProcessPendingMessages();
        // A failed or stopped origin breaks out before its rows are written; the files are still
        // closed below.
        if (!SplitZoneRow(i) || !Clear()) break;
        for (std::size_t kind = 0; kind < 8; ++kind) {
            if (rowUsed_[kind]) WriteODRow(ctx_, rows_[kind], i, static_cast<int>(kind));
        }
    }
    ctx_.run.pass.ODFilesOpen = false;
    od.ODFile.Close();
    if (transit_) od.TransitODFile.Close();
}

}  // namespace

// Builds one purpose's split state and runs it over every origin.
void SplitPurposeByMode(Context& ctx, int p, const SplitInputs& inputs) {
    PurposeSplit split(ctx, p, inputs);
    split.Run();
}

}  // namespace kez
