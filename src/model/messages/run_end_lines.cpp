#include "model/messages/run_end_lines.h"

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"

namespace kez {

void WriteTerminatedLine(Context& ctx, bool projectRan) {
    RunState& run = ctx.run;
    // The idle icon first: a front end that shows the run's step takes it away
    // before the line, not after it.
    ctx.host.SetWindowIcon(WindowIcon::BowArrow);
    // A stop asked from outside before it counts as ended by it (Outside.Ended).
    AddHistoryLine(ctx, TerminatedLine(), HistoryLineKind::End);
    run.RunCommandTerminated = true;
    if (projectRan) run.TerminatedProjects.push_back(run.ProjectFolder);
}

}  // namespace kez
