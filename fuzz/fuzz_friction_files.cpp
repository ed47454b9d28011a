// Fuzz target of the friction-file reader: the input is the friction table of a
// parameter set ("Frictn" + set + ".txt"). The first byte chooses the set (its
// value mod 10, plus 1) and the longest time of the table (the byte itself).
// The reader must end with its table filled or its own fatal error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "demand/distribution/friction.h"
#include "model/context.h"
#include "model/messages/step_guard.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const int set = data[0] % 10 + 1;
    kez::fuzz::ScratchProject::Write(scratch.project(), kez::FrictionFileName(set),
                                     std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Model = 'F';
    kez::FrictionFactorTable table;
    kez::GuardStep(ctx, [&] { kez::ComputeFrictionFactors(ctx, set, data[0], table); });
    return 0;
}
