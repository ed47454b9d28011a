// The plain-baseline entry that the Austin benchmarks share: the dense demand
// loaded by BaselineTreesAndLoading once per iteration, each run handed to the
// benchmark's own timer.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "no_network_data.h"
#include "tntp_network.h"

namespace kez::bench {

// Runs the baseline on `net` once per iteration of `state`, as `timed(run)`, where
// `run` is the untimed call; without the network, skips the entry (no network
// data) and returns false.
template <class Timed>
bool RunDenseBaseline(benchmark::State& state, const TntpNetwork* net, Timed timed) {
    if (net == nullptr) {
        SkipForNoNetworkData(state);
        return false;
    }
    const ForwardStar graph = BuildForwardStar(*net);
    std::vector<double> volume;
    for (auto _ : state) {
        timed([&] {
            BaselineTreesAndLoading(*net, graph, DensePairTrips, volume);
            benchmark::DoNotOptimize(volume.data());
        });
    }
    return true;
}

}  // namespace kez::bench
