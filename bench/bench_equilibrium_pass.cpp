// A whole later pass of an equilibrium run on Austin (austin_closure_net, 1,462
// zones), timed by phase against the plain baseline of the same run (a heap
// Dijkstra tree per origin and all-or-nothing loading in memory, one thread).
// The project folder holds the network converted to a network file; every pair
// carries 1 + (o + d) mod 3 trips. A run of two passes goes through the run
// driver with timers around the steps of its second pass: network read, path
// building, loading, the loaded-network writer and the averaging, each on one
// thread and on eight. The last entry prints the ratios and checks that both
// runs wrote the same averaged network. Without the data folder every entry is
// skipped.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include "baseline_entry.h"
#include "model/context.h"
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

const bench::TntpNetwork* Austin() { return bench::CachedTntpNetwork("Austin-tapb/austin_closure_net.txt"); }

enum Phase { kRead, kPaths, kLoading, kWriter, kAveraging, kPass, kPhases };
constexpr const char* kPhaseNames[kPhases] = {"read", "paths", "loading", "writer", "averaging", "pass"};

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
    std::array<Seconds, kPhases> seconds{};
    std::string output;  // the averaged network the pass leaves
};

std::map<int, PassTiming>& Timings() {
    static std::map<int, PassTiming> t;  // by MaxThreads
    return t;
}
Seconds& BaselineSeconds() {
    static Seconds s;
    return s;
}

void BM_BaselineTreesAndLoading(benchmark::State& state) {
    Seconds seconds;
    const bool ran = bench::RunDenseBaseline(state, Austin(), [&seconds](auto run) {
        Stopwatch watch(seconds, true);
        run();
    });
    if (!ran) return;
    const auto n = static_cast<double>(state.iterations());
    BaselineSeconds() = {seconds.wall / n, seconds.cpu / n};
    state.counters["cpu_s"] = BaselineSeconds().cpu;
}

// Wraps `step` so that its time on the second pass adds to `seconds`.
template <class Step>
Step Timed(Step step, Seconds& seconds, const Context& ctx) {
    return [step, &seconds, &ctx](auto&&... args) {
        Stopwatch watch(seconds, ctx.run.RemainingPasses == 0);
        step(std::forward<decltype(args)>(args)...);
    };
}

void BM_LaterPass(benchmark::State& state) {
    const bench::TntpNetwork* net = Austin();
    if (net == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const int maxThreads = static_cast<int>(state.range(0));
    bench::TripMatrix trips(static_cast<std::size_t>(net->zones + 1),
                            std::vector<double>(static_cast<std::size_t>(net->zones + 1), 0.0));
    for (int o = 1; o <= net->zones; ++o) {
        for (int d = 1; d <= net->zones; ++d) trips[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)] = bench::DensePairTrips(o, d);
    }
    const std::string text = bench::TntpNetworkFileText(*net);
    PassTiming timing;
    std::string error;
    for (auto _ : state) {
        fixture::ScratchFolder scratch;
        const std::string folder = scratch.SubFolder("project");
        fixture::WriteFile(folder + "Net.dta", text);
        RecordingHost host;
        Context ctx{host};
        bench::SetEquilibriumParameters(ctx.params, "Net.dta", 2, 1);
        ctx.params.MaxThreads = maxThreads;
        ctx.run.ProcessorCountOverride = 8;
        ctx.run.ProjectFolder = folder;
        timing = PassTiming{};
        auto& s = timing.seconds;
        bench::UseFixedDemand(*ctx.steps, trips, [&](PassSteps& pass) {
            pass.AssignClass = Timed(pass.AssignClass, s[kLoading], ctx);
            pass.CreateLoadedNetwork = Timed(pass.CreateLoadedNetwork, s[kWriter], ctx);
        });
        ctx.steps->PreparePass = [&](Context& c) {
            PassSteps pass;
            pass.IsModeInNest = c.steps->IsModeInNest;
            pass.ReadNetworkFile = Timed(pass.ReadNetworkFile, s[kRead], ctx);
            pass.BuildAllPaths = Timed(pass.BuildAllPaths, s[kPaths], ctx);
            // The pass counter moves in the preparation: time the whole of the later one.
            Stopwatch watch(s[kPass], c.run.RemainingPasses == 1);
            PreparePassWith(c, pass);
        };
        ctx.steps->RunModelPass = Timed(ctx.steps->RunModelPass, s[kPass], ctx);
        ctx.steps->AverageVolumes = Timed(ctx.steps->AverageVolumes, s[kAveraging], ctx);
        RunProject(ctx);
        s[kPass].wall += s[kAveraging].wall;
        s[kPass].cpu += s[kAveraging].cpu;
        if (ctx.Stopped()) {
            error = host.messageBoxes.empty() ? "run stopped" : host.messageBoxes.back().text;
        } else {
            timing.output = fixture::ReadFile(folder + "Output.dta");
        }
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int k = 0; k < kPhases; ++k) {
        state.counters[std::string(kPhaseNames[k]) + "_s"] = timing.seconds[static_cast<std::size_t>(k)].wall;
        state.counters[std::string(kPhaseNames[k]) + "_cpu_s"] = timing.seconds[static_cast<std::size_t>(k)].cpu;
    }
    Timings()[maxThreads] = timing;
}

