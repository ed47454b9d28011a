// A whole later pass of an equilibrium run, timed by phase against the plain
// baselines of the same run: a heap Dijkstra tree per origin and all-or-nothing
// loading in memory, on one thread and on eight, and the trees alone on one.
// Three networks: Austin (austin_closure_net, 1,462 zones; every pair carries
// 1 + (o + d) mod 3 trips), Berlin-Center (its trips file) and chicago-regional
// (no trips file: the same dense trips). The plain trees run on free-flow times
// and again on the link times the later pass read. The project folder holds the network
// converted to a network file. A run of two passes goes through the run driver
// with timers around the steps of its second pass: network read, path building
// (the trees and their files), skim tables (on Berlin-Center and
// chicago-regional, with trip distances: the fixed demand loads the highway
// times and the distances as generation and distribution do), loading, the
// loaded-network writer and the averaging, on one thread and on all the cores
// (MaxThreads 8 on Austin, 9 on the others: eight path workers and the calling
// thread). Vines are closed, as in the sample project. Each run is repeated (3 times by default, KEZ_BENCH_RUNS) and the
// medians are kept, which on a busy machine are the steadier figures. The
// ratios entry of each network prints the figures of the pass against the
// baselines and checks that both thread counts wrote the same averaged network
// and distance table. Without the data folder every entry is skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baseline_entry.h"
#include "demand/distribution/distribution.h"
#include "model/context.h"
#include "model/project_paths.h"
#include "model/tables/skim_tables.h"
#include "no_network_data.h"
#include "platform/recording_host.h"
#include "run/model_steps.h"
#include "run/passes/pass_preparation.h"
#include "run/passes/pass_steps.h"
#include "run/run_drivers.h"
#include "support/scratch_folder.h"
#include "tntp_project.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

struct PassCase {
    const char* name;
    const char* network;
    const char* trips;    // trips file; null: the dense trips
    int wideThreads;      // MaxThreads of the run on all the cores
    bool skimTables;      // the pass loads the skim tables and trip distances
};

const PassCase kCases[] = {
    {"Austin", "Austin-tapb/austin_closure_net.txt", nullptr, 8, false},
    {"Berlin-Center", "Berlin-Center/berlin-center_net.tntp", "Berlin-Center/berlin-center_trips.tntp", 9, true},
    {"chicago-regional", "chicago-regional/ChicagoRegional_net.tntp", nullptr, 9, true},
};
constexpr int kAustin = 0;

int Runs() {
    const char* runs = std::getenv("KEZ_BENCH_RUNS");
    const int n = runs != nullptr ? std::atoi(runs) : 3;
    return std::max(n, 1);
}

enum Phase { kRead, kPaths, kSkims, kLoading, kWriter, kAveraging, kPass, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"read", "paths", "skims", "loading", "writer", "averaging", "pass"};

