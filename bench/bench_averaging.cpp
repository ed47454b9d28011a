// The averaging of a pass (both networks read, the averaged network written with
// times from the averaged volumes and the RMS change) against two baselines in the
// same run: a plain line-by-line read of the two networks with one of them written
// back, and the loaded-network writer of the same network. Generated network of
// 100,000 links.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assign/assign_services.h"
#include "assign/averaging/hour_factors.h"
#include "assign/network/loaded_network_state.h"
#include "model/network/network_reader.h"
#include "support/grid_network.h"
#include "support/network_fixture.h"

namespace {

// The grid network read in a scratch project, with the first pass's loaded network
// as "Working.dta" and a second pass's as "Pass2.dta" (copied to "Output.dta" before
// every averaging, which replaces it). The read keeps the intersections' saturation
// lines ("Saturate.tmp") as a run does; the work files of the steps between it and
// the writer hold nothing (no movements, no complex intersections).
struct GridProject {
    GridProject() {
        kez::fixture::WriteFile(folder + "Grid.dta", kez::fixture::GridNetworkText());
        kez::ReadNetworkFile(project.ctx, folder + "Grid.dta");
        kez::Context& ctx = project.ctx;
        if (ctx.Stopped()) {
            error = project.LastBox();
            return;
        }
        ctx.model.network.NetworkFileName = folder + "Grid.dta";
        for (const char* name : {"Move1.tmp", "Move2.tmp", "UpNodes.tmp", "ComplexIntNodes.tmp", "ComplexIntLinks.tmp"}) {
            kez::fixture::WriteFile(folder + name, "");
        }
        kez::HourFactors factors;
        factors.classFactors.fill(1);
        factors.hourFractions[7] = factors.hourFractions[8] = 0.5;
        kez::fixture::WriteFile(folder + "VolHour.txt", kez::VolHourText(factors));
        kez::ParameterStore& p = ctx.params;
        p.FreeSpeedMultiplier = 1;
        p.StepSize = 1;
        p.VCMultiplier.fill(0.15);
        p.VCExponent.fill(4);
        p.BaseMultiplier = 1;
        p.ClassHVAction = 'F';
        p.UniformLinkWeights = 'Y';
        p.CountRange.fill(400000);
        p.Output = 'Y';
        p.EquilibriumIter = 10;
        p.IncrementalExponent = 1;
        p.AccelRate = 5;
        p.DecelRate = 7;
        p.HVAccelRate = 3;
        p.HVDecelRate = 5;
        p.Select = 'N';
        p.TableRefine = 'N';
        ctx.run.pass.IntervalHourFactors.fill(1.0);
        // The writer and the averaging make the intersections' records; their delays
        // are not timed (they need the intersection tables of a real project).
        ctx.loadedNetwork->services.ComputeIntersectionDelays = [](kez::Context&, int, bool, int) {};
        ctx.run.RemainingPasses = 10;
        Load(400, 300);
        kez::CreateLoadedNetwork(ctx, 1, false, 0);
        std::error_code ec;
        if (!ctx.Stopped()) std::filesystem::rename(folder + "Output.dta", folder + "Working.dta", ec);
        ctx.run.RemainingPasses = 9;
        if (!ctx.Stopped() && !ec) {
            Load(700, 100);
            kez::CreateLoadedNetwork(ctx, 1, false, 0);
        }
        if (!ctx.Stopped() && !ec) {
            std::filesystem::copy_file(folder + "Output.dta", folder + "Pass2.dta",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        if (ctx.Stopped() || ec) error = ctx.Stopped() ? project.LastBox() : ec.message();
    }
    void Load(double ab0, double ba0) {
        kez::Context& ctx = project.ctx;
        const auto links = static_cast<std::size_t>(ctx.model.network.LinkCount + 1);
        double* ab = ctx.run.pass.ClassVolumesAB[1][1];
        double* ba = ctx.run.pass.ClassVolumesBA[1][1];
        if (ab == nullptr) ab = ctx.run.pass.ClassVolumesAB.Take(1, 1, links).data();
        if (ba == nullptr) ba = ctx.run.pass.ClassVolumesBA.Take(1, 1, links).data();
        for (std::size_t l = 1; l < links; ++l) {
            ab[l] = ab0 + static_cast<double>(l % 900);
            ba[l] = ba0 + static_cast<double>(l % 700);
        }
    }
    kez::fixture::Project project;
    std::string folder = project.folder;
    std::string error;  // of the preparation
};

GridProject& Grid() {
    static GridProject grid;
    return grid;
}

// Skips the entry, with the preparation's failure, when the preparation failed.
bool Prepared(benchmark::State& state) {
    if (Grid().error.empty()) return true;
    state.SkipWithError(Grid().error.c_str());
    return false;
}

void BM_PlainTwoNetworkRead100kLinks(benchmark::State& state) {
    if (!Prepared(state)) return;
    const std::string folder = Grid().folder;
    for (auto _ : state) {
        std::ifstream working(folder + "Working.dta", std::ios::binary);
        std::ifstream output(folder + "Pass2.dta", std::ios::binary);
        std::ofstream out(folder + "Plain.dta", std::ios::binary | std::ios::trunc);
        if (!working || !output) {
            state.SkipWithError("the two networks cannot be read");
            break;
        }
        std::string line, other;
        while (std::getline(working, line)) {
            std::getline(output, other);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out << line << "\r\n";
        }
        if (!out) {
            state.SkipWithError("plain copy failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainTwoNetworkRead100kLinks)->Unit(benchmark::kMillisecond);

void BM_LoadedNetworkWriter100kLinks(benchmark::State& state) {
    if (!Prepared(state)) return;
    kez::Context& ctx = Grid().project.ctx;
    ctx.run.RemainingPasses = 9;
    for (auto _ : state) {
        kez::CreateLoadedNetwork(ctx, 1, false, 0);
        if (ctx.Stopped()) {
            state.SkipWithError(Grid().project.LastBox().c_str());
            break;
        }
    }
}
BENCHMARK(BM_LoadedNetworkWriter100kLinks)->Unit(benchmark::kMillisecond);

void BM_AverageVolumes100kLinks(benchmark::State& state) {
    if (!Prepared(state)) return;
    GridProject& grid = Grid();
    kez::Context& ctx = grid.project.ctx;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::copy_file(grid.folder + "Pass2.dta", grid.folder + "Output.dta",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ctx.run.RemainingPasses = 9;
        state.ResumeTiming();
        if (ec) {
            state.SkipWithError(ec.message().c_str());
            break;
        }
        kez::AverageVolumes(ctx, 0);
        if (ctx.Stopped()) {
            state.SkipWithError(grid.project.LastBox().c_str());
            break;
        }
    }
    state.counters["links"] = ctx.model.network.LinkCount;
    state.counters["rms"] = ctx.model.IntervalRMSChange[0];
}
BENCHMARK(BM_AverageVolumes100kLinks)->Unit(benchmark::kMillisecond);

}  // namespace
