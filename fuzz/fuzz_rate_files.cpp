// Fuzz target of the rate-file readers: the input is a production-rate table
// ("PRATES"), hour rates ("HRATES"), hour adjustments ("HADJUST"), interval
// rates ("TRATES") of a parameter set or the class factors "CRATES.TXT". The
// first byte chooses the file (with bit 4 clear its value mod 3, with bit 4 set
// bit 0: interval rates or class factors), whether the rates are keyed by
// income (bit 2) and whether pairs are flipped (bit 3). Every
// reader must end with its table read or its own fatal error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "demand/generation/parameter_set_files.h"
#include "demand/generation/rate_files.h"
#include "model/context.h"
#include "model/messages/step_guard.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const int chosen = (data[0] & 16) != 0 ? 3 + (data[0] & 1) : data[0] % 3;
    const int set = chosen == 2 ? 1 : 10;  // set 1 of the adjustments also tries "HADJUST.TXT"
    constexpr const char* kStems[] = {"PRATES", "HRATES", "HADJUST", "TRATES"};
    const std::string name = chosen == 4 ? std::string("CRATES.TXT") : kez::ParameterSetFileName(kStems[chosen], set);
    kez::fuzz::ScratchProject::Write(scratch.project(), name,
                                     std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.demand->RatesByIncome = (data[0] & 4) != 0;
    ctx.params.Flip = (data[0] & 8) != 0 ? 'Y' : 'N';
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[4] = 'T';
    ctx.run.IntervalCount = 4;
    kez::GuardStep(ctx, [&] {
        switch (chosen) {
            case 0: kez::ReadProductionRates(ctx, set); break;
            case 1: kez::ReadHourRates(ctx, set); break;
            case 3: {
                kez::IntervalRateTable rates;
                kez::ReadIntervalRates(ctx, set, rates);
                break;
            }
            case 4: kez::ReadClassFactors(ctx); break;
            default: kez::ReadHourAdjust(ctx, set); break;
        }
    });
    return 0;
}
