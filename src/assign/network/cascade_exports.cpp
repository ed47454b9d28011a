// The cascade exports of the last averaged pass.
#include "assign/network/cascade_exports.h"

#include "model/context.h"
#include "model/messages/history.h"
#include "model/network/intersection_add.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/table_conversion.h"

namespace kez {

namespace {

// The mode trip tables by CascadeTable ('T', '4'..'8') and the mode time tables by
// CascadeTimes ('3'..'8').
const char* ModeTripTable(char code) {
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

const char* ModeTimeTable(char code) {
    switch (code) {
    case '3': return "Add3rdMd";
    case '4': return "Add4thMd";
    case '5': return "Add5thMd";
    case '6': return "Add6thMd";
    case '7': return "Add7thMd";
    case '8': return "Add8thMd";
    default: return nullptr;
    }
}

constexpr int kTripTable = 1;
constexpr int kTimeTable = 4;

}  // namespace

CascadeExportSteps::CascadeExportSteps()
    : ConvertBinaryTable([](Context& ctx, const std::string& source, const std::string& target, int destination,
                            bool perWorker, int interval) {
          kez::ConvertBinaryTable(ctx, source, target, destination, perWorker, interval);
      }),
      WriteAddBaseFromTurnMove([](Context& ctx) { kez::WriteAddBaseFromTurnMove(ctx); }),
      WriteAddBaseFromMovements([](Context& ctx) { kez::WriteAddBaseFromMovements(ctx); }) {}

void ExportCascadeTables(Context& ctx, int interval, const CascadeExportSteps& steps) {
    const ParameterStore& p = ctx.params;
    if (ctx.Stopped() || !PassesDone(ctx)) return;
    const bool intervals = ctx.run.DynamicRun;
    const int at = intervals ? interval : 0;

    std::string suffix;
    if (p.ClassAddVTripsName == 'Y' && p.CascadeClass >= 'A' && p.CascadeClass <= 'Z') {
        suffix = std::string(1, p.CascadeClass);
    }
    const std::string target = "AddVTrips" + suffix + ".txt";
    if (p.CascadeTable == 'A' && p.AverageTable == 'Y' && (!intervals || interval == ctx.run.IntervalCount)) {
        steps.ConvertBinaryTable(ctx, ReportsPath(ctx, "Table.bin"), target, kTripTable, false, at);
    } else if (const char* mode = ModeTripTable(p.CascadeTable)) {
        steps.ConvertBinaryTable(ctx, ReportsPath(ctx, std::string(mode) + ".bin"), target, kTripTable, false, at);
    }
    if (ctx.Stopped()) return;

    if (p.CascadeTimes != '2' && p.Disutilities == 'Y') {
        char chosen = 0;
        for (std::size_t c = 2; c <= 10 && p.ThirdModeTimesClass != '-'; ++c) {
            if (p.ClassList[c] == p.ThirdModeTimesClass) chosen = p.ThirdModeTimesClass;
        }
        const char* stem = ModeTimeTable(p.CascadeTimes);
        if (chosen == 0 && static_cast<unsigned char>(p.ThirdModeTimesClass) > ' ' && p.ThirdModeTimesClass != '-') {
            // A letter no class has: class 1's times take the class's place.
            AddReadOtherwiseFinding(ctx, LetterOfNoClassWords(ctx, "ThirdModeTimesClass", p.ThirdModeTimesClass) +
                                             (stem != nullptr ? "; the times of class 1 were exported to \"" +
                                                                    std::string(stem) + ".txt\" in its place"
                                                              : "; no times were exported"));
        }
        if (chosen != 0) {
            // The chosen class's times, whatever CascadeTimes names; none with time intervals.
            if (!intervals) {
                steps.ConvertBinaryTable(ctx, ReportsPath(ctx, "HighDis" + std::string(1, chosen) + ".bin"),
                                         "Add3rdMd.txt", kTimeTable, true, 0);
            }
        } else if (stem != nullptr && (!intervals || interval == p.TransitInterval)) {
            steps.ConvertBinaryTable(ctx, ReportsPath(ctx, "HighDis-.bin"), std::string(stem) + ".txt", kTimeTable,
                                     true, at);
        }
    }
    if (ctx.Stopped() || p.CascadeDirectory.empty()) return;

    if (p.CascadeAddBase == 'T' && p.TurnMove == 'Y' && p.LabelFiles == 'Y') {
        steps.WriteAddBaseFromTurnMove(ctx);
    } else if (p.CascadeAddBase == 'M') {
        steps.WriteAddBaseFromMovements(ctx);
    }
}

}  // namespace kez
