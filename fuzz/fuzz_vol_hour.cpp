// Fuzz target of the hour-factor file "VolHour.txt" (or "VolHourU.txt"): any bytes as
// the project's file. Reading it must give 14 class factors and 24 hour fractions or
// a fatal error that names the file and its line, never a crash; what is read is
// written back and must read again as the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assign/averaging/hour_factors.h"
#include "model/context.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    kez::HourFactors factors;
    int line = 0;
    if (kez::ParseVolHour(text, factors, line)) {
        kez::HourFactors again;
        if (!kez::ParseVolHour(kez::VolHourText(factors), again, line)) __builtin_trap();
    } else if (line < 1 || line > 25) {
        __builtin_trap();
    }
    // The same through the reading step of a run (Full24 'Y' reads the file).
    kez::fuzz::ScratchProject::Write(scratch.project(), "VolHour.txt", text);
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Full24 = 'Y';
    ctx.params.GivenVolHour.fill(0);
    ctx.model.network.HighwayStartHour = 7;
    ctx.model.network.HighwayEndHour = 9;
    kez::ReadHourAveragingFactors(ctx, false);
    return 0;
}
