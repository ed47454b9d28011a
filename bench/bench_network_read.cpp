// Throughput of the network reader on a generated network of 100,000 links
// (a grid of intersections with zones on its edge), read from memory.
#include <benchmark/benchmark.h>

#include "model/network_reader.h"
#include "support/network_fixture.h"

namespace {

std::string GridNetworkText() {
    using namespace kez::fixture;
    Network net;
    UseExtendedClasses(net);
    net.scale = 100;
    const int side = 224;  // 224 x 224 intersections, two links per intersection
    int number = 0;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            std::vector<std::string> values(14, "0");
            values[4] = (i + j) % 3 == 0 ? "1" : "0";
            net.nodes.push_back({++number, i * 500, j * 500, 1, values, ""});
        }
    }
    for (int k = 0; k < 50; ++k) net.nodes.push_back({++number, -1000, k * 900, 2, Values({1, 2, 3, 4, 5, 2}), "Zone"});
    std::vector<std::string> twoWay(31, "0");
    twoWay[0] = "3MM2mm1d";
    twoWay[1] = "35";
    twoWay[6] = "1800";
    std::vector<std::string> oneWay(19, "0");
    oneWay[0] = "4MMM    ";
    oneWay[1] = "45";
    oneWay[4] = "2000";
    int links = 0;
    for (int i = 0; i < side && links < 100000; ++i) {
        for (int j = 0; j + 1 < side && links < 100000; ++j) {
            const int a = i * side + j + 1;
            net.links.push_back({a, a + 1, 2, twoWay, links % 7 == 0 ? "Street <T>" : "", {{i * 500 + 30, j * 500 + 250}}});
            ++links;
            if (i + 1 < side && links < 100000) {
                net.links.push_back({a, a + side, 1, oneWay, "", {}});
                ++links;
            }
        }
    }
    return net.Text();
}

void BM_ReadNetwork100kLinks(benchmark::State& state) {
    const std::string text = GridNetworkText();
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
