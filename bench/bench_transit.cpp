// Transit trees on a generated network of 20,000 stops (a 100 x 200 grid), 200
// routes (the 100 rows and every other column) and 2,000 zones of two
// connectors each. Baseline: a plain binary-heap Dijkstra (lazy deletion) over
// the same neighbour lists and link times from the same 4,000 roots, in the same
// run; then the program's multipath trees from those roots, and the whole first
// transit step (trees, impedances, "TTimes.tmp") on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "support/transit_fixture.h"
#include "transit/transit_network.h"
#include "transit/transit_paths.h"
#include "transit/transit_services.h"

namespace kez {
namespace {

constexpr int kRows = 100, kColumns = 200, kZones = 2000, kColumnStep = 2;

std::vector<std::string> ZoneLabels() {
    std::vector<std::string> labels;
    for (int z = 1; z <= kZones; ++z) labels.push_back("Z" + std::to_string(z));
    return labels;
}

struct Bench {
    fixture::TransitProject t{ZoneLabels()};
    TransitNetwork net;
    std::vector<int> roots;  // every connector's stop, zone by zone

    Bench() {
        ParameterStore& p = t.ctx.params;
        p.Theta = 0.3;
        p.Disutilities = 'N';
        p.StopLimitIn = p.TransferLimitIn = p.CoordLimitIn = 5;
        t.WriteNetwork(fixture::GridTransitNetwork(kRows, kColumns, kZones, kColumnStep));
        net.TransferLimit = -p.TransferLimitIn;
        net.CoordLimit = -p.CoordLimitIn;
        net.StopLimit = -p.StopLimitIn;
        net.TransferLimitS2 = -p.TransferLimitS2In;
        net.TransferLimitS3 = -p.TransferLimitS3In;
        ReadTransitNetwork(t.ctx, net, 1);
        MatchTransitCentroids(t.ctx, net);
        RebuildTransitNetwork(t.ctx, net);
        ComputeNodeHeadways(net);
        for (int z = 1; z <= net.LabelledZoneCount; ++z) {
            const int c = net.ZoneCentroid[static_cast<std::size_t>(z)];
            if (c == 0) continue;
            const TransitCentroid& centroid = net.Centroids[static_cast<std::size_t>(c)];
            for (int r = centroid.FirstConnector; r < centroid.FirstConnector + centroid.ConnectorCount; ++r) {
                roots.push_back(net.Connectors[static_cast<std::size_t>(r)].Stop);
            }
        }
    }
};

Bench& Shared() {
    static const std::unique_ptr<Bench> b = std::make_unique<Bench>();
    return *b;
}

// Shortest times to the root over the neighbour lists, with the trees' link times.
double PlainDijkstra(const TransitNetwork& net, int root, std::vector<double>& label) {
    std::fill(label.begin(), label.end(), 99999.0);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    label[static_cast<std::size_t>(root)] = 0;
    heap.emplace(0.0, root);
    double sum = 0;
    while (!heap.empty()) {
        const auto [d, u] = heap.top();
        heap.pop();
        if (d > label[static_cast<std::size_t>(u)]) continue;
        sum += d;
        const TransitNode& node = net.Nodes[static_cast<std::size_t>(u)];
        for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
            const int v = net.NeighbourNodes[static_cast<std::size_t>(e)];
            const TransitLink& l = net.Links[static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)])];
            const double t = (l.A == u ? l.TimeBA : l.TimeAB + l.ExtraAB) + d;
            if (t < label[static_cast<std::size_t>(v)]) {
                label[static_cast<std::size_t>(v)] = t;
                heap.emplace(t, v);
            }
        }
    }
    return sum;
}

void BM_TransitPlainDijkstraBaseline(benchmark::State& state) {
    Bench& b = Shared();
    std::vector<double> label(static_cast<std::size_t>(b.net.NodeCount()) + 1);
    for (auto _ : state) {
        double sum = 0;
        for (const int root : b.roots) sum += PlainDijkstra(b.net, root, label);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["trees"] = static_cast<double>(b.roots.size());
}
BENCHMARK(BM_TransitPlainDijkstraBaseline)->Unit(benchmark::kMillisecond);

void BM_TransitTrees(benchmark::State& state) {
    Bench& b = Shared();
    TransitTree tree(b.net, b.t.ctx.params);
    for (auto _ : state) {
        for (const int root : b.roots) {
            tree.Build(root);
            benchmark::DoNotOptimize(tree.order.size());
        }
    }
    state.counters["trees"] = static_cast<double>(b.roots.size());
}
BENCHMARK(BM_TransitTrees)->Unit(benchmark::kMillisecond);

// The whole first step: read, match, rebuild, every zone's trees and impedances,
// "TTimes.tmp" and "Splits.tmp". The argument is the number of threads.
void BM_TransitFirstStep(benchmark::State& state) {
    Bench& b = Shared();
    b.t.ctx.run.ThreadCount = static_cast<int>(state.range(0)) - 1;
    for (auto _ : state) {
        RunTransit(b.t.ctx, 1);
        if (b.t.ctx.Stopped()) state.SkipWithError("the transit step stopped");
    }
}
BENCHMARK(BM_TransitFirstStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kez
