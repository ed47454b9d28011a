// The gravity model and the mode split against plain loops over the same data,
// in the same run.
//
// Gravity: 5,000 zones, times of 1..90 minutes with 1 % of the pairs unreachable
// (7200), 3 purposes, 10 balancing passes: the model's rows against a plain
// doubly-constrained loop over the same flat arrays, one thread each.
// Split: 3,000 zones, three modes (auto, transit, mode 3) in two lower nests
// under one upper nest, both directions of every pair: the step as the pass
// runs it (OD rows read and written) against a plain loop that computes the
// same shares into rows in memory; once more with a mode-time expression on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "demand/demand_state.h"
#include "demand/distribution/auto_trip_files.h"
#include "demand/distribution/gravity.h"
#include "demand/mode_split/mode_split.h"
#include "demand/mode_split/nested_logit.h"
#include "model/context.h"
#include "model/tables/od_rows.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/passes/main_sequence.h"
#include "support/scratch_folder.h"

namespace {

constexpr int kZones = 5000;
constexpr int kPurposes = 3;
constexpr int kPasses = 10;
constexpr int kMaxTime = 7200;

// Built once from the fixed seed 14, so both gravity benchmarks read identical times, factors and
// trip ends; row and column 0 and zone 0 of each purpose stay zero because zones run from 1 to
// kZones.
struct GravityData {
    std::vector<std::int16_t> times;  // (zones + 1)^2, row-major
    std::vector<double> F;            // [purpose][minute], (kMaxTime + 1) each
    std::vector<double> P, A;         // [purpose][zone]
    GravityData() {
        const std::size_t n = kZones + 1;
        times.assign(n * n, 0);
        std::mt19937 random(14);
        std::uniform_int_distribution<int> minutes(1, 90);
        std::uniform_int_distribution<int> percent(0, 99);
        // Each pair draws `percent` first and draws `minutes` only when that draw is not 0, so
        // about 1 pair in 100 gets 7200 and the random stream depends on both draws.
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = 1; j < n; ++j) times[i * n + j] = static_cast<std::int16_t>(percent(random) == 0 ? 7200 : minutes(random));
        }
        F.assign(kPurposes * (kMaxTime + 1), 0);
        for (int p = 0; p < kPurposes; ++p) {
            for (int t = 0; t <= kMaxTime; ++t) {
                // The factor is exp(-0.05 (p + 1) t), set to 0 once x reaches 80. For purpose 0
                // that is from t = 1600, so the 7200 of an unreachable pair always looks up a 0
                // and such a pair gets no trips. At t = 90 purpose 0 gives exp(-4.5), about 0.011.
                const double x = 0.05 * (p + 1) * t;
                F[static_cast<std::size_t>(p * (kMaxTime + 1) + t)] = x < 80 ? std::exp(-x) : 0;
            }
        }
        std::uniform_real_distribution<double> trips(0, 500);
        P.assign(kPurposes * n, 0);
        A.assign(kPurposes * n, 0);
        for (std::size_t k = 0; k < P.size(); ++k) {
            // Index k % n == 0 is zone 0 of a purpose's block, which is left at 0.
            if (k % n == 0) continue;
            P[k] = trips(random);
            A[k] = trips(random);
        }
    }
};

// The function-local static is built on the first call, before any timed loop, and both gravity
// benchmarks share it.
const GravityData& Data() {
    static const GravityData data;
    return data;
}

void BM_GravityModel(benchmark::State& state) {
    const GravityData& d = Data();
    const std::size_t n = kZones + 1;
    // Abal and T live across passes because balancing in pass k reads the attraction totals that
    // pass k - 1 left in T.
    std::vector<double> Abal(n), T(n);
    std::vector<float> row(n);
    for (auto _ : state) {
        for (int p = 0; p < kPurposes; ++p) {
            const double* F = d.F.data() + p * (kMaxTime + 1);
            const double* P = d.P.data() + static_cast<std::size_t>(p) * n;
            const double* A = d.A.data() + static_cast<std::size_t>(p) * n;
            for (int k = 1; k <= kPasses; ++k) {
                // Balancing must come before the rows of the pass, since the rows then add this
                // pass's trips into T.
                kez::BalanceAttractions(k, kZones, A, Abal.data(), T.data());
                for (int i = 1; i <= kZones; ++i) {
                    const std::int16_t* tau = d.times.data() + static_cast<std::size_t>(i) * n;
                    const double sum = kez::GravityRowSum(tau, F, Abal.data(), kZones);
                    // The float row is passed only on the last pass, and nullptr before it, as the
                    // plain loop fills `row` only when k == kPasses.
                    kez::GravityRowTrips(tau, F, Abal.data(), kZones, P[i], sum, T.data(),
                                         k == kPasses ? row.data() : nullptr);
                }
            }
            benchmark::DoNotOptimize(T.data());
        }
    }
}

