// The zone-area split of a generated network: zones of about 10^6 grid points,
// polygons of 30 vertices, about 20 candidate links a zone. Baseline: the per-point
// procedure (every grid point of the box tested against the polygon, every candidate
// link's distance computed) on the same zone in the same run; then the program's
// form on one zone, and the whole split on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <memory>

#include "paths/zones/zone_split.h"
#include "support/memory_network.h"
#include "support/preparation_reference.h"

namespace kez {
namespace {

constexpr int kZones = 16;

fixture::MemoryNetwork& Network() {
    static const std::unique_ptr<fixture::MemoryNetwork> m = [] {
        auto n = std::make_unique<fixture::MemoryNetwork>();
        n->ctx.params.ZoneSpread = 'Y';
        n->ctx.run.ProcessorCount = 8;
        GenerateZones(*n, {kZones, 650, 30, 10, 7});
        n->Prepare();
        return n;
    }();
    return *m;
}

void BM_ZonePerPointBaseline(benchmark::State& state) {
    fixture::MemoryNetwork& m = Network();
    for (auto _ : state) benchmark::DoNotOptimize(fixture::PlainIntersectionAreas(m.ctx, 1));
}
BENCHMARK(BM_ZonePerPointBaseline)->Unit(benchmark::kMillisecond);

void BM_ZoneRowSweep(benchmark::State& state) {
    fixture::MemoryNetwork& m = Network();
    for (auto _ : state) benchmark::DoNotOptimize(FindIntersectionAreas(m.ctx, 1, 1));
}
BENCHMARK(BM_ZoneRowSweep)->Unit(benchmark::kMillisecond);

// The whole split of 16 zones, file included; the argument is the number of threads.
void BM_ComputeZoneSplit(benchmark::State& state) {
    fixture::MemoryNetwork& m = Network();
    m.ctx.params.MaxThreads = static_cast<int>(state.range(0));
    for (auto _ : state) ComputeZoneSplit(m.ctx);
}
BENCHMARK(BM_ComputeZoneSplit)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kez