void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (Austin() == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    const auto& t = Timings();
    if (BaselineSeconds().wall == 0 || t.count(1) == 0 || t.count(8) == 0) {
        state.SkipWithError("earlier entries missing");
        return;
    }
    const auto& one = t.at(1).seconds;
    const auto& eight = t.at(8).seconds;
    const Seconds baseline = BaselineSeconds();
    std::printf("\nLater pass on Austin by phase; baseline trees + all-or-nothing %.3f s wall, %.3f s CPU\n",
                baseline.wall, baseline.cpu);
    std::printf("%-10s %12s %12s %12s %12s %12s %12s\n", "phase", "1 thr wall", "1 thr CPU", "8 thr wall", "8 thr CPU",
                "1 CPU/base", "8 speed-up");
    for (int k = 0; k < kPhases; ++k) {
        const auto i = static_cast<std::size_t>(k);
        std::printf("%-10s %12.3f %12.3f %12.3f %12.3f %12.2f %12.2f\n", kPhaseNames[k], one[i].wall, one[i].cpu,
                    eight[i].wall, eight[i].cpu, one[i].cpu / baseline.cpu,
                    eight[i].wall > 0 ? one[i].wall / eight[i].wall : 0.0);
    }
    // On one thread the CPU seconds stand for the idle wall-clock time; the
    // speed-up can only be had from wall-clock time.
    const double ratio = one[kPass].cpu / baseline.cpu;
    const double wallRatio = one[kPass].wall / baseline.wall;
    const double speedup = one[kPass].wall / eight[kPass].wall;
    const bool same = !t.at(1).output.empty() && t.at(1).output == t.at(8).output;
    std::printf("targets: pass on 1 thread %.2f x baseline (CPU; %.2f x wall) <= 3: %s; 8 threads %.2f x faster (wall) >= 4: %s; "
                "averaged networks of 1 and 8 threads %s\n",
                ratio, wallRatio, ratio <= 3 ? "met" : "MISSED", speedup, speedup >= 4 ? "met" : "MISSED",
                same ? "byte-identical" : "DIFFER");
    state.counters["baseline_s"] = baseline.wall;
    state.counters["baseline_cpu_s"] = baseline.cpu;
    state.counters["pass1_over_baseline_cpu"] = ratio;
    state.counters["pass1_over_baseline_wall"] = wallRatio;
    state.counters["speedup_8_over_1"] = speedup;
    state.counters["outputs_identical"] = same ? 1 : 0;
}

BENCHMARK(BM_BaselineTreesAndLoading)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LaterPass)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace
