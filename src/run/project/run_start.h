// The run start of every pass (and, with time intervals, of every interval): the
// fresh run's folder checks, saved parameters and deletion of stale results, the
// pass counter, and the cycle that moves the previous pass's outputs in the
// reports folder to their work names before the network of the pass is opened.
#pragma once

#include <string>

#include "model/project_paths.h"
#include "params/parameter_questions.h"
#include "platform/set_aside_record.h"

namespace kez {

struct Context;
struct ParameterStore;

// Counts the passes down, chooses and opens the network file of the pass
// (ctx.model.network.NetworkFile) and keeps the pass files in order. Every
// failure is a fatal error (RunStopped set) after which nothing is open.
void StartRun(Context& ctx);
// The fresh run's checks, in order; the first failure is a fatal error and ends
// them: the transit network, the reports, temporary and cascade folders, the
// folders of their own that AddVTripsDirectory and AddXTimesDirectory name where
// the run hands a file there ("Cannot find cascade folder!" naming the key). The
// last check opens the highway network as the file of the pass.
void CheckRunFolders(Context& ctx);
// The folders of the project's run, each keeping the record of the links set
// aside in it: the reports folder, the temporary and project folders, and those
// of the next project of a cascade where the run writes there.
HeldFolders RunHeldFolders(const Context& ctx);
// The start of a project's run, its folders held and before any output is
// touched: the links a killed run left set aside are put back and its work
// files removed (the records in those folders say which); the History
// says so once it is there (RunState::LeftByKilledRun). A link the record keeps
// for a later run, not put back, is a shortfall of the Run command
// (RunState::TextsNotGiven).
void PutBackWhatAKilledRunLeft(Context& ctx);
// The same for the project folder alone, held, before its "Param.txt" is read
// (the command line's and the window's load, each project of a cascade): a
// link a killed run set aside at "Param.txt" goes back first, over the run's
// own copy or where nothing stands, and the load reads through it. False where
// that link stays aside (a file of the planner's, or anything else, stands at
// the name): RunState::ParametersProblem names the file, the link and what to
// do, and the text is a shortfall (RunState::TextsNotGiven); false too where
// the link put back leads nowhere (a damaged record): ParametersProblem names
// the file, the record and the link; and false where the file "Param.txt"
// leads to is one a killed run left written part-way in place, which the
// record names until it is changed (its link put back now or before); and
// false where the project folder's record is damaged (it may list a link at
// "Param.txt"): ParametersProblem names the record. No parameters are to be
// read then. The "Param.txt" entry is found in the
// put-back's own report. What a later put-back of the run's start finds
// again is said once.
bool PutBackWhatAKilledRunLeftInProject(Context& ctx);
// The run-start check of each project's run after that put-back: true when it
// left a file at a name whose link stays aside (RunState::FilesAtSetAsideNames),
// each then named in the History with its link and what to do; the run is then
// not made, and writes nothing but its History. The entry its record keeps
// gives the Run command its status (7).
bool StopsAtFilesAtSetAsideNames(Context& ctx);
// Delete reports folder + name when it exists (any case); errors are ignored.
void DeleteReportsFile(Context& ctx, const std::string& name);
// The stale results of earlier runs, deleted at a fresh run. A link at a name
// the run writes again is set aside as at every written name; a link at any
// other goes itself, never the file behind it.
void DeleteStaleReports(Context& ctx);
// After the links went back at the end of a run that ended "Done": each link
// at a stale result of the reports folder that the run removed and did not
// write again is deleted. A stopped run leaves every link it put back.
void DropStaleLinksNotWritten(Context& ctx);

}  // namespace kez
