// Refinement data preparation on a large ground file: 3,000 zones, 500 counted
// link directions, 4 M ground records, against one plain tokenising read of the
// same "ground.tmp" (read the file, convert every field with strtod).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "model/tables/od_rows.h"
#include "refine/inputs/refine_data.h"
#include "support/scratch_folder.h"

namespace {

// These sizes go both into the context and into the generated files, so the counts file, the
// ground records and the seed table all agree.
constexpr int kZones = 3000;
constexpr int kLinks = 500;
constexpr int kRecords = 4'000'000;

// Building the project writes three inputs into the scratch temp folder: the counts for each link,
// the ground file of random records, and a seed trip table whose cells are all 5.0.
struct LargeProject {
    kez::fixture::ScratchProject p;
    LargeProject() {
        kez::Context& ctx = p.ctx;
        ctx.model.network.NetworkZoneCount = kZones;
        ctx.model.network.LinkCount = kLinks;
        ctx.params.TableRefine = 'S';
        ctx.params.RefineClass = 1;
        ctx.params.LinksInclude = 'N';
        ctx.params.UniformLinkWeights = 'Y';
        ctx.params.BaseMultiplier = 1;
        ctx.run.RemainingPasses = 0;
        std::string counts;
        // Each counted link gets the line "l 0 1000".
        for (int l = 1; l <= kLinks; ++l) counts += std::to_string(l) + " 0 1000\r\n";
        p.Write(p.temp(), "GrdCount1.tmp", counts);
        // The fixed seed makes the ground file the same in every run.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> zone(1, kZones), link(1, kLinks);
        std::string ground;
        // About 40 bytes are reserved for each record, so the 4 M appends rarely grow the string.
        ground.reserve(static_cast<std::size_t>(kRecords) * 40);
        for (int l = 1; l <= kLinks; ++l) ground += std::to_string(l) + "\r\n";
        ground += "32001000\r\n";
        char line[128];
        for (int r = 0; r < kRecords; ++r) {
            // The value cycles through 97 steps: record 3 gets 3 * 0.125 + 0.1 = 0.475. The length
            // snprintf returns is what gets appended.
            const int n = std::snprintf(line, sizeof line, "%d 0 %d %d 0 %.4f 1 1 1\r\n", link(rng), zone(rng), zone(rng),
                                        (r % 97) * 0.125 + 0.1);
            ground.append(line, static_cast<std::size_t>(n));
        }
        p.Write(p.temp(), "ground.tmp", ground);
        kez::ODRowFile seed;
        seed.Create(ctx.outputs, p.temp() + "AutoTrip.tmp");
        std::vector<double> row(kZones + 1, 5.0);
        for (int o = 1; o <= kZones; ++o) seed.WriteRow(row, o, kez::RecordsPerRowFor(kZones), kZones);
        seed.Close();
    }
};

LargeProject& Project() {
    // The project is built once, on first use, and is shared by both entries; each entry calls
    // this before its timing loop, so the build is never timed.
    static LargeProject project;
    return project;
}

void BM_PlainTokenisingRead(benchmark::State& state) {
    const std::string path = Project().p.temp() + "ground.tmp";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        const char* s = text.c_str();
        char* end = nullptr;
        double sum = 0;
        // strtod reads every number in the file, header lines included, and the loop ends at the
        // first point where nothing converts.
        for (;;) {
            const double v = std::strtod(s, &end);
            if (end == s) break;
            sum += v;
            s = end;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainTokenisingRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrepareRefinementData(benchmark::State& state) {
    kez::Context& ctx = Project().p.ctx;
    for (auto _ : state) {
        kez::RefinementData data;
        // A fresh RefinementData is made for each iteration, while the context and its files are
        // reused.
        kez::PrepareRefinementData(ctx, data, false);
        if (ctx.Stopped()) state.SkipWithError("preparation stopped");
        benchmark::DoNotOptimize(data.RecordCount);
    }
}
BENCHMARK(BM_PrepareRefinementData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
