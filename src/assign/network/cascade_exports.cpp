// The cascade exports of the last averaged pass.
#include "assign/network/cascade_exports.h"

#include "model/context.h"
#include "model/messages/history.h"
#include "model/network/intersection_add.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/table_conversion.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

// The mode trip tables by CascadeTable ('T', '4'..'8').
const char* ModeTripTable(char code) {
    // Any other code, 'A' among them, gives null, so no mode table is converted.
    switch (code) {
    case 'T': return "TrdMdTrp";
    case '4': return "FourthMdTrp";
    case '5': return "FifthMdTrp";
    case '6': return "SixthMdTrp";
    case '7': return "SeventhMdTrp";
    case '8': return "EighthMdTrp";
    default: return nullptr;
    }
}

constexpr int kTripTable = 1;
constexpr int kTimeTable = 4;

}  // namespace

// Each step is bound to the function of the same name, and ExportCascadeTables reaches the
// conversions only through the steps it is given.
CascadeExportSteps::CascadeExportSteps()
    : ConvertBinaryTable([](Context& ctx, const std::string& source, const std::string& target, int destination,
                            bool perWorker, int interval) {
          kez::ConvertBinaryTable(ctx, source, target, destination, perWorker, interval);
      }),
      WriteAddBaseFromTurnMove([](Context& ctx) { kez::WriteAddBaseFromTurnMove(ctx); }),
      WriteAddBaseFromMovements([](Context& ctx) { kez::WriteAddBaseFromMovements(ctx); }) {}

void ExportCascadeTables(Context& ctx, int interval, const CascadeExportSteps& steps) {
    const ParameterStore& p = ctx.params;
    // Nothing is exported when the run has stopped or the passes are not done.
    if (ctx.Stopped() || !PassesDone(ctx)) return;
    const bool intervals = ctx.run.DynamicRun;
    // A static run passes interval 0 to the conversions.
    const int at = intervals ? interval : 0;

    const std::string target = CascadeTripTableName(p);
    // The averaged table is converted once in a static run, and only at the last interval of a
    // dynamic run. 'A' without AverageTable 'Y' falls through to ModeTripTable, which converts
    // nothing.
    if (p.CascadeTable == 'A' && p.AverageTable == 'Y' && (!intervals || interval == ctx.run.IntervalCount)) {
        steps.ConvertBinaryTable(ctx, ReportsPath(ctx, "Table.bin"), target, kTripTable, false, at);
    } else if (const char* mode = ModeTripTable(p.CascadeTable)) {
        steps.ConvertBinaryTable(ctx, ReportsPath(ctx, std::string(mode) + ".bin"), target, kTripTable, false, at);
    }
    if (ctx.Stopped()) return;

    // An empty name means no times are exported.
    const CascadeModeTimes times = CascadeModeTimesOf(p, true, intervals);
    if (times.letterOfNoClass && p.CascadeTimes != '2' && p.Disutilities == 'Y') {
        // A letter no class has: class 1's times take the class's place.
        AddReadOtherwiseFinding(ctx, LetterOfNoClassWords(ctx, "ThirdModeTimesClass", p.ThirdModeTimesClass) +
                                         (!times.name.empty() ? "; the times of class 1 were exported to \"" +
                                                                    times.name + "\" in its place"
                                                              : "; no times were exported"));
    }
    // In a time-interval run (class 1's times only) those of TransitInterval.
    if (!times.name.empty() && (!intervals || interval == p.TransitInterval)) {
        // Only the times conversion passes true for perWorker; the trip tables pass false.
        steps.ConvertBinaryTable(ctx, ReportsPath(ctx, "HighDis" + std::string(1, times.classLetter) + ".bin"),
                                 times.name, kTimeTable, true, at);
    }
    // The add-base files need a cascade directory.
    if (ctx.Stopped() || p.CascadeDirectory.empty()) return;

    // 'T' also needs TurnMove and LabelFiles both 'Y'; otherwise, as with any other code, no
    // add-base file is written.
    if (p.CascadeAddBase == 'T' && p.TurnMove == 'Y' && p.LabelFiles == 'Y') {
        steps.WriteAddBaseFromTurnMove(ctx);
    } else if (p.CascadeAddBase == 'M') {
        steps.WriteAddBaseFromMovements(ctx);
    }
}

}  // namespace kez
