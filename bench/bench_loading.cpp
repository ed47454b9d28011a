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

#include "assign/assign_services.h"
#include "baseline_entry.h"
#include "no_network_data.h"
#include "paths/path_driver.h"
#include "paths/paths_services.h"
#include "support/loading_fixture.h"
#include "tntp_network.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

const bench::TntpNetwork* Austin() { return bench::CachedTntpNetwork("Austin-tapb/austin_closure_net.txt"); }

std::map<int, double>& Seconds() {
    static std::map<int, double> s;  // 0: baseline, else MaxThreads
    return s;
}

void BM_BaselineTreesAndLoading(benchmark::State& state) {
    double seconds = 0;
    const bool ran = bench::RunDenseBaseline(state, Austin(), [&seconds](auto run) {
        const auto start = Clock::now();
        run();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    });
    if (!ran) return;
    Seconds()[0] = seconds / static_cast<double>(state.iterations());
}

void BM_AssignClass(benchmark::State& state) {
    if (Austin() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const int maxThreads = static_cast<int>(state.range(0));
    fixture::LoadProject p;
    bench::PreparePathNetwork(p.ctx, *Austin());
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
            for (int d = 1; d <= zones; ++d) p.ctx.model.TripTable[At(o)][At(d)] = bench::DensePairTrips(o, d);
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
    if (Austin() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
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
