// Left-turn targets from the turns file and the left-turn penalty records.
#include "intersections/left_penalties.h"

#include <cerrno>

#include "intersections/delay_call.h"
#include "intersections/intersections_services.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/work_file_fields.h"

namespace kez {

namespace {

// These are the turn codes read from the fourth field of Turns.tmp: code 2 is a left turn and code
// 0 a U-turn. Every other code is skipped.
constexpr int kLeftTurn = 2;
constexpr int kUTurn = 0;

}  // namespace

// Each line must carry five integers, with node and links inside the model's ranges. Otherwise the
// file fails as a whole. Turns are kept only at nodes that have a work block, and only for the
// first approach whose link matches. Left targets accumulate in file order. A later U-turn
// overwrites an earlier one, and a turn matching no approach is ignored.
bool ReadLeftTurnTargets(DelayCall& call) {
    Context& ctx = call.ctx;
    const auto& records = ctx.model.Intersections;
    const int nodes = static_cast<int>(records.size()) - 1;
    const int links = ctx.model.network.LinkCount;
    WorkFileLines file(ctx);
    if (!file.Open(TemporaryPath(ctx, "Turns.tmp"), true)) return false;
    FieldLine line;
    while (file.Next(line)) {
        int node = 0;
        int approach = 0;
        int target = 0;
        int code = 0;
        int more = 0;
        if (!line.Int(node) || !line.Int(approach) || !line.Int(target) || !line.Int(code) || !line.Int(more) ||
            node < 1 || node > nodes || approach < 1 || approach > links || target < 1 || target > links) {
            return file.Fail();
        }
        if (!call.HasWorkBlock(node) || (code != kLeftTurn && code != kUTurn)) continue;
        const IntersectionRecord& r = *records[static_cast<std::size_t>(node)];
        for (int k = 1; k <= r.NumberApproaches; ++k) {
            if (r.App[static_cast<std::size_t>(k)].Approach != approach) continue;
            LaneGroupWorkRecord& w = call.WorkBlock(node)[static_cast<std::size_t>(k)];
            if (code == kLeftTurn) {
                w.LeftTargets.push_back(target);
            } else {
                w.UTurnLink = target;
            }
            break;
        }
    }
    return true;
}

// The record is written as six lines, each ending in CRLF.
void AppendLeftPenaltyRecord(std::string& out, int node, int approach, int target, double penalty) {
    AppendInt(out, node);
    out += "\r\n2\r\n";
    AppendInt(out, approach);
    out += "\r\n";
    AppendInt(out, target);
    out += "\r\n0 ";
    AppendReal(out, penalty);
    out += "\r\n0 0\r\n";
}

// The delay is always moved: the through/right delay replaces Delay, and WholeDelay keeps the old
// value. Records are written only when writeRecords holds. The file is created before the loop, so
// it exists even when it stays empty.
bool MoveLeftDelaysToPenalties(DelayCall& call, bool writeRecords) {
    Context& ctx = call.ctx;
    WorkFile file;
    const std::string folder = TempFolder(ctx);
    const std::string path = ctx.files.Resolve(LeftPenaltyFileName(folder, call.interval));
    if (writeRecords) {
        const bool created = file.Create(ctx.outputs, path, Overwrite::InPlace);
        // errno is taken right after Create, before anything else can change it, so the message
        // reports the cause of the failed create.
        const int error = errno;
        if (!created) {
            ShowFatalError(ctx, "Cannot write file!", NotWritten(path, error), 0);
            return false;
        }
    }
    auto& records = ctx.model.Intersections;
    for (std::size_t node = 1; node < records.size(); ++node) {
        IntersectionRecord* r = records[node].get();
        if (r == nullptr || !call.HasWorkBlock(static_cast<int>(node))) continue;
        const auto& work = call.WorkBlock(static_cast<int>(node));
        for (int k = 1; k <= r->NumberApproaches; ++k) {
            LaneGroupRecord& g = r->App[static_cast<std::size_t>(k)];
            // This also skips NaN delays. Example: DelayL 90 and DelayTR 30 seconds give a penalty
            // of 1 minute.
            if (!(g.DelayL > g.DelayTR)) continue;
            g.WholeDelay = g.Delay;
            g.Delay = g.DelayTR;
            if (!writeRecords) continue;
            const double penalty = (g.DelayL - g.DelayTR) / 60;
            const LaneGroupWorkRecord& w = work[static_cast<std::size_t>(k)];
            for (std::size_t t = 0; t < w.LeftTargets.size(); ++t) {
                // A positive OrigLeft replaces only the first target read from the turns file.
                const int target = t == 0 && g.OrigLeft > 0 ? g.OrigLeft : w.LeftTargets[t];
                AppendLeftPenaltyRecord(file.Buffer(), static_cast<int>(node), g.Approach, target, penalty);
            }
            // A U-turn gets a record only at approaches that also have left targets.
            if (!w.LeftTargets.empty() && w.UTurnLink > 0) {
                AppendLeftPenaltyRecord(file.Buffer(), static_cast<int>(node), g.Approach, w.UTurnLink, penalty);
            }
        }
    }
    if (writeRecords && !file.Close()) {
        ShowFatalError(ctx, "Cannot write file!", NotWritten(path, errno), 0);
        return false;
    }
    return true;
}

}  // namespace kez
