// Throughput of the network reader on a generated network of 100,000 links
// (a grid of intersections with zones on its edge), read from memory.
#include <benchmark/benchmark.h>

#include "model/network/network_reader.h"
#include "support/grid_network.h"
#include "support/network_fixture.h"

namespace {

void BM_ReadNetwork100kLinks(benchmark::State& state) {
    const std::string text = kez::fixture::GridNetworkText();
    kez::fixture::Project project;
    for (auto _ : state) {
        kez::TextReader file = kez::TextReader::FromString(text, project.folder + "Grid.dta");
        kez::ReadNetworkFile(project.ctx, file);
        if (project.ctx.Stopped()) state.SkipWithError(project.LastBox().c_str());
        benchmark::DoNotOptimize(project.ctx.model.network.LinkCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["links"] = project.ctx.model.network.LinkCount;
}
BENCHMARK(BM_ReadNetwork100kLinks)->Unit(benchmark::kMillisecond);

}  // namespace
