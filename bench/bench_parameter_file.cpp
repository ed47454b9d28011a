// Loading and writing the sample project's "Param.txt" (2,350 key lines).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/host.h"
#include "run/project/parameter_file.h"

namespace kez {
namespace {

// Run from the source folder, or name the sample folder in KEZ_SAMPLE.
std::string SampleFolder() {
    const char* folder = std::getenv("KEZ_SAMPLE");
    return folder ? folder : "examples/sample/";
}
const std::string kSample = SampleFolder();

void BM_ReadParameterFile(benchmark::State& state) {
    NullHost host;
    Context ctx(host);
    ctx.run.ProjectFolder = kSample;
    for (auto _ : state) benchmark::DoNotOptimize(ReadParameterFile(ctx));
}
BENCHMARK(BM_ReadParameterFile)->Unit(benchmark::kMillisecond);

void BM_FormatParameterFile(benchmark::State& state) {
    NullHost host;
    Context ctx(host);
    ctx.run.ProjectFolder = kSample;
    ReadParameterFile(ctx);
    for (auto _ : state) benchmark::DoNotOptimize(FormatParameterFile(ctx.params));
}
BENCHMARK(BM_FormatParameterFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kez
