// Equilibrium by successive averaging through the run driver on two public TNTP
// networks (Sioux Falls, Chicago-Sketch): a project folder with the network file
// and the parameters of 30 passes (IncrementalExponent 1), the file's trips as
// every pass's demand, and per pass the RMS change of the averaging and the
// relative gap of the written network (shortest times by a Dijkstra of this
// program on the written times). Prints the table per pass and the targets; the
// counters hold the figures of passes 2, 10 and 20. Without the data folder every
// entry is skipped. KEZ_BENCH_THREADS sets the runs' MaxThreads (default 8), and
// KEZ_BENCH_KEEP=DIR copies each run's project folder, outputs included, to
// DIR/<network>-<passes>-<criterion>/ (for comparing the bytes of two builds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "model/context.h"
#include "no_network_data.h"
#include "platform/recording_host.h"
#include "run/model_steps.h"
#include "run/run_drivers.h"
#include "support/network_fixture.h"
#include "support/scratch_folder.h"
#include "tntp_project.h"

namespace {

using namespace kez;

constexpr int kPasses = 30;

struct TntpCase {
    const char* name;
    const char* network;
    const char* trips;
    double gap10, gap20;  // targets: gap below these at passes 10 and 20
};

const TntpCase kCases[] = {
    {"SiouxFalls", "SiouxFalls/SiouxFalls_net.tntp", "SiouxFalls/SiouxFalls_trips.tntp", 0.12, 0.065},
    {"Chicago-Sketch", "Chicago-Sketch/ChicagoSketch_net.tntp", "Chicago-Sketch/ChicagoSketch_trips.tntp", 0.01, 0.005},
};

struct PassFigures {
    double rms = NAN;  // of the averaging after the pass (none after pass 1)
    double gap = NAN;  // of the network the pass leaves
};

// The network and trips of a case; null when they cannot be read.
const bench::TntpNetwork* CaseNetwork(const TntpCase& c, bench::TripMatrix& trips) {
    const bench::TntpNetwork* net = bench::CachedTntpNetwork(c.network);
    try {
        if (net != nullptr) trips = bench::ReadTntpTrips(bench::TntpFolder() + c.trips, net->zones);
    } catch (const std::exception&) {
        return nullptr;
    }
    return net;
}

// One run of `passes` passes through the run driver; figures by pass (entry 0
// unused) in `figures`. Returns the message that stopped the run, "" when none.
int RunThreads() {
    const char* threads = std::getenv("KEZ_BENCH_THREADS");
    return threads != nullptr && std::atoi(threads) > 0 ? std::atoi(threads) : 8;
}

// Copies the run's project folder under KEZ_BENCH_KEEP, when set.
void KeepProject(const std::string& folder, const char* name, int passes, int criterion) {
    const char* keep = std::getenv("KEZ_BENCH_KEEP");
    if (keep == nullptr || *keep == '\0') return;
    namespace fs = std::filesystem;
    const fs::path to = fs::path(keep) / (std::string(name) + "-" + std::to_string(passes) + "-" + std::to_string(criterion));
    std::error_code error;
    fs::remove_all(to, error);
    fs::create_directories(to, error);
    fs::copy(folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "KEZ_BENCH_KEEP: %s: %s\n", to.c_str(), error.message().c_str());
}

std::string RunEquilibrium(const char* name, const bench::TntpNetwork& net, const bench::TripMatrix& trips, int passes,
                           int criterion, std::vector<PassFigures>& figures, double& seconds) {
    fixture::ScratchFolder scratch;
    const std::string folder = scratch.SubFolder("project");
    fixture::WriteFile(folder + "Net.dta", bench::TntpNetworkFileText(net));
    RecordingHost host;
    Context ctx{host};
    bench::SetEquilibriumParameters(ctx.params, "Net.dta", passes, 1);
    ctx.params.RMSChangeCriterion = criterion;
    ctx.params.MaxThreads = RunThreads();
    ctx.run.ProcessorCountOverride = 8;
    ctx.run.ProjectFolder = folder;
    bench::UseFixedDemand(*ctx.steps, trips);
    figures.assign(1, PassFigures{});
    // The network each pass leaves: the loaded network of the first, the averaged one after.
    auto measure = [&](PassFigures& f) {
        bench::ArcLoads loads;
        if (bench::ReadArcLoads(folder + "Output.dta", net, loads)) f.gap = bench::RelativeGap(net, trips, loads);
    };
    const auto pass = ctx.steps->RunModelPass;
    ctx.steps->RunModelPass = [&](Context& run) {
        pass(run);
        figures.push_back({});
        if (run.run.RemainingPasses == run.params.EquilibriumIter && !run.Stopped()) measure(figures.back());
    };
    const auto average = ctx.steps->AverageVolumes;
    ctx.steps->AverageVolumes = [&](Context& run, int interval) {
        average(run, interval);
        if (run.Stopped()) return;
        figures.back().rms = run.model.IntervalRMSChange[0];
        measure(figures.back());
    };
    const auto start = std::chrono::steady_clock::now();
    RunProject(ctx);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    KeepProject(folder, name, passes, criterion);
    if (!ctx.Stopped()) return {};
    return host.messageBoxes.empty() ? std::string("run stopped") : host.messageBoxes.back().text;
}

std::vector<PassFigures>& Figures(int c) {
    static std::vector<PassFigures> figures[std::size(kCases)];
    return figures[c];
}

void BM_EquilibriumTntp(benchmark::State& state) {
    const TntpCase& c = kCases[state.range(0)];
    bench::TripMatrix trips;
    const bench::TntpNetwork* net = CaseNetwork(c, trips);
    if (net == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    std::vector<PassFigures>& passes = Figures(static_cast<int>(state.range(0)));
    std::string error;
    double seconds = 0;
    for (auto _ : state) error = RunEquilibrium(c.name, *net, trips, kPasses, 0, passes, seconds);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int last = static_cast<int>(passes.size()) - 1;
    std::printf("\n%s: %d zones, %d nodes, %zu arcs; %d passes in %.1f s\n", c.name, net->zones, net->nodes,
                net->arcs.size(), last, seconds);
    std::printf("%5s %14s %12s %10s\n", "pass", "RMS change", "RMS / pass 2", "gap");
    for (int k = 1; k <= last; ++k) {
        const PassFigures& f = passes[static_cast<std::size_t>(k)];
        std::printf("%5d %14.4f %12.4f %10.5f\n", k, f.rms, last >= 2 ? f.rms / passes[2].rms : NAN, f.gap);
    }
    if (last >= 20) {
        const double rmsRatio = passes[10].rms / passes[2].rms;
        const double gap10 = passes[10].gap;
        const double gap20 = passes[20].gap;
        std::printf("targets: pass-10 RMS / pass-2 RMS %.4f (1/%.1f) <= 0.1: %s; gap 10 %.5f < %g: %s; gap 20 %.5f < %g: %s\n",
                    rmsRatio, 1 / rmsRatio, rmsRatio <= 0.1 ? "met" : "MISSED", gap10, c.gap10,
                    gap10 < c.gap10 ? "met" : "MISSED", gap20, c.gap20, gap20 < c.gap20 ? "met" : "MISSED");
        state.counters["rms10_over_rms2"] = rmsRatio;
        state.counters["gap10"] = gap10;
        state.counters["gap20"] = gap20;
        state.counters["gap30"] = passes[static_cast<std::size_t>(last)].gap;
    }
    state.SetLabel(c.name);
}

// A criterion between the RMS changes of passes k - 1 and k (k the first pass
// whose RMS change is below it) ends the run after pass k + 1: the pass after
// the averaging that met it is the last.
void BM_CriterionEndsRun(benchmark::State& state) {
    const TntpCase& c = kCases[state.range(0)];
    bench::TripMatrix trips;
    const bench::TntpNetwork* net = CaseNetwork(c, trips);
    const std::vector<PassFigures>& full = Figures(static_cast<int>(state.range(0)));
    if (net == nullptr) {
        bench::SkipForNoNetworkData(state);
        return;
    }
    if (full.size() < 12) {
        state.SkipWithError("the 30-pass run of the network is missing");
        return;
    }
    // The first pass k >= 4 with an integer criterion strictly between RMS(k) and RMS(k - 1).
    int k = 4;
    while (k + 1 < static_cast<int>(full.size()) &&
           std::floor(full[static_cast<std::size_t>(k - 1)].rms) <= std::ceil(full[static_cast<std::size_t>(k)].rms)) {
        ++k;
    }
    if (k + 1 >= static_cast<int>(full.size())) {
        state.SkipWithError("no integer criterion fits between two passes");
        return;
    }
    const int criterion = static_cast<int>(std::ceil(full[static_cast<std::size_t>(k)].rms));
    int first = 2;  // the first pass below the criterion (k unless an earlier pass dipped below it)
    while (!(full[static_cast<std::size_t>(first)].rms < criterion)) ++first;
    std::vector<PassFigures> passes;
    std::string error;
    double seconds = 0;
    for (auto _ : state) error = RunEquilibrium(c.name, *net, trips, kPasses, criterion, passes, seconds);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int ran = static_cast<int>(passes.size()) - 1;
    std::printf("%s: criterion %d between RMS %.2f (pass %d) and %.2f (pass %d): %d passes, expected %d: %s\n", c.name,
                criterion, full[static_cast<std::size_t>(first - 1)].rms, first - 1,
                full[static_cast<std::size_t>(first)].rms, first, ran, first + 1, ran == first + 1 ? "met" : "MISSED");
    state.counters["criterion"] = criterion;
    state.counters["passes"] = ran;
    state.counters["expected"] = first + 1;
    state.SetLabel(c.name);
}

BENCHMARK(BM_EquilibriumTntp)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CriterionEndsRun)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
