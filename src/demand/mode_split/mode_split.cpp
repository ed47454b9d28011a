// The mode split of a purpose: per origin, the OD rows of the modes are read (or
// start at 0 for the first purpose of the pass), every destination's trips are
// split in both directions and turned into vehicle trips, and the rows are
// written back. The expressions of the modes and of the occupancy are compiled
// once per mode, purpose and set; the variable tables are filled only when one
// of them is on.
#include "demand/mode_split/mode_split.h"

#include <cmath>
#include <optional>
#include <string>

#include "demand/demand_state.h"
#include "demand/distribution/auto_trip_files.h"
#include "demand/mode_split/nested_logit.h"
#include "demand/mode_split/split_variables.h"
#include "demand/vehicle_factors.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/od_rows.h"
#include "model/text/expression.h"

namespace kez {
namespace {

constexpr std::size_t kKindSplit = static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit));
constexpr std::size_t kKindHours = static_cast<std::size_t>(KindIndex(ParameterSetKind::HourRates));
constexpr std::size_t kKindOccupancy = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
constexpr std::size_t kKindIntervals = static_cast<std::size_t>(KindIndex(ParameterSetKind::IntervalRates));
// Destinations whose shares are found together.
constexpr int kRowBlock = 256;

class PurposeSplit {
public:
    PurposeSplit(Context& ctx, int p, const SplitInputs& inputs);
    void Run();

private:
    bool Clear() const { return !ctx_.Stopped(); }
    bool Uses(int m) const { return uses_[static_cast<std::size_t>(m)]; }
    bool SplitZoneRow(int i);
    // The time rows of origin i.
    void StartOrigin(int i);
    // The vehicle factors of the origin's sets: of the interval in a time-interval run, else of the period.
    bool Factors(std::size_t origin, double expressionOccupancy);
    // The times of the pair's modes (kUnreachableTime for a mode without a table).
    void PairTimes(int j);
    bool DirectionShares(int d, int i, int j, int g, double* s);
    // The final direct shares of origin i to the destinations first..first +
    // count - 1 without expressions, into nestRows_.P; the first of them whose
    // transit split factors exceed 1 (its shares are not made), else 0.
    int RowShares(int i, int g, int first, int count);
    // The final shares s of the pair from its logit shares P (transit adjusted).
    bool FinalShares(int i, int j, const double* P, double* s);

    Context& ctx_;
    const ParameterStore& p_;
    const DemandState& d_;
    const SplitInputs& inputs_;
    const int p_index_;
    const std::size_t purpose_;
    const int zones_;
    const bool twoWay_;
    // The purpose uses transit: its captive riders and the zones' transit coverage
    // adjust the shares in every interval ...
    bool adjust_ = false;
    // ... while its table is written only in a static run or the transit interval.
    bool transitTable_ = false;
    std::array<bool, 9> uses_{};          // [mode 1..8]: the purpose uses the mode
    std::array<int, 8> modes_{};          // the modes the purpose uses, in order
    int modeCount_ = 0;
    std::array<const ZoneTable<std::int16_t>*, 9> tables_{};  // [mode 1..8], null without a table
    // Per origin i: row i of each mode's times, and the cell (0, i) from which
    // the column is read with a stride of a row.
    std::array<const std::int16_t*, 9> rowTimes_{}, columnTimes_{};
    std::size_t stride_ = 0;
    double originValueA_ = 0;             // the origin's transit zone value a
    std::array<double, 9> times_{};       // the pair's times, [mode 1..8]
    bool expressions_ = false; // some mode or occupancy expression is on
    NestPlan nests_;
    NestRows nestRows_;                   // the row's direct shares without expressions
    // [destination of the block]: its trips to the origin in hand, and whether its
    // split set is not the origin's.
    std::vector<double> reverseTrips_;
    std::vector<bool> differs_;
    std::array<SplitCoefficients, kParameterSetCount + 1> coefficients_;
    // [mode 1..8][set 1..10]: the compiled time expression of a mode switched on.
    std::array<std::array<std::optional<CompiledExpression>, kParameterSetCount + 1>, 9> modeExpressions_;
    std::array<std::optional<CompiledExpression>, kParameterSetCount + 1> occupancyExpressions_;
    std::optional<SplitVariables> variables_;
    // The rows of the origin in hand: [kind 0..7] (0 auto, 1 transit, 2..7 modes 3..8).
    std::array<std::vector<double>, 8> rows_;
    std::array<bool, 8> rowUsed_{};
    VehicleFactors factors_;
};