// The same model written plainly: balance, then per row the sum and the trips.
void BM_GravityPlainLoop(benchmark::State& state) {
    const GravityData& d = Data();
    const std::size_t n = kZones + 1;
    std::vector<double> Abal(n), T(n);
    std::vector<float> row(n);
    for (auto _ : state) {
        for (int p = 0; p < kPurposes; ++p) {
            for (int k = 1; k <= kPasses; ++k) {
                for (std::size_t j = 1; j < n; ++j) {
                    const double a = d.A[static_cast<std::size_t>(p) * n + j];
                    // Pass 1 takes the raw attraction. Later passes scale the previous balanced
                    // value by target over attracted, so a = 200, Abal = 200 and T = 250 give 160.
                    // A column that drew under 1 trip falls back to a, which avoids dividing by a
                    // near-zero total.
                    Abal[j] = k == 1 || T[j] < 1 ? a : a * Abal[j] / T[j];
                    T[j] = 0;
                }
                for (std::size_t i = 1; i < n; ++i) {
                    double sum = 0;
                    for (std::size_t j = 1; j < n; ++j) {
                        // A time is used directly as the factor index, so 7200 reads the last
                        // entry of the purpose's table, which is 0.
                        sum += d.F[static_cast<std::size_t>(p * (kMaxTime + 1) + d.times[i * n + j])] * Abal[j];
                    }
                    // A row whose weighted sum is 0 gets q = 0 and so no trips, instead of a
                    // division by zero.
                    const double q = sum > 0 ? d.P[static_cast<std::size_t>(p) * n + i] / sum : 0;
                    for (std::size_t j = 1; j < n; ++j) {
                        const double t = q * Abal[j] * d.F[static_cast<std::size_t>(p * (kMaxTime + 1) + d.times[i * n + j])];
                        T[j] += t;
                        if (k == kPasses) row[j] = static_cast<float>(t);
                    }
                }
            }
            benchmark::DoNotOptimize(T.data());
        }
    }
}
BENCHMARK(BM_GravityModel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GravityPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Mode split ----

constexpr int kSplitZones = 3000;

// A scratch project for purpose 1 with three modes and random skims. Its constructor runs outside
// the timed loops of the step and plain-loop benchmarks.
struct SplitProject {
    kez::fixture::ScratchProject p;
    kez::Context& ctx = p.ctx;
    kez::SplitInputs inputs;

    explicit SplitProject(bool expression) {
        kez::SetParameterDefaults(ctx.params);
        kez::ParameterStore& s = ctx.params;
        s.Mask = p.reports();
        s.IntermediateMask = p.temp();
        s.Full24 = 'Y';
        s.TwoWayDisutilities = 'N';  // the plain loop takes the times of the direction only
        // The plain loop mirrors this setup. Auto sits alone in one lower nest, while transit and
        // mode 3 share the other under bias 0.6 (l2 = 0.6 log S2), with constants -0.5 and -1.0.
        s.NestLevel1[1][1] = {'N', 'A', 'N', 'N', 'N'};
        s.NestLevel1[1][2] = {'N', 'T', '3', 'N', 'N'};
        s.NestLevel2[1][1] = {'N', '1', '2', 'N', 'N'};
        s.NestBias[1][1][2] = 0.6;
        s.ModeConstants[1][1][2] = -0.5;
        s.ModeConstants[1][1][3] = -1.0;
        // The expression is set in both projects. The two variants differ only in
        // ModeOptionFlags[2], taken from `expression` below.
        s.ThirdModeString[1][1][3] = "X1 * 0.1";
        kez::ModelState& m = ctx.model;
        m.network.ZoneCount = kSplitZones;
        m.network.NetworkZoneCount = kSplitZones;
        kez::DemandState& d = *ctx.demand;
        ctx.model.InternalZoneCount = kSplitZones;
        d.ZoneParameterSets.assign(kSplitZones + 1, {});
        for (auto& sets : d.ZoneParameterSets) sets.fill(1);
        for (auto& used : d.ParameterSetsUsed[1]) used = true;
        d.TripOccupancy[1][1] = 1.0;
        d.ModeOptionFlags[2] = expression;
        for (int mode : {0, 1, 2}) m.PurposeModes[static_cast<std::size_t>(mode)][0] = true;
        ctx.run.TransitModelled = true;
        m.skims.HighwayTimes.Resize(kSplitZones, 0);
        m.skims.TransitTimes.Resize(kSplitZones, 0);
        m.skims.ModeTimes[2].Resize(kSplitZones, 0);
        m.skims.ModeTableAllocated[2] = true;
        // A dense (3001 x 3001) float table, about 36 MB, indexed from 1 like the skims.
        m.TripTable.assign(kSplitZones + 1, std::vector<float>(kSplitZones + 1, 0.0f));
        std::mt19937 random(3);
        std::uniform_int_distribution<int> minutes(1, 90);
        // The fixed seed 3 and four draws per pair, in this order, give highway times 1..90,
        // transit times 11..100, mode-3 times 6..95 and 1..90 trips.
        for (int i = 1; i <= kSplitZones; ++i) {
            for (int j = 1; j <= kSplitZones; ++j) {
                m.skims.HighwayTimes(i, j) = static_cast<std::int16_t>(minutes(random));
                m.skims.TransitTimes(i, j) = static_cast<std::int16_t>(minutes(random) + 10);
                m.skims.ModeTimes[2](i, j) = static_cast<std::int16_t>(minutes(random) + 5);
                m.TripTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(minutes(random));
            }
        }
        inputs.Zonal.assign(kSplitZones + 1, kez::ZoneValues{});
        inputs.Splits.assign(kSplitZones + 1, kez::TransitSplit{});
        // A captive share of 0.05 in every zone, matching the plain loop's floor of 0.05 + pT.
        for (auto& split : inputs.Splits) split.Captivity[1] = 0.05;
        // The three OD files are created before any timed call. The auto and transit files are
        // closed again, while the mode-3 file is left as created.
        m.odRows.RecordsPerRow = kez::RecordsPerRowFor(kSplitZones);
        m.odRows.ODFile.Create(ctx.outputs, ctx.files.Resolve(kez::AutoTripPath(ctx)));
        m.odRows.TransitODFile.Create(ctx.outputs, ctx.files.Resolve(p.temp() + "TranTrip.tmp"));
        m.odRows.ModeODFiles[2].Create(ctx.outputs, ctx.files.Resolve(p.reports() + "TrdMdTrp.bin"));
        m.odRows.ODFile.Close();
        m.odRows.TransitODFile.Close();
    }
};

void SplitStep(benchmark::State& state, bool expression) {
    SplitProject project(expression);
    for (auto _ : state) {
        // The flag is set again before every call, so each timed iteration starts with it true
        // whatever the previous call left.
        project.ctx.run.pass.ODFilesOpen = true;
        kez::SplitPurposeByMode(project.ctx, 1, project.inputs);
    }
}
void BM_SplitStep(benchmark::State& state) { SplitStep(state, false); }
void BM_SplitStepWithModeExpression(benchmark::State& state) { SplitStep(state, true); }

// The same shares in a plain loop: utilities, the two nests, the captives, rows in memory.
void BM_SplitPlainLoop(benchmark::State& state) {
    SplitProject project(false);
    const kez::ModelState& m = project.ctx.model;
    std::vector<double> autoRow(kSplitZones + 1), transitRow(kSplitZones + 1), thirdRow(kSplitZones + 1);
    for (auto _ : state) {
        for (int i = 1; i <= kSplitZones; ++i) {
            std::fill(autoRow.begin(), autoRow.end(), 0.0);
            std::fill(transitRow.begin(), transitRow.end(), 0.0);
            std::fill(thirdRow.begin(), thirdRow.end(), 0.0);
            for (int j = 1; j <= kSplitZones; ++j) {
                // Utilities are -0.05 per minute plus the mode constant. The auto nest has one
                // mode, so its upper-level term is uA itself.
                const double uA = -0.05 * m.skims.HighwayTimes(i, j);
                const double uT = -0.05 * m.skims.TransitTimes(i, j) - 0.5;
                const double u3 = -0.05 * m.skims.ModeTimes[2](i, j) - 1.0;
                const double eT = std::exp(uT), e3 = std::exp(u3), S2 = eT + e3;
                const double l1 = uA, l2 = 0.6 * std::log(S2);
                const double E1 = std::exp(l1), E2 = std::exp(l2);
                const double s1 = E1 / (E1 + E2), s2 = E2 / (E1 + E2);
                const double pA = s1, pT = s2 * eT / S2, p3 = s2 * e3 / S2;
                // The transit share is raised to 0.05 + pT, capped at 1, and scale takes that gain
                // proportionally from auto and mode 3, so the three shares still sum to 1. For
                // example pT = 0.3 gives sT = 0.35 and scale = 0.05 / 0.7 ≈ 0.071, which turns pA
                // = 0.5 into about 0.464.
                const double sT = std::min(1.0, 0.05 + pT);
                const double scale = (sT - pT) / (1 - pT);
                // Trips are the mean of both directions of the pair, while the times come from i
                // to j only, as TwoWayDisutilities 'N' sets for the step.
                const double trips = 0.5 * m.TripTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +
                                     0.5 * m.TripTable[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
                autoRow[static_cast<std::size_t>(j)] += (pA - scale * pA) * trips;
                transitRow[static_cast<std::size_t>(j)] += sT * trips;
                thirdRow[static_cast<std::size_t>(j)] += (p3 - scale * p3) * trips;
            }
            // Each finished row is handed to DoNotOptimize, so the per-row work is kept even
            // though the rows are never read.
            benchmark::DoNotOptimize(autoRow.data());
            benchmark::DoNotOptimize(transitRow.data());
            benchmark::DoNotOptimize(thirdRow.data());
        }
    }
}
// Fixed iteration counts; the step with the expression runs fewer times.
BENCHMARK(BM_SplitStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SplitStepWithModeExpression)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SplitPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
