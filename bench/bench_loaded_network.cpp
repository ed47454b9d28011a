// The loaded-network writer against a plain line-by-line copy of the same file, in
// the same run: the generated network of 100,000 links, read once, then written with
// a volume on every link (times by the volume-delay function, volumes, count files,
// the intersections' records; their delays untimed).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "assign/assign_services.h"
#include "assign/averaging/hour_factors.h"
#include "assign/network/loaded_network_state.h"
#include "model/network/network_reader.h"
#include "support/grid_network.h"
#include "support/network_fixture.h"

namespace {

// The grid network read in a scratch project, with class-1 volumes and the work files
// of the steps before the writer that the read does not write (no movements, no
// complex intersections). The read keeps the intersections' saturation lines
// ("Saturate.tmp") as a run does.
struct GridProject {
    GridProject() {
        kez::fixture::WriteFile(project.folder + "Grid.dta", kez::fixture::GridNetworkText());
        kez::ReadNetworkFile(project.ctx, project.folder + "Grid.dta");
        kez::Context& ctx = project.ctx;
        if (ctx.Stopped()) {
            error = project.LastBox();
            return;
        }
        ctx.model.network.NetworkFileName = project.folder + "Grid.dta";
        for (const char* name : {"Move1.tmp", "UpNodes.tmp", "ComplexIntNodes.tmp", "ComplexIntLinks.tmp"}) {
            kez::fixture::WriteFile(project.folder + name, "");
        }
        kez::HourFactors factors;
        factors.classFactors.fill(1);
        factors.hourFractions[7] = factors.hourFractions[8] = 0.5;
        kez::fixture::WriteFile(project.folder + "VolHour.txt", kez::VolHourText(factors));
        kez::ParameterStore& p = ctx.params;
        p.FreeSpeedMultiplier = 1;
        p.StepSize = 1;
        p.VCMultiplier.fill(0.15);
        p.VCExponent.fill(4);
        p.BaseMultiplier = 1;
        p.ClassHVAction = 'F';
        p.UniformLinkWeights = 'Y';
        p.CountRange.fill(400000);
        // As in the averaging benchmark: the intersections' records are made, their
        // delays are not timed (they need the intersection tables of a real project).
        ctx.loadedNetwork->services.ComputeIntersectionDelays = [](kez::Context&, int, bool, int) {};
        ctx.run.pass.IntervalHourFactors.fill(1.0);
        const auto links = static_cast<std::size_t>(ctx.model.network.LinkCount + 1);
        double* ab = ctx.run.pass.ClassVolumesAB.Take(1, 1, links).data();
        double* ba = ctx.run.pass.ClassVolumesBA.Take(1, 1, links).data();
        for (std::size_t l = 1; l < links; ++l) {
            ab[l] = 400.0 + static_cast<double>(l % 900);
            ba[l] = 300.0 + static_cast<double>(l % 700);
        }
    }
    kez::fixture::Project project;
    std::string error;  // of the read
};

GridProject& Grid() {
    static GridProject grid;
    return grid;
}

void BM_PlainLineCopy100kLinks(benchmark::State& state) {
    const std::string source = Grid().project.folder + "Grid.dta";
    const std::string target = Grid().project.folder + "Plain.dta";
    for (auto _ : state) {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!in) {
            state.SkipWithError(("cannot read " + source).c_str());
            break;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out << line << "\r\n";
        }
        if (!out) {
            state.SkipWithError("plain copy failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainLineCopy100kLinks)->Unit(benchmark::kMillisecond);

void BM_LoadedNetworkWriter100kLinks(benchmark::State& state) {
    GridProject& grid = Grid();
    kez::Context& ctx = grid.project.ctx;
    if (!grid.error.empty()) {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    for (auto _ : state) {
        kez::CreateLoadedNetwork(ctx, 1, false, 0);
        if (ctx.Stopped()) {
            state.SkipWithError(grid.project.LastBox().c_str());
            break;
        }
    }
    state.counters["links"] = ctx.model.network.LinkCount;
}
BENCHMARK(BM_LoadedNetworkWriter100kLinks)->Unit(benchmark::kMillisecond);

}  // namespace