PurposeSplit::PurposeSplit(Context& ctx, int p, const SplitInputs& inputs)
    : ctx_(ctx), p_(ctx.params), d_(*ctx.demand), inputs_(inputs), p_index_(p),
      purpose_(static_cast<std::size_t>(p)), zones_(ctx.model.network.ZoneCount),
      twoWay_(ctx.params.TwoWayDisutilities == 'Y') {
    RunState& run = ctx.run;
    for (std::size_t m = 1; m <= 8; ++m) {
        uses_[m] = ctx.model.PurposeModes[m - 1][purpose_ - 1];
        if (uses_[m]) modes_[static_cast<std::size_t>(modeCount_++)] = static_cast<int>(m);
    }
    stride_ = static_cast<std::size_t>(zones_) + 1;
    const SkimTableState& skims = ctx.model.skims;
    tables_[1] = &skims.HighwayTimes;
    if (!skims.TransitTimes.Empty()) tables_[2] = &skims.TransitTimes;
    for (std::size_t m = 3; m <= 8; ++m) {
        if (!skims.ModeTimes[m - 1].Empty()) tables_[m] = &skims.ModeTimes[m - 1];
    }
    adjust_ = run.TransitModelled && Uses(2) && !inputs.Splits.empty();
    transitTable_ = adjust_ && (!run.DynamicRun || run.CurrentInterval == p_.TransitInterval);
    nests_ = PlanNests(NestStructureOf(p_, p));
    for (int s = 1; s <= kParameterSetCount; ++s) {
        const auto set = static_cast<std::size_t>(s);
        coefficients_[set] = SplitCoefficientsOf(p_, s, p, d_.FareTime[set][purpose_]);
    }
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
    rowUsed_[1] = transitTable_;
    for (std::size_t kind = 2; kind <= 7; ++kind) rowUsed_[kind] = ctx.model.skims.ModeTableAllocated[kind];
    for (std::size_t kind = 0; kind < 8; ++kind) {
        if (rowUsed_[kind]) rows_[kind].assign(static_cast<std::size_t>(zones_) + 1, 0.0);
    }
    if (expressions_) {
        variables_.emplace(ctx, inputs, p, uses_);
    } else {
        nestRows_.Resize(kRowBlock);
        reverseTrips_.assign(kRowBlock, 0.0);
        differs_.assign(kRowBlock, false);
    }
}

void PurposeSplit::StartOrigin(int i) {
    for (int k = 0; k < modeCount_; ++k) {
        const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(k)]);
        const ZoneTable<std::int16_t>* table = tables_[mode];
        rowTimes_[mode] = table == nullptr ? nullptr : &(*table)(i, 0);
        columnTimes_[mode] = table == nullptr ? nullptr : &(*table)(0, i);
    }
    originValueA_ = inputs_.Splits.empty() ? 0.0 : inputs_.Splits[static_cast<std::size_t>(i)].ValueA;
    if (variables_) variables_->StartOrigin(i);
}

void PurposeSplit::PairTimes(int j) {
    const auto dest = static_cast<std::size_t>(j);
    for (int k = 0; k < modeCount_; ++k) {
        const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(k)]);
        const std::int16_t* row = rowTimes_[mode];
        if (row == nullptr) {
            times_[mode] = kUnreachableTime;
            continue;
        }
        const double t = row[dest];
        times_[mode] = twoWay_ ? (t + columnTimes_[mode][dest * stride_]) / 2 : t;
    }
}

bool PurposeSplit::DirectionShares(int d, int i, int j, int g, double* s) {
    const auto set = static_cast<std::size_t>(g);
    const SplitCoefficients& c = coefficients_[set];
    std::array<double, 9> U;
    U.fill(kNoUtility);
    for (int k = 0; k < modeCount_; ++k) {
        const int m = modes_[static_cast<std::size_t>(k)];
        const auto mode = static_cast<std::size_t>(m);
        double impedance = 0;
        if (const auto& expression = modeExpressions_[mode][set]) {
            impedance = std::min(expression->Evaluate(variables_->Table(d)), 7200.0);
        }
        const double t = times_[mode];
        if (m == 2) {
            const double b = inputs_.Splits.empty() ? 0.0 : inputs_.Splits[static_cast<std::size_t>(j)].ValueB;
            U[mode] = -c.Multiplier[mode] * (t + impedance + c.TransitConstant + c.FareTime + originValueA_ + b) +
                      c.Constant[mode];
        } else {
            U[mode] = -c.Multiplier[mode] * (t + impedance) + c.Constant[mode];
        }
    }
    std::array<double, 9> P;
    NestedLogitShares(nests_, c, U.data(), P.data());
    return FinalShares(i, j, P.data(), s);
}

