// Loading one class on Austin (austin_closure_net, 1,462 zones): the worker files
// come from the program's own trees (path building, untimed); AssignClass is timed
// with one worker and with eight, against a plain baseline in the same run: a
// binary-heap node Dijkstra tree per origin and all-or-nothing loading in memory
// on one thread. Every pair carries 1 + (o + d) mod 3 trips. The last entry prints
// the ratios. Without the data folder every entry is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <queue>

#include "assign/assign_services.h"
#include "paths/path_driver.h"
#include "paths/paths_services.h"
#include "support/loading_fixture.h"
#include "tntp_network.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

const bench::TntpNetwork* Austin() {
    static std::unique_ptr<bench::TntpNetwork> net = [] {
        try {
            return std::make_unique<bench::TntpNetwork>(
                bench::ReadTntpNetwork(bench::TntpFolder() + "Austin-tapb/austin_closure_net.txt"));
        } catch (const std::exception&) {
            return std::unique_ptr<bench::TntpNetwork>();
        }
    }();
    return net.get();
}

float Trips(int o, int d) { return static_cast<float>(1 + (o + d) % 3); }

std::map<int, double>& Seconds() {
    static std::map<int, double> s;  // 0: baseline, else MaxThreads
    return s;
}

void BM_BaselineTreesAndLoading(benchmark::State& state) {
    const bench::TntpNetwork* net = Austin();
    if (net == nullptr) {
        state.SkipWithError("Austin-tapb not found");
        return;
    }
    const int n = net->nodes;
    std::vector<int> first(At(n + 2), 0);
    for (const auto& a : net->arcs) ++first[At(a.from + 1)];
    for (int v = 1; v <= n + 1; ++v) first[At(v)] += first[At(v - 1)];
    std::vector<int> head(net->arcs.size());
    std::vector<double> cost(net->arcs.size());
    std::vector<int> fill(first.begin(), first.end());
    for (const auto& a : net->arcs) {
        const int k = fill[At(a.from)]++;
        head[At(k)] = a.to;
        cost[At(k)] = a.freeFlowTime;
    }
    std::vector<double> dist(At(n + 1));
    std::vector<int> arcIn(At(n + 1));
    std::vector<int> tail(head.size());
    for (int v = 1; v <= n; ++v) {
        for (int k = first[At(v)]; k < first[At(v + 1)]; ++k) tail[At(k)] = v;
    }
    std::vector<double> volume(head.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::fill(volume.begin(), volume.end(), 0.0);
        for (int origin = 1; origin <= net->zones; ++origin) {
            std::fill(dist.begin(), dist.end(), 1e300);
            std::fill(arcIn.begin(), arcIn.end(), -1);
            using Item = std::pair<double, int>;
            std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
            dist[At(origin)] = 0;
            heap.push({0, origin});
            while (!heap.empty()) {
                const auto [d, v] = heap.top();
                heap.pop();
                if (d > dist[At(v)]) continue;
                if (v <= net->zones && v != origin) continue;
                for (int k = first[At(v)]; k < first[At(v + 1)]; ++k) {
                    const double nd = d + cost[At(k)];
                    if (nd < dist[At(head[At(k)])]) {
                        dist[At(head[At(k)])] = nd;
                        arcIn[At(head[At(k)])] = k;
                        heap.push({nd, head[At(k)]});
                    }
                }
            }
            for (int d = 1; d <= net->zones; ++d) {
                if (d == origin) continue;
                const double t = Trips(origin, d);
                for (int v = d; arcIn[At(v)] >= 0 && v != origin; v = tail[At(arcIn[At(v)])]) {
                    volume[At(arcIn[At(v)])] += t;
                }
            }
        }
        benchmark::DoNotOptimize(volume.data());
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Seconds()[0] = seconds / static_cast<double>(state.iterations());
}

void BM_AssignClass(benchmark::State& state) {
    if (Austin() == nullptr) {
        state.SkipWithError("Austin-tapb not found");
        return;
    }
    const int maxThreads = static_cast<int>(state.range(0));
    fixture::LoadProject p;
    std::vector<bench::ArcLink> placed;
    bench::LoadNetworkTables(p.ctx, *Austin(), placed);
    fixture::PrepareAdjacency(p.ctx);
    p.ctx.params.ForceVines = 'N';
    MarkTurnPenaltyNodes(p.ctx);
    p.ctx.run.ProcessorCount = 8;
    p.ctx.params.MaxThreads = maxThreads;
    BuildAllPaths(p.ctx);
    if (p.ctx.Stopped()) {
        state.SkipWithError(p.LastError().c_str());
        return;
    }
    p.Write(p.temp(), "Turns.tmp", "");
    p.Labels({});
    const int zones = p.ctx.model.network.ZoneCount;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.AllocateTables();
        for (int o = 1; o <= zones; ++o) {
            for (int d = 1; d <= zones; ++d) p.ctx.model.TripTable[At(o)][At(d)] = Trips(o, d);
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        AssignClass(p.ctx, 1);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (p.ctx.Stopped()) state.SkipWithError(p.LastError().c_str());
    }
    Seconds()[maxThreads] = seconds / static_cast<double>(state.iterations());
    state.counters["workers_besides_caller"] = p.ctx.run.ThreadCount;
}

void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
    }
    const auto& s = Seconds();
    if (s.count(0) == 0 || s.count(1) == 0 || s.count(8) == 0) {
        state.SkipWithError("earlier entries missing");
        return;
    }
    state.counters["baseline_s"] = s.at(0);
    state.counters["assign_1_s"] = s.at(1);
    state.counters["assign_8_s"] = s.at(8);
    state.counters["assign1_over_baseline"] = s.at(1) / s.at(0);
    state.counters["speedup_8_over_1"] = s.at(1) / s.at(8);
}

BENCHMARK(BM_BaselineTreesAndLoading)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AssignClass)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace
