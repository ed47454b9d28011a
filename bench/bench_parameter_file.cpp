// Loading and writing the sample project's "Param.txt" (2,350 key lines).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "run/project/parameter_file.h"

namespace kez {
namespace {

// The sample folder of the source tree, or the one KEZ_SAMPLE names.
std::string SampleFolder() {
    const char* folder = std::getenv("KEZ_SAMPLE");
    return folder ? folder : KEZ_SOURCE_DIR "/examples/sample/";
}
const std::string kSample = SampleFolder();

// A context with the sample's "Param.txt" read; false, with the entry skipped, when
// it cannot be.
bool ReadSample(benchmark::State& state, Context& ctx) {
    ctx.run.ProjectFolder = kSample;
    if (ReadParameterFile(ctx)) return true;
    state.SkipWithError(("cannot read the parameter file of " + kSample).c_str());
    return false;
}

void BM_ReadParameterFile(benchmark::State& state) {
    NullHost host;
    Context ctx(host);
    if (!ReadSample(state, ctx)) return;
    for (auto _ : state) {
        if (!ReadParameterFile(ctx)) {
            state.SkipWithError("a read failed");
            break;
        }
    }
}
BENCHMARK(BM_ReadParameterFile)->Unit(benchmark::kMillisecond);

void BM_FormatParameterFile(benchmark::State& state) {
    NullHost host;
    Context ctx(host);
    if (!ReadSample(state, ctx)) return;
    for (auto _ : state) benchmark::DoNotOptimize(FormatParameterFile(ctx.params));
}
BENCHMARK(BM_FormatParameterFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kez