int PurposeSplit::RowShares(int i, int g, int first, int count) {
    const SplitCoefficients& c = coefficients_[static_cast<std::size_t>(g)];
    for (int q = 0; q < modeCount_; ++q) {
        const int m = modes_[static_cast<std::size_t>(q)];
        const auto mode = static_cast<std::size_t>(m);
        double* U = nestRows_.U[mode].data();
        const std::int16_t* row = rowTimes_[mode];
        const std::int16_t* column = columnTimes_[mode];
        const double multiplier = c.Multiplier[mode], constant = c.Constant[mode];
        for (int j = first; j < first + count; ++j) {
            const auto dest = static_cast<std::size_t>(j);
            const auto k = static_cast<std::size_t>(j - first);
            double t = kUnreachableTime;
            if (row != nullptr) {
                t = row[dest];
                if (twoWay_) t = (t + column[dest * stride_]) / 2;
            }
            // As DirectionShares with no expression impedance.
            if (m == 2) {
                const double b = inputs_.Splits.empty() ? 0.0 : inputs_.Splits[dest].ValueB;
                U[k] = -multiplier * (t + 0.0 + c.TransitConstant + c.FareTime + originValueA_ + b) + constant;
            } else {
                U[k] = -multiplier * (t + 0.0) + constant;
            }
        }
    }
    NestedLogitRowShares(nests_, c, nestRows_, count);
    if (!adjust_) return 0;
    // AdjustTransitShares over the row.
    const TransitSplit& origin = inputs_.Splits[static_cast<std::size_t>(i)];
    const double captivity = origin.Captivity[purpose_];
    auto& P = nestRows_.P;
    for (int j = first; j < first + count; ++j) {
        const auto k = static_cast<std::size_t>(j - first);
        const double f = origin.Factor * inputs_.Splits[static_cast<std::size_t>(j)].Factor;
        if (f > 1.0000001) return j;
        const double logit = P[2][k];
        const double transit = std::min(1.0, f * (captivity + logit));
        const double others = 1 - logit;
        const double scale = others > 0 ? (transit - logit) / others : 0.0;
        P[2][k] = transit;
        for (int q = 0; q < modeCount_; ++q) {
            const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(q)]);
            if (mode != 2) P[mode][k] = others > 0 ? P[mode][k] - scale * P[mode][k] : 0.0;
        }
    }
    return 0;
}

bool PurposeSplit::FinalShares(int i, int j, const double* P, double* s) {
    if (!adjust_) {
        for (int m = 1; m <= 8; ++m) s[m] = P[static_cast<std::size_t>(m)];
        return true;
    }
    const double f = inputs_.Splits[static_cast<std::size_t>(i)].Factor * inputs_.Splits[static_cast<std::size_t>(j)].Factor;
    if (!AdjustTransitShares(f, inputs_.Splits[static_cast<std::size_t>(i)].Captivity[purpose_], P, s)) {
        // "OD transit split greater than 100%!", "Zone is"
        CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 91), LoadMessage(ctx_, 92), i);
        return false;
    }
    return true;
}

bool PurposeSplit::Factors(std::size_t origin, double expressionOccupancy) {
    const auto& sets = d_.ZoneParameterSets[origin];
    if (ctx_.run.DynamicRun) {
        return IntervalVehicleFactors(ctx_, static_cast<int>(origin), sets[kKindHours], sets[kKindIntervals],
                                      sets[kKindOccupancy], p_index_, expressionOccupancy, factors_);
    }
    return PeriodVehicleFactors(ctx_, static_cast<int>(origin), sets[kKindHours], sets[kKindOccupancy], p_index_,
                                expressionOccupancy, factors_);
}

