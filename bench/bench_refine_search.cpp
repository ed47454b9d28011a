// One gradient step of the zone-factor refinement (the modelled volumes and the
// origin and destination derivatives of every zone) and of the whole-table
// refinement (the modelled volumes and the derivative of every cell) on 3,000
// zones, 1,000 counted link directions and 10 M link-OD records, on one and on
// eight workers, against one plain sweep over all records and the seed table in
// the same run; and one whole zone-factor refinement (search and files).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "refine/inputs/refine_data.h"
#include "refine/search/whole_table.h"
#include "refine/search/zone_factors.h"
#include "support/scratch_folder.h"

namespace {

constexpr int kZones = 3000;
constexpr int kLinks = 1000;
constexpr int kRecordsPerLink = 10'000;
// The bucket side the reader gives a link of that many records.
const int kSide = kez::BucketSideOf(kRecordsPerLink);

struct LargeData {
    kez::fixture::ScratchProject p;
    kez::RefinementData d;
    std::vector<double> x, y;
    LargeData() {
        kez::Context& ctx = p.ctx;
        ctx.model.network.NetworkZoneCount = kZones;
        ctx.model.network.ZoneCount = kZones;
        ctx.model.InternalZoneCount = kZones;
        ctx.params.RefineClass = 1;
        ctx.params.ClassList = {'-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-'};
        ctx.params.EquilibriumIter = 0;
        ctx.run.RemainingPasses = 0;
        std::vector<std::string> labels;
        for (int z = 1; z <= kZones; ++z) labels.push_back("C Zone " + std::to_string(z));
        p.Write(p.reports(), "NodeLabl.txt", p.Lines(labels));
        ctx.params.ODz = 1e-3;
        ctx.params.ExcludeExternals = 'A';
        ctx.params.AllowFactor = 'N';
        ctx.params.MaxThreads = 64;
        ctx.params.MinODxy = 0.01;
        ctx.params.MaxODxy = 100;
        ctx.params.ODTolerance = 1e-3;
        ctx.params.ODPrecision = 1e-3;
        d.zones = kZones;
        d.intervals.resize(1);
        d.seeds.assign(1, std::vector<float>(static_cast<std::size_t>(kZones + 1) * (kZones + 1), 0.0f));
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> zone(1, kZones);
        for (int o = 1; o <= kZones; ++o) {
            for (int dd = 1; dd <= kZones; ++dd) d.Seed(0, o, dd) = static_cast<float>(1 + (o * 7 + dd * 3) % 11);
        }
        auto& links = d.intervals[0].links[0];
        links.resize(kLinks);
        for (int l = 0; l < kLinks; ++l) {
            kez::CountedLink& c = links[static_cast<std::size_t>(l)];
            c.link = l + 1;
            c.count = 5000;
            c.weight = 1;
            c.bucketSide = kSide;
            std::vector<kez::LinkODRecord> records(kRecordsPerLink);
            for (auto& r : records) {
                r.Orig = static_cast<std::int16_t>(zone(rng));
                r.Dest = static_cast<std::int16_t>(zone(rng));
                r.v = 0.5f;
            }
            std::sort(records.begin(), records.end(), [&](const kez::LinkODRecord& a, const kez::LinkODRecord& b) {
                const int ka = kez::BucketOf(kSide, a.Orig, a.Dest), kb = kez::BucketOf(kSide, b.Orig, b.Dest);
                return ka != kb ? ka < kb : d.KeyOf(a) < d.KeyOf(b);
            });
            c.bucketStart.assign(kSide * kSide + 1, 0);
            for (const auto& r : records) ++c.bucketStart[static_cast<std::size_t>(kez::BucketOf(kSide, r.Orig, r.Dest)) + 1];
            for (int k = 0; k < kSide * kSide; ++k) c.bucketStart[static_cast<std::size_t>(k) + 1] += c.bucketStart[static_cast<std::size_t>(k)];
            c.records = std::move(records);
        }
        d.WeightTotal = kLinks;
        x.assign(kZones + 1, 1.0);
        y.assign(kZones + 1, 1.0);
        for (int z = 1; z <= kZones; ++z) x[static_cast<std::size_t>(z)] = 0.9 + 0.0001 * z;
    }
};

LargeData& Data() {
    static LargeData data;
    return data;
}

// The plain baseline: every record's flow at the factors, every seed cell's square.
void BM_PlainSweep(benchmark::State& state) {
    LargeData& D = Data();
    for (auto _ : state) {
        double sum = 0;
        for (const kez::CountedLink& c : D.d.intervals[0].links[0]) {
            for (const kez::LinkODRecord& r : c.records) sum += r.v * D.x[static_cast<std::size_t>(r.Orig)] * D.y[static_cast<std::size_t>(r.Dest)];
        }
        for (int o = 1; o <= kZones; ++o) {
            for (int dd = 1; dd <= kZones; ++dd) {
                const double t = D.d.Seed(0, o, dd);
                sum += t * t * D.x[static_cast<std::size_t>(o)] * D.y[static_cast<std::size_t>(dd)];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSweep)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ZoneFactorGradientStep(benchmark::State& state) {
    LargeData& D = Data();
    kez::OriginDestinationFactors method(D.p.ctx, D.d);
    std::vector<double> gx, gy;
    // A step within a search: its workers and buffers are there from the steps before.
    D.p.ctx.run.ThreadCount = static_cast<int>(state.range(0));
    method.Derivatives(D.x, D.y, gx, gy);
    for (auto _ : state) {
        D.p.ctx.run.ThreadCount = static_cast<int>(state.range(0));
        if (!method.Derivatives(D.x, D.y, gx, gy)) state.SkipWithError("stopped");
        benchmark::DoNotOptimize(gx.data());
    }
}
BENCHMARK(BM_ZoneFactorGradientStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_WholeTableGradientStep(benchmark::State& state) {
    LargeData& D = Data();
    kez::WholeTable method(D.p.ctx, D.d);
    if (!method.Prepare()) {
        state.SkipWithError("nothing to adjust");
        return;
    }
    // The search keeps its derivative vector from step to step: a step fills it.
    std::vector<double> z = method.Cells(), g(z.size(), 0.0);
    for (double& cell : z) cell *= 1.01;
    // A step within a search: its workers and buffers are there from the steps before.
    D.p.ctx.run.ThreadCount = static_cast<int>(state.range(0));
    method.Derivatives(z, g);
    for (auto _ : state) {
        D.p.ctx.run.ThreadCount = static_cast<int>(state.range(0));
        if (!method.Derivatives(z, g)) state.SkipWithError("stopped");
        benchmark::DoNotOptimize(g.data());
    }
}
BENCHMARK(BM_WholeTableGradientStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The whole method L: search from factors 1, History lines and the written tables.
void BM_ZoneFactorRefinement(benchmark::State& state) {
    LargeData& D = Data();
    int steps = 0;
    for (auto _ : state) {
        D.p.ctx.run.ThreadCount = static_cast<int>(state.range(0));
        D.p.ctx.params.TableRefine = 'L';
        const std::size_t before = D.p.host.statusTexts.size();
        kez::RefineOriginDestinationFactors(D.p.ctx, D.d);
        if (D.p.ctx.Stopped()) {
            state.SkipWithError(("stopped: " + D.p.LastError()).c_str());
            return;
        }
        for (std::size_t i = before; i < D.p.host.statusTexts.size(); ++i) {
            steps += D.p.host.statusTexts[i].rfind("Objective: ", 0) == 0 ? 1 : 0;
        }
    }
    state.counters["searches"] = static_cast<double>(steps);
}
BENCHMARK(BM_ZoneFactorRefinement)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
