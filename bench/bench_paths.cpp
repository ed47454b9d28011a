// Path building on the chicago-regional network (1,790 zones, 12,982 nodes,
// 39,018 arcs), against a plain binary-heap node Dijkstra over the same arcs in
// the same run (zones not passed through):
// - the trees alone on one thread, without turn-penalty nodes and with vines
//   closed (every node expanded once), and with a node penalty at every
//   intersection (every link direction settled);
// - all class-1 trees with their files for MaxThreads 1, 2 and 8;
// - the reference linear-scan tree on a few origins (the same trees).
// The last entry prints the ratios. Without the data folder every entry is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "no_network_data.h"
#include "params/parameter_keys.h"
#include "paths/path_driver.h"
#include "paths/paths_services.h"
#include "paths/search/path_network.h"
#include "paths/search/path_search.h"
#include "support/path_fixture.h"
#include "support/reference_tree.h"
#include "tntp_network.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

// Turns the int zone, node and link numbers into vector subscripts.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// CPU time of the calling thread: single-thread figures that other load on the
// machine does not inflate as much as the wall clock.
double ThreadSeconds() {
    // Seconds and nanoseconds are added into one double, so 2 s and 500,000,000 ns give 2.5.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Origins per pass over the zones ($KEZ_BENCH_ZONES limits them, e.g. under a simulator).
int ZonesToRun(int zones) {
    // The limit is clamped to between 1 and the zone count: "100" on 1,790 zones gives 100, "5000"
    // gives 1,790, and "0" or non-numeric text (atoi gives 0) gives 1.
    if (const char* limit = std::getenv("KEZ_BENCH_ZONES")) return std::min(zones, std::max(1, std::atoi(limit)));
    return zones;
}

// Every entry treats a null result as missing data and skips.
const bench::TntpNetwork* Chicago() {
    return bench::CachedTntpNetwork("chicago-regional/ChicagoRegional_net.tntp",
                                    "chicago-regional/ChicagoRegional_node.tntp");
}

// A project holding the network: scenario 0 without turn-penalty nodes and vines
// closed, scenario 1 with a left-turn penalty at every intersection.
std::unique_ptr<fixture::PathProject> Project(int scenario) {
    auto p = std::make_unique<fixture::PathProject>();
    bench::PreparePathNetwork(p->ctx, *Chicago(), [scenario](Context& ctx) {
        // Only scenario 1 changes the network, and within it only nodes whose NodeType is 1 get
        // the 0.25 left-turn penalty.
        if (scenario != 1) return;
        for (NodeRecord& n : ctx.model.network.NetworkNodes) {
            if (n.NodeType == 1) n.Penalties.LeftPenalty = 0.25;
        }
    });
    return p;
}

// The figures are filled by the earlier entries and read by BM_Summary, so they depend on the
// entries running in their registration order within one process.
struct Figures {
    double dijkstraPerTree = 0;
    std::map<int, double> searchPerTree;  // by scenario
    std::map<int, double> labelsPerTree, relaxationsPerTree;
    std::map<std::pair<int, int>, double> buildSeconds;  // (scenario, MaxThreads)
};
Figures& Results() {
    static Figures f;
    return f;
}

void BM_NodeDijkstra(benchmark::State& state) {
    const bench::TntpNetwork* net = Chicago();
    if (net == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const bench::ForwardStar graph = bench::BuildForwardStar(*net);
    std::vector<double> dist(At(net->nodes + 1));
    std::int64_t settled = 0;
    // Thread CPU time is taken once around the whole loop, so with Iterations(1) it covers one
    // pass over every origin.
    const double start = ThreadSeconds();
    for (auto _ : state) {
        // Origins are node numbers 1 up to the zone count, and dist is reused for every tree.
        for (int origin = 1; origin <= ZonesToRun(net->zones); ++origin) {
            settled += bench::HeapDijkstra(graph, origin, dist, nullptr);
            benchmark::DoNotOptimize(dist.data());
        }
    }
    const double seconds = ThreadSeconds() - start;
    // For example, one iteration over 1,790 origins gives 1,790 trees, and the seconds and settled
    // counts are divided by that.
    const double trees = static_cast<double>(state.iterations()) * ZonesToRun(net->zones);
    Results().dijkstraPerTree = seconds / trees;
    state.counters["ms_per_tree"] = 1000 * seconds / trees;
    state.counters["nodes_per_tree"] = static_cast<double>(settled) / trees;
    state.counters["arcs"] = static_cast<double>(net->arcs.size());
}

void BM_LabelTrees(benchmark::State& state) {
    if (Chicago() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const int scenario = static_cast<int>(state.range(0));
    auto p = Project(scenario);
    // The search graph is built for class 1 outside the timed region, and one PathSearch serves
    // every root in turn.
    const PathNetwork network = BuildPathNetwork(p->ctx, 1);
    PathSearch search(network);
    const NetworkState& net = p->ctx.model.network;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        // ZoneNodeIndex is indexed from 0, so zone z's root node is at z - 1.
        for (int z = 1; z <= ZonesToRun(net.CentroidCount); ++z) search.BuildTree(net.ZoneNodeIndex[At(z - 1)]);
    }
    const double seconds = ThreadSeconds() - start;
    const double trees = static_cast<double>(state.iterations()) * ZonesToRun(net.CentroidCount);
    Results().searchPerTree[scenario] = seconds / trees;
    // The search's label and relaxation totals are divided by the tree count to give per-tree
    // averages for the summary.
    Results().labelsPerTree[scenario] = static_cast<double>(search.SettledLabels()) / trees;
    Results().relaxationsPerTree[scenario] = static_cast<double>(search.Relaxations()) / trees;
    state.counters["ms_per_tree"] = 1000 * seconds / trees;
    state.counters["labels_per_tree"] = Results().labelsPerTree[scenario];
    state.counters["relaxations_per_tree"] = Results().relaxationsPerTree[scenario];
}

void BM_PathBuildingWithFiles(benchmark::State& state) {
    if (Chicago() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const int scenario = static_cast<int>(state.range(0));
    const int maxThreads = static_cast<int>(state.range(1));
    auto p = Project(scenario);
    // ProcessorCount is fixed at 8 next to the MaxThreads argument, and the worker count that
    // results is reported in workers_besides_caller.
    p->ctx.run.ProcessorCount = 8;
    p->ctx.params.MaxThreads = maxThreads;
    double seconds = 0;
    for (auto _ : state) {
        // Wall time is used here rather than ThreadSeconds, because the calling thread's CPU time
        // would leave out the work done on other threads.
        const auto start = Clock::now();
        BuildAllPaths(p->ctx);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (p->ctx.Stopped()) state.SkipWithError(p->LastError().c_str());
    }
    // The result is stored under (scenario, MaxThreads) as seconds per iteration, ready for the
    // speed-up lines in BM_Summary.
    Results().buildSeconds[{scenario, maxThreads}] = seconds / static_cast<double>(state.iterations());
    state.counters["workers_besides_caller"] = p->ctx.run.ThreadCount;
}

void BM_ReferenceCheck(benchmark::State& state) {
    if (Chicago() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    int checked = 0;
    for (auto _ : state) {
        for (int scenario : {0, 1}) {
            auto p = Project(scenario);
            const PathNetwork network = BuildPathNetwork(p->ctx, 1);
            PathSearch search(network);
            const NetworkState& net = p->ctx.model.network;
            // These are the first and last zones and two between them, checked in both scenarios,
            // so a full pass counts 8 origins.
            for (int z : {1, 600, 1201, 1790}) {
                const int root = net.ZoneNodeIndex[At(z - 1)];
                search.BuildTree(root);
                const fixture::ReferenceTree ref = fixture::BuildReferenceTree(p->ctx, root, 1);
                for (int l = 1; l <= net.LinkCount; ++l) {
                    for (int e = 0; e <= 1; ++e) {
                        // Each link has two directions, e = 0 or 1, at index 2 * l + e: link 5,
                        // direction 1 is 11, which the reference keeps at [5][1].
                        if (search.PreviousLink(2 * l + e) != ref.previous[At(l)][At(e)]) {
                            state.SkipWithError("a predecessor differs from the reference tree");
                            return;
                        }
                    }
                }
                for (int n = 1; n <= net.NodesRead; ++n) {
                    // Times are compared with exact equality, so the two trees must match bit for
                    // bit, not just within a tolerance.
                    if (search.NodeArrivalLink(n) != ref.arrival[At(n)] || search.NodeTime(n) != ref.nodeTime[At(n)]) {
                        state.SkipWithError("a node differs from the reference tree");
                        return;
                    }
                }
                for (int d = 1; d <= net.CentroidCount; ++d) {
                    if (search.ZoneTime(d) != ref.zoneTime[At(d)] || search.ZoneClock(d) != ref.zoneClock[At(d)]) {
                        state.SkipWithError("a zone differs from the reference tree");
                        return;
                    }
                }
                ++checked;
            }
        }
    }
    state.counters["origins_identical"] = checked;
}

void BM_Summary(benchmark::State& state) {
    // The empty loop satisfies the benchmark framework, and all the work happens after it from the
    // stored figures.
    for (auto _ : state) {
    }
    if (Chicago() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const Figures& f = Results();
    // A zero Dijkstra figure means BM_NodeDijkstra did not run before this entry, so there is
    // nothing to compare against.
    if (f.dijkstraPerTree <= 0) {
        state.SkipWithError("no figures");
        return;
    }
    std::printf("\nchicago-regional, per tree (thread CPU time): node Dijkstra %.3f ms\n", 1000 * f.dijkstraPerTree);
    const char* names[] = {"no turn-penalty nodes, vines closed", "node penalty at every intersection"};
    for (const auto& [scenario, t] : f.searchPerTree) {
        std::printf("  label trees (%s): %.3f ms, %.2f x Dijkstra, %.0f labels, %.0f relaxations\n", names[scenario],
                    1000 * t, t / f.dijkstraPerTree, f.labelsPerTree.at(scenario), f.relaxationsPerTree.at(scenario));
        state.counters[std::string("ratio_") + std::to_string(scenario)] = t / f.dijkstraPerTree;
    }
    for (const auto& [key, seconds] : f.buildSeconds) {
        // The one-thread figure of the same scenario is the reference, and when it is missing the
        // entry's own time is used, giving 1.00; for example, 10 s at MaxThreads 1 and 2.5 s at 8
        // prints 4.00.
        const double one = f.buildSeconds.count({key.first, 1}) ? f.buildSeconds.at({key.first, 1}) : seconds;
        std::printf("  all class-1 trees with files (%s), MaxThreads %d: %.2f s wall, %.2f x faster than MaxThreads 1\n",
                    names[key.first], key.second, seconds, one / seconds);
    }
}

// The entries run in this order, and BM_Summary comes last because it reads what the others
// stored.
BENCHMARK(BM_NodeDijkstra)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelTrees)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
// This makes six runs, scenarios 0 and 1 each with 1, 2 and 8 threads, reported in wall time.
BENCHMARK(BM_PathBuildingWithFiles)
    ->ArgsProduct({{0, 1}, {1, 2, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReferenceCheck)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);

}  // namespace
