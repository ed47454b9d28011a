// Fuzz target of the parameter load: the input is "Param.txt", one of the four
// intersection table files or the freeway emission-factor table (its first byte
// chooses which; the other files are the sample project's). The load must end with the store filled or a refusal, never
// a crash or a hang; the loaded store is then checked and written out in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/context.h"
#include "model/parameter_checks.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "scratch_project.h"

namespace {

constexpr const char* kFiles[] = {"Param.txt", "HCM9-14.txt", "HCM9-13.txt", "HCM9-7.txt", "HCM10-4.txt", "emfacf.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string folder = scratch.project();
    const std::size_t chosen = data[0] % std::size(kFiles);
    for (std::size_t k = 0; k < std::size(kFiles); ++k) {
        if (k == chosen) continue;
        std::error_code ec;
        std::filesystem::copy_file(std::string(KEZ_SAMPLE_DIR) + kFiles[k], folder + kFiles[k],
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    kez::fuzz::ScratchProject::Write(folder, kFiles[chosen],
                                     std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = folder;
    if (kez::LoadParameters(ctx)) {
        kez::CheckRunParameters(ctx);
        const std::string written = kez::FormatParameterFile(ctx.params);
        if (written.empty()) __builtin_trap();
    }
    return 0;
}
