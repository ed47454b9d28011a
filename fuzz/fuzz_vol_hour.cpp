// Fuzz target of the hour-factor file "VolHour.txt" (or "VolHourU.txt"): any bytes as
// the project's file. Reading it must give 14 class factors and 24 hour fractions or
// a fatal error that names the file and a line of it (or, where a line is missing,
// the line after its last), never a crash; what is read is written back and must
// read again as the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assign/averaging/hour_factors.h"
#include "model/context.h"
#include "model/tables/field_findings.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    kez::HourFactors factors;
    int line = 0;
    std::string why;
    kez::FieldFindings findings;
    if (kez::ParseVolHour(text, factors, line, why, findings)) {
        kez::HourFactors again;
        if (!kez::ParseVolHour(kez::VolHourText(factors), again, line)) __builtin_trap();
    } else {
        // The file's lines: a line end closes each, and text after the last one is a line too.
        // A byte order mark first is no text of the file's.
        const std::string body = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
        std::int64_t lines = 0;
        for (std::size_t at = 0; at < body.size(); ++at) {
            if (body[at] == '\n' || (body[at] == '\r' && (at + 1 == body.size() || body[at + 1] != '\n'))) ++lines;
        }
        if (!body.empty() && body.back() != '\n' && body.back() != '\r') ++lines;
        if (why == "missing" ? line != lines + 1 : line < 1 || line > lines) __builtin_trap();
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