// Wall-clock and process CPU seconds (on a loaded machine the CPU seconds of one
// thread are the better estimate of its idle wall-clock time).
struct Seconds {
    double wall = 0, cpu = 0;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The median of each of the two figures.
Seconds Median(std::vector<Seconds> runs) {
    if (runs.empty()) return {};
    auto middle = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    std::vector<double> wall, cpu;
    for (const Seconds& s : runs) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    return {middle(wall), middle(cpu)};
}

// Measures the span of its life into `into` when `on`.
class Stopwatch {
public:
    Stopwatch(Seconds& into, bool on) : into_(into), on_(on), wall_(Clock::now()), cpu_(ProcessCpuSeconds()) {}
    ~Stopwatch() {
        if (!on_) return;
        into_.wall += std::chrono::duration<double>(Clock::now() - wall_).count();
        into_.cpu += ProcessCpuSeconds() - cpu_;
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    Seconds& into_;
    bool on_;
    Clock::time_point wall_;
    double cpu_;
};

struct PassTiming {
    std::array<Seconds, kPhases> seconds{};  // medians of the runs
    std::string output;                      // the averaged network the pass leaves
    std::string distances;                   // its "Distance.txt" (when written)
    std::string working;                     // the network the pass read ("Working.dta")
};

// Figures of the entries, by case.
struct CaseFigures {
    std::map<int, PassTiming> passes;  // by MaxThreads
    std::map<int, Seconds> baseline;   // trees and loading, by threads
    Seconds trees;                     // the trees alone, one thread
    Seconds passTimeTrees;             // the same on the link times the later pass read
};
CaseFigures& Figures(int c) {
    static CaseFigures figures[std::size(kCases)];
    return figures[c];
}

const bench::TntpNetwork* CaseNetwork(int c) { return bench::CachedTntpNetwork(kCases[c].network); }

// The case's trips [o][d]; empty when its trips file cannot be read.
const bench::TripMatrix& CaseTrips(int c) {
    static std::map<int, bench::TripMatrix> cache;
    const auto [at, added] = cache.try_emplace(c);
    const bench::TntpNetwork* net = CaseNetwork(c);
    if (!added || net == nullptr) return at->second;
    const std::size_t n = At(net->zones + 1);
    if (kCases[c].trips != nullptr) {
        try {
            at->second = bench::ReadTntpTrips(bench::TntpFolder() + kCases[c].trips, net->zones);
        } catch (const std::exception&) {
            at->second.clear();
        }
        return at->second;
    }
    at->second.assign(n, std::vector<double>(n, 0.0));
    for (int o = 1; o <= net->zones; ++o) {
        for (int d = 1; d <= net->zones; ++d) at->second[At(o)][At(d)] = bench::DensePairTrips(o, d);
    }
    return at->second;
}

// Trees and loading on state.range(1) threads (the trips of the case).
void BM_Baseline(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bench::TntpNetwork* net = CaseNetwork(c);
    const bench::TripMatrix& trips = CaseTrips(c);
    if (net == nullptr || trips.empty()) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const bench::ForwardStar graph = bench::BuildForwardStar(*net);
    auto tripsOf = [&trips](int o, int d) { return static_cast<float>(trips[At(o)][At(d)]); };
    std::vector<double> volume;
    std::vector<Seconds> runs;
    for (auto _ : state) {
        Seconds s;
        {
            Stopwatch watch(s, true);
            bench::BaselineTreesAndLoadingOn(*net, graph, tripsOf, volume, threads);
        }
        benchmark::DoNotOptimize(volume.data());
        runs.push_back(s);
    }
    const Seconds median = Median(runs);
    Figures(c).baseline[threads] = median;
    state.counters["median_s"] = median.wall;
    state.counters["median_cpu_s"] = median.cpu;
    state.SetLabel(kCases[c].name);
}

// The trees alone on one thread.
void BM_BaselineTrees(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const bench::TntpNetwork* net = CaseNetwork(c);
    if (net == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const bench::ForwardStar graph = bench::BuildForwardStar(*net);
    std::vector<Seconds> runs;
    for (auto _ : state) {
        Seconds s;
        {
            Stopwatch watch(s, true);
            benchmark::DoNotOptimize(bench::BaselineTrees(*net, graph));
        }
        runs.push_back(s);
    }
    const Seconds median = Median(runs);
    Figures(c).trees = median;
    state.counters["median_s"] = median.wall;
    state.SetLabel(kCases[c].name);
}

// Wraps `step` so that its time on the second pass adds to `seconds`.
template <class Step>
Step Timed(Step step, Seconds& seconds, const Context& ctx) {
    return [step, &seconds, &ctx](auto&&... args) {
        Stopwatch watch(seconds, ctx.run.RemainingPasses == 0);
        step(std::forward<decltype(args)>(args)...);
    };
}

// One run of two passes; the seconds of the second by phase. Returns the message
// that stopped the run, "" when none.
std::string RunTwoPasses(const PassCase& c, const std::string& text, const bench::TripMatrix& trips, int maxThreads,
                         std::array<Seconds, kPhases>& s, PassTiming& outputs) {
    fixture::ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("project");
    fixture::WriteFile(folder + "Net.dta", text);
    RecordingHost host;
    Context ctx{host};
    bench::SetEquilibriumParameters(ctx.params, "Net.dta", 2, 1);
    // Vines closed, as in the sample project: at a node without turn penalties
    // the first arrival is the only one (forced vines search every link direction).
    ctx.params.ForceVines = 'N';
    ctx.params.MaxThreads = maxThreads;
    if (c.skimTables) ctx.params.TripDistance = 'Y';
    ctx.run.ProcessorCountOverride = 8;
    ctx.run.ProjectFolder = folder;
    bench::UseFixedDemand(*ctx.steps, trips, [&](PassSteps& pass) {
        if (c.skimTables) {
            // What generation and distribution read of the paths' skims.
            pass.GenerateTrips = Timed(PassSteps::Step([](Context& run) {
                                           LoadSkimTables(run, run.model.network.ZoneCount, true);
                                       }),
                                       s[kSkims], ctx);
            const PassSteps::Step distribute = pass.DistributeTrips;
            pass.DistributeTrips = [distribute, &s, &ctx](Context& run) {
                {
                    Stopwatch watch(s[kSkims], ctx.run.RemainingPasses == 0);
                    if (!ReadTripDistances(run)) return;
                }
                distribute(run);
            };
        }
        pass.AssignClass = Timed(pass.AssignClass, s[kLoading], ctx);
        pass.CreateLoadedNetwork = Timed(pass.CreateLoadedNetwork, s[kWriter], ctx);
    });
    ctx.steps->PreparePass = [&](Context& run) {
        PassSteps pass;
        pass.IsModeInNest = run.steps->IsModeInNest;
        pass.ReadNetworkFile = [read = Timed(pass.ReadNetworkFile, s[kRead], ctx), &outputs](Context& reading) {
            if (reading.run.RemainingPasses == 0) {
                outputs.working = fixture::ReadFile(ReportsPath(reading, "Working.dta"));
            }
            read(reading);
        };
        pass.BuildAllPaths = Timed(pass.BuildAllPaths, s[kPaths], ctx);
        // The pass counter moves in the preparation: time the whole of the later one.
        Stopwatch watch(s[kPass], run.run.RemainingPasses == 1);
        PreparePassWith(run, pass);
    };
    ctx.steps->RunModelPass = Timed(ctx.steps->RunModelPass, s[kPass], ctx);
    ctx.steps->AverageVolumes = Timed(ctx.steps->AverageVolumes, s[kAveraging], ctx);
    RunProject(ctx);
    s[kPass].wall += s[kAveraging].wall;
    s[kPass].cpu += s[kAveraging].cpu;
    if (ctx.Stopped()) return host.messageBoxes.empty() ? "run stopped" : host.messageBoxes.back().text;
    outputs.output = fixture::ReadFile(folder + "Output.dta");
    if (c.skimTables) outputs.distances = fixture::ReadFile(ReportsPath(ctx, "Distance.txt"));
    return {};
}

void BM_LaterPass(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const int maxThreads = static_cast<int>(state.range(1));
    const bench::TntpNetwork* net = CaseNetwork(c);
    const bench::TripMatrix& trips = CaseTrips(c);
    if (net == nullptr || trips.empty()) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const std::string text = bench::TntpNetworkFileText(*net);
    PassTiming timing;
    std::vector<std::array<Seconds, kPhases>> runs;
    std::string error;
    for (auto _ : state) {
        std::array<Seconds, kPhases> s{};
        error = RunTwoPasses(kCases[c], text, trips, maxThreads, s, timing);
        if (!error.empty()) break;
        runs.push_back(s);
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int k = 0; k < kPhases; ++k) {
        std::vector<Seconds> phase;
        for (const auto& run : runs) phase.push_back(run[At(k)]);
        timing.seconds[At(k)] = Median(phase);
        state.counters[std::string(kPhaseNames[k]) + "_s"] = timing.seconds[At(k)].wall;
        state.counters[std::string(kPhaseNames[k]) + "_cpu_s"] = timing.seconds[At(k)].cpu;
    }
    Figures(c).passes[maxThreads] = timing;
    state.SetLabel(kCases[c].name);
}

// The trees alone on one thread, on the link times of the network the later pass
// read (a later pass's trees cross congested links: their frontier is larger
// than on free-flow times).
void BM_BaselineTreesOnPassTimes(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const bench::TntpNetwork* net = CaseNetwork(c);
    const CaseFigures& f = Figures(c);
    if (net == nullptr || f.passes.count(1) == 0 || f.passes.at(1).working.empty()) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    fixture::ScratchFolder scratch;
    const std::string path = scratch.SubFolder("working") + "Working.dta";
    fixture::WriteFile(path, f.passes.at(1).working);
    bench::ArcLoads loads;
    if (!bench::ReadArcLoads(path, *net, loads)) {
        state.SkipWithError("the later pass's network cannot be read");
        return;
    }
    bench::TntpNetwork timed = *net;
    for (std::size_t a = 0; a < timed.arcs.size(); ++a) timed.arcs[a].freeFlowTime = loads.time[a];
    const bench::ForwardStar graph = bench::BuildForwardStar(timed);
    std::vector<Seconds> runs;
    for (auto _ : state) {
        Seconds s;
        {
            Stopwatch watch(s, true);
            benchmark::DoNotOptimize(bench::BaselineTrees(timed, graph));
        }
        runs.push_back(s);
    }
    const Seconds median = Median(runs);
    Figures(c).passTimeTrees = median;
    state.counters["median_s"] = median.wall;
    state.SetLabel(kCases[c].name);
}

void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
    }
    const int c = static_cast<int>(state.range(0));
    const PassCase& pc = kCases[c];
    if (CaseNetwork(c) == nullptr || CaseTrips(c).empty()) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const CaseFigures& f = Figures(c);
    const int wide = pc.wideThreads;
    if (f.baseline.count(1) == 0 || f.baseline.count(8) == 0 || f.trees.wall == 0 || f.passes.count(1) == 0 ||
        f.passes.count(wide) == 0) {
        state.SkipWithError("earlier entries missing");
        return;
    }
    const auto& one = f.passes.at(1).seconds;
    const auto& many = f.passes.at(wide).seconds;
    const Seconds base1 = f.baseline.at(1);
    const Seconds base8 = f.baseline.at(8);
    std::printf("\nLater pass on %s by phase (medians of %d runs); baseline trees + all-or-nothing %.3f s wall "
                "(%.3f s CPU) on 1 thread, %.3f s wall on 8; trees alone %.3f s\n",
                pc.name, Runs(), base1.wall, base1.cpu, base8.wall, f.trees.wall);
    std::printf("%-10s %12s %12s %12s %12s %12s %12s\n", "phase", "1 thr wall", "1 thr CPU", "many wall", "many CPU",
                "1 CPU/base", "speed-up");
    for (int k = 0; k < kPhases; ++k) {
        const auto i = At(k);
        std::printf("%-10s %12.3f %12.3f %12.3f %12.3f %12.2f %12.2f\n", kPhaseNames[k], one[i].wall, one[i].cpu,
                    many[i].wall, many[i].cpu, one[i].cpu / base1.cpu,
                    many[i].wall > 0 ? one[i].wall / many[i].wall : 0.0);
    }
    const double ratio1 = one[kPass].wall / base1.wall;
    const double ratioMany = many[kPass].wall / base8.wall;
    const double speedup = one[kPass].wall / many[kPass].wall;
    const double trees = one[kPaths].wall / f.trees.wall;
    const double treesOnPassTimes = f.passTimeTrees.wall > 0 ? one[kPaths].wall / f.passTimeTrees.wall : 0.0;
    const double rest = one[kPass].wall - one[kPaths].wall;
    const bool same = !f.passes.at(1).output.empty() && f.passes.at(1).output == f.passes.at(wide).output &&
                      f.passes.at(1).distances == f.passes.at(wide).distances;
    std::printf("figures (wall, medians): pass on 1 worker %.0f ms = %.2f x the plain loading; MaxThreads %d %.0f ms = "
                "%.2f x the plain 8-thread loading, %.2f x faster than 1 worker; tree part %.2f x a plain Dijkstra "
                "(1 thread; %.2f x one on the pass's own link times, %.3f s); everything but the trees %.2f s "
                "(1 thread); outputs of MaxThreads 1 and %d %s\n",
                1000 * one[kPass].wall, ratio1, wide, 1000 * many[kPass].wall, ratioMany, speedup, trees,
                treesOnPassTimes, f.passTimeTrees.wall, rest, wide, same ? "byte-identical" : "DIFFER");
    if (c == kAustin) {
        const double cpuRatio = one[kPass].cpu / base1.cpu;
        std::printf("targets: pass on 1 thread %.2f x baseline (CPU) <= 3: %s; %d threads %.2f x faster >= 4: %s\n",
                    cpuRatio, cpuRatio <= 3 ? "met" : "MISSED", wide, speedup, speedup >= 4 ? "met" : "MISSED");
    } else {
        std::printf("targets: 1 worker %.2f <= 1.5: %s; MaxThreads %d %.2f <= 2: %s; speed-up %.2f >= 5: %s; "
                    "trees %.2f <= 1.3: %s; rest %.2f s <= 0.5: %s\n",
                    ratio1, ratio1 <= 1.5 ? "met" : "MISSED", wide, ratioMany, ratioMany <= 2 ? "met" : "MISSED",
                    speedup, speedup >= 5 ? "met" : "MISSED", trees, trees <= 1.3 ? "met" : "MISSED", rest,
                    rest <= 0.5 ? "met" : "MISSED");
    }
    state.counters["baseline_s"] = base1.wall;
    state.counters["baseline8_s"] = base8.wall;
    state.counters["trees_s"] = f.trees.wall;
    state.counters["pass1_over_baseline"] = ratio1;
    state.counters["passN_over_baseline8"] = ratioMany;
    state.counters["speedup"] = speedup;
    state.counters["trees_over_dijkstra"] = trees;
    state.counters["trees_over_dijkstra_pass_times"] = treesOnPassTimes;
    state.counters["rest_s"] = rest;
    state.counters["outputs_identical"] = same ? 1 : 0;
    state.SetLabel(pc.name);
}

void CaseArgs(benchmark::internal::Benchmark* b, bool passes) {
    for (int c = 0; c < static_cast<int>(std::size(kCases)); ++c) {
        for (const int threads : {1, passes ? kCases[c].wideThreads : 8}) b->Args({c, threads});
    }
}

BENCHMARK(BM_Baseline)->Apply([](auto* b) { CaseArgs(b, false); })->Unit(benchmark::kMillisecond)->Iterations(Runs());
BENCHMARK(BM_BaselineTrees)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(Runs());
BENCHMARK(BM_LaterPass)->Apply([](auto* b) { CaseArgs(b, true); })->Unit(benchmark::kSecond)->Iterations(Runs());
BENCHMARK(BM_BaselineTreesOnPassTimes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(Runs());
BENCHMARK(BM_Ratios)->DenseRange(0, 2)->Iterations(1);

}  // namespace