bool PurposeSplit::SplitZoneRow(int i) {
    const auto origin = static_cast<std::size_t>(i);
    const auto& sets = d_.ZoneParameterSets;
    const int gi = sets[origin][kKindSplit];
    const int o = sets[origin][kKindOccupancy];
    const TripTableArray& table = ctx_.model.TripTable;
    const float* directRow = table[origin].data();
    const auto& occupancy = occupancyExpressions_[static_cast<std::size_t>(o)];
    // The factors use the origin's sets in both directions: without an occupancy
    // expression they are the same for every destination.
    if (!occupancy && !Factors(origin, kNoExpressionOccupancy)) return false;
    StartOrigin(i);
    // The purpose's totals are kept here during the row.
    auto& totals = ctx_.model.loadedDemand;
    double directTotal = totals.VehicleTripsDirect[purpose_ - 1];
    double reverseTotal = totals.VehicleTripsReverse[purpose_ - 1];
    std::array<double*, 9> rowOf{};  // [mode 1..8]: the mode's OD row, null when it has none
    for (int k = 0; k < modeCount_; ++k) {
        const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(k)]);
        if (rowUsed_[mode - 1]) rowOf[mode] = rows_[mode - 1].data();
    }
    bool ok = true;
    if (!expressions_) {
        // Without expressions the direct shares are found for a block of destinations
        // at a time (small enough to stay in the cache); the first destination whose
        // transit split would exceed 100 % stops the row there.
        auto& R = nestRows_.reverseShare;
        for (int first = 1; first <= zones_ && ok; first += kRowBlock) {
            const int count = std::min(kRowBlock, zones_ - first + 1);
            const int failing = RowShares(i, gi, first, count);
            const int last = failing != 0 ? failing - 1 : first + count - 1;
            for (int j = first; j <= last; ++j) {
                const auto dest = static_cast<std::size_t>(j);
                const auto k = static_cast<std::size_t>(j - first);
                reverseTrips_[k] = table[dest][origin];
                // The reverse direction differs from the direct one only by its set (and
                // its variable table): with the same set its shares are the same.
                const int gj = sets[dest][kKindSplit];
                differs_[k] = gj != gi;
                if (!differs_[k]) continue;
                std::array<double, 9> s1{};
                PairTimes(j);
                DirectionShares(1, i, j, gj, s1.data());  // its split factors passed the direct direction
                for (std::size_t m = 1; m <= 8; ++m) R[m][k] = s1[m];
            }
            for (int q = 0; q < modeCount_; ++q) {
                const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(q)]);
                const double* s0 = nestRows_.P[mode].data();
                const double* s1 = R[mode].data();
                const double toward = factors_.Direct[mode], back = factors_.Reverse[mode];
                double* row = rowOf[mode];
                double directSum = 0, reverseSum = 0;
                for (int j = first; j <= last; ++j) {
                    const auto dest = static_cast<std::size_t>(j);
                    const auto k = static_cast<std::size_t>(j - first);
                    const double there = s0[k] * toward * static_cast<double>(directRow[dest]);
                    const double returning = (differs_[k] ? s1[k] : s0[k]) * back * reverseTrips_[k];
                    directSum += there;
                    reverseSum += returning;
                    if (row != nullptr) row[dest] += there + returning;
                }
                directTotal += directSum;
                reverseTotal += reverseSum;
            }
            if (failing != 0) {
                // "OD transit split greater than 100%!", "Zone is"
                CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 91), LoadMessage(ctx_, 92), i);
                ok = false;
            }
        }
    }
    std::array<double, 9> s0{}, s1{};
    for (int j = 1; j <= zones_ && ok && expressions_; ++j) {
        const auto dest = static_cast<std::size_t>(j);
        const double direct = directRow[dest];
        const double reverse = table[dest][origin];
        PairTimes(j);
        variables_->SetPair(j);
        if (occupancy && !Factors(origin, occupancy->Evaluate(variables_->Table(1)))) {
            ok = false;
            break;
        }
        if (!DirectionShares(0, i, j, gi, s0.data()) || !DirectionShares(1, i, j, sets[dest][kKindSplit], s1.data())) {
            ok = false;
            break;
        }
        for (int k = 0; k < modeCount_; ++k) {
            const auto mode = static_cast<std::size_t>(modes_[static_cast<std::size_t>(k)]);
            const double there = s0[mode] * factors_.Direct[mode] * direct;
            const double back = s1[mode] * factors_.Reverse[mode] * reverse;
            directTotal += there;
            reverseTotal += back;
            if (double* row = rowOf[mode]) row[dest] += there + back;
        }
    }
    totals.VehicleTripsDirect[purpose_ - 1] = directTotal;
    totals.VehicleTripsReverse[purpose_ - 1] = reverseTotal;
    return ok;
}

void PurposeSplit::Run() {
    ODRowState& od = ctx_.model.odRows;
    od.ODFile.Open(ctx_.outputs, ctx_.files.Resolve(AutoTripPath(ctx_)));
    if (transitTable_) od.TransitODFile.Open(ctx_.outputs, ctx_.files.Resolve(TemporaryPath(ctx_, "TranTrip.tmp")));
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
        if (!SplitZoneRow(i) || !Clear()) break;
        for (std::size_t kind = 0; kind < 8; ++kind) {
            if (rowUsed_[kind]) WriteODRow(ctx_, rows_[kind], i, static_cast<int>(kind));
        }
    }
    ctx_.run.pass.ODFilesOpen = false;
    od.ODFile.Close();
    if (transitTable_) od.TransitODFile.Close();
}

}  // namespace

void SplitPurposeByMode(Context& ctx, int p, const SplitInputs& inputs) {
    PurposeSplit split(ctx, p, inputs);
    split.Run();
}

}  // namespace kez
